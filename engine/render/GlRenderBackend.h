#pragma once
// The OpenGL 3.3 core backend. A window's frame is drawn straight into the window's own
// framebuffer and swapped; offscreen, into one framebuffer of ours (colour + depth). The colour
// grade is applied by the scene shaders as they draw (and to the clear colours here), so no
// pass goes over the finished picture. Meshes and textures are copied to the GPU on first use
// and again when their version changes; copies unused for a few seconds of frames are freed.
#include "engine/render/DrawOrder.h"
#include "engine/render/GlContext.h"
#include "engine/render/GlShaderCache.h"
#include "engine/render/RenderBackend.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rv {

class GlRenderBackend : public RenderBackend {
public:
    /// Offscreen through EGL (no display needed); nullptr with the reason when unavailable.
    static std::unique_ptr<GlRenderBackend> createOffscreen(int width, int height, std::string* error = nullptr);
    /// A window through SDL2; nullptr with the reason when unavailable.
    static std::unique_ptr<GlRenderBackend> createWindow(const std::string& title, int width, int height,
                                                         std::string* error = nullptr);

    GlRenderBackend(std::unique_ptr<GlContext> context, int width, int height);
    ~GlRenderBackend() override;

    const char* name() const override { return "gl"; }
    bool drawsPixels() const override { return true; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    /// New target size (offscreen; a window follows its drawable).
    void resize(int width, int height);
    GlContext& context() { return *context_; }
    /// The GL renderer string (for logs).
    const std::string& rendererName() const { return rendererName_; }

    void beginFrame() override;
    std::size_t drawCamera(const CameraView& view, const Environment& env, std::span<const DrawItem> items,
                           std::span<const Mat4> models) override;
    void drawShadows(const ShadowView& view, std::span<const DrawItem> items, std::span<const Mat4> models) override;
    void warmUp(const CameraView& view, const Environment& env, std::span<const DrawItem> items,
                std::span<const Mat4> models) override;
    void setColorEffect(const ColorEffect& effect) override { grade_ = effect; }
    std::size_t drawOverlay(std::span<const OverlayQuad> quads) override;
    void endFrame() override;
    void finish() override;
    void setVSync(int count) override { context_->setSwapInterval(count); }
    std::optional<Image> readPixels() override;

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ebo = 0, instanceVbo = 0;
        std::size_t instanceCapacity = 0;
        std::uint64_t version = 0;
        std::vector<std::pair<std::size_t, std::size_t>> ranges;  // first index, count per sub-mesh
        // Per sub-mesh, its triangles grouped by place when it is large (else empty): the parts
        // outside a camera's view are left out of its draw.
        struct Part {
            Bounds box;  // in the mesh's own space
            std::uint32_t first, count;
        };
        std::vector<std::vector<Part>> parts;
        std::int64_t lastUsed = 0;
    };
    struct GpuTexture {
        unsigned id = 0;
        std::uint64_t version = 0;
        int wrap = -1, filter = -1;
        std::int64_t lastUsed = 0;
    };

    GpuMesh* gpuMesh(const Mesh& mesh);
    /// Groups a large sub-mesh's triangles (indices[first, first + count)) by place, in place.
    static void splitIntoParts(const Mesh& mesh, std::vector<std::uint32_t>& indices, std::size_t first, std::size_t count,
                               std::vector<GpuMesh::Part>& parts);
    unsigned gpuTexture(const Texture* texture);
    void createTargets();
    void destroyTargets();
    /// The framebuffer frames are drawn into (0: the window's).
    unsigned target() const { return fbo_; }
    /// Clears the whole target once per frame unless a camera's own clear covered it.
    void clearFrameOnce();
    void setCameraUniforms(GlProgram& p, const CameraView& view, const Environment& env);
    /// The world box of a draw (all its instances).
    static Bounds drawBox(const DrawItem& item, std::span<const Mat4> models);
    void evictUnused();
    /// The sky behind what a camera drew (its pixels left at the far plane); returns the draws.
    std::size_t drawSky(const CameraView& view, const Environment& env);
    void destroyShadowTarget();

    std::unique_ptr<GlContext> context_;
    int width_, height_;
    std::string rendererName_;
    GlShaderCache shaders_;
    unsigned fbo_ = 0, colour_ = 0, depth_ = 0;  // offscreen only
    int targetW_ = 0, targetH_ = 0;
    bool frameCleared_ = false;
    ColorEffect grade_;
    unsigned white_ = 0, uiVao_ = 0, uiVbo_ = 0;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::int64_t frame_ = 0;
    std::uint64_t cameraSerial_ = 0;
    std::vector<float> uiVertices_;
    DrawOrder drawOrder_;
    std::vector<Bounds> boxes_;
    std::vector<std::uint32_t> order_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> partRanges_;  // first index, count
    std::vector<std::string> defines_[2][2];  // a camera's internal defines by [no texture][instanced]
    std::vector<std::string> shadowDefines_[2][2];
    unsigned skyVao_ = 0, skyVbo_ = 0, skyEbo_ = 0;
    int skyIndices_ = 0;
    bool software_ = false;  // a software rasteriser: cheaper filtering
    std::vector<std::string> glossDefines_;
    float anisotropy_ = 0;  // 0: the GL has no anisotropic filtering
    unsigned shadowFbo_ = 0, shadowDepth_ = 0;
    int shadowSize_ = 0;
    bool shadowReady_ = false;  // this frame's shadow map is drawn
    Mat4 shadowMatrix_{1.0f};
    int shadowResolution_ = 1024;
    float shadowDistance_ = 45;
};

} // namespace rv
