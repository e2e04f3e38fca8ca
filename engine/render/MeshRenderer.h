#pragma once
// The draw component: draws its node's mesh with a material, one draw per sub-mesh. The
// renderer system tells it which cameras see it; on the first camera it raises
// onBecameVisible, when the last one loses it (or the component is switched off)
// onBecameInvisible, on the behaviours of its node, and onWillRender once per drawing camera.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"

#include <memory>
#include <string>
#include <vector>

namespace rv {

class MeshRenderer : public Component {
public:
    /// Listed by the engine while active and enabled (the renderer reads the list each frame).
    static const int kLiveKind;
    int liveKind() const override { return kLiveKind; }

    /// The material, possibly shared with other renderers.
    std::shared_ptr<Material> material;
    /// Materials by sub-mesh (a vehicle's glass, lights and paint in one mesh); a sub-mesh
    /// without an entry here (or with an empty one) is drawn with `material`.
    std::vector<std::shared_ptr<Material>> subMeshMaterials;
    /// The material sub-mesh `s` is drawn with (nullptr when there is none).
    const Material* materialFor(std::size_t s) const {
        if (s < subMeshMaterials.size() && subMeshMaterials[s]) return subMeshMaterials[s].get();
        return material.get();
    }

    /// Whether any camera saw it in the last rendered frame.
    bool isVisible() const { return !cameras_.empty(); }
    /// Cameras that saw it in the last rendered frame.
    const std::vector<ObjectId>& visibleCameras() const { return cameras_; }

    // Scene-file form; each creates the material when there is none.
    std::string shaderName() const { return material ? material->shader : std::string(); }
    void setShaderName(std::string name);
    Color color() const { return material ? material->color : Color{}; }
    void setColor(Color c);
    Color emissive() const { return material ? material->emissive : Color{0, 0, 0, 1}; }
    void setEmissive(Color c);
    float gloss() const { return material ? material->gloss : 0.0f; }
    void setGloss(float g);
    /// A picture under the asset folder ("textures/road.png").
    std::string texturePath() const { return texturePath_; }
    void setTexturePath(std::string path);
    std::vector<std::string> keywords() const;
    void setKeywords(std::vector<std::string> keywords);

    void onDisable() override;

    // Used by the renderer system.
    /// Replaces the set of cameras that see it and raises the notifications of the change.
    void updateVisibility(std::vector<ObjectId> cameras);
    void notifyWillRender();

private:
    Material& ensureMaterial();
    void sendVisible(bool visible);

    std::vector<ObjectId> cameras_;
    std::string texturePath_;
};

} // namespace rv
