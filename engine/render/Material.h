#pragma once
// How a mesh is drawn: a shader by name (assets/shaders/<name>.vert/.frag), the enabled shader
// keywords (each compiled in as a #define, one program per keyword set), named uniforms and the
// main colour and texture. Copying a material copies all of it; the texture stays shared.
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

class Material {
public:
    explicit Material(std::string shaderName = "standard") : shader(std::move(shaderName)) {}
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    std::string shader;
    Color color{1, 1, 1, 1};
    std::shared_ptr<Texture> mainTexture;
    /// Light the surface gives off itself (lamps, lit windows, a lit tail light), added after
    /// the lighting and not shadowed. Under the keyword "EMISSION_MASK" it shows only where the
    /// texture's alpha is below one (by 1 - alpha), so a wall texture carries its windows.
    Color emissive{0, 0, 0, 1};
    /// A second layer: under the keyword "SLOPE_BLEND" mixed in by the vertex colour's alpha
    /// (soil on the slopes of grass).
    std::shared_ptr<Texture> secondTexture;
    /// Whether it is drawn into the sun's shadow map (flat ground need not be).
    bool castShadows = true;
    /// How much the surface mirrors the sky (0 matt, 1 a mirror): wet asphalt, glass, paint.
    float gloss = 0;
    /// Renderers that share this material and one mesh may be drawn in one instanced call.
    bool enableInstancing = false;

    /// Enabled keywords, in the order they were enabled.
    const std::vector<std::string>& shaderKeywords() const { return keywords_; }
    void setShaderKeywords(std::vector<std::string> keywords);
    void enableKeyword(std::string_view keyword);
    void disableKeyword(std::string_view keyword);
    bool isKeywordEnabled(std::string_view keyword) const;
    /// The enabled keywords sorted and joined: one shader variant per distinct key.
    const std::string& variantKey() const;

    void setMatrix(std::string_view name, const Mat4& m);
    /// The matrix under `name`, added (identity) when missing, to be written in place every
    /// frame without a search by name. The reference stays valid while matrixLayout() is
    /// unchanged: only a copy or an assignment of the whole material changes it.
    Mat4& matrixSlot(std::string_view name);
    std::uint64_t matrixLayout() const { return layout_.id; }
    /// The matrix set under `name`, or nullptr.
    const Mat4* findMatrix(std::string_view name) const;
    bool hasMatrix(std::string_view name) const { return findMatrix(name) != nullptr; }
    const std::map<std::string, Mat4, std::less<>>& matrices() const { return matrices_; }

    void setFloat(std::string_view name, float v);
    float getFloat(std::string_view name, float fallback = 0) const;
    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
    void setVector(std::string_view name, const Vec4& v);
    const std::map<std::string, Vec4, std::less<>>& vectors() const { return vectors_; }

private:
    std::vector<std::string> keywords_;
    std::map<std::string, Mat4, std::less<>> matrices_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Vec4, std::less<>> vectors_;
    mutable std::string variantKey_;
    mutable bool variantDirty_ = true;
    // A fresh value for each material object and after each assignment (a map keeps its
    // entries in place when others are added, so only those invalidate a reference).
    struct Layout {
        std::uint64_t id = next();
        Layout() = default;
        Layout(const Layout&) : id(next()) {}
        Layout& operator=(const Layout&) {
            id = next();
            return *this;
        }
        static std::uint64_t next();
    } layout_;
};

} // namespace rv
