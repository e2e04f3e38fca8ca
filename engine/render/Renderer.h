#pragma once
// The renderer system (order 900). Each frame, after lateUpdate: every enabled camera culls
// the enabled renderers against its frustum; renderers whose set of seeing cameras became
// non-empty / empty get onBecameVisible / onBecameInvisible; then per camera, in depth order,
// onWillRender on each renderer it sees, and the draws go to the backend; then the overlay
// (UI). The colour effect goes to the backend before the cameras draw: it grades their
// pictures, not the overlay. The null backend (the default) draws nothing but keeps all of
// this, so headless runs see the same notifications.
//
// Terrains: renderers under a terrain's tree root are drawn only within its tree distance of
// the camera; under its detail root (grass) only within the detail distance, and only the
// detail-density share of them (a fixed choice per object).
#include "engine/core/Engine.h"
#include "engine/render/RenderBackend.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rv {

class MeshRenderer;
class Terrain;

struct FrameStats {
    std::size_t cameras = 0;
    std::size_t renderers = 0;         ///< enabled renderers with a mesh
    std::size_t visibleRenderers = 0;  ///< seen by at least one camera
    std::size_t drawCalls = 0;         ///< scene and overlay draw calls issued
    std::size_t triangles = 0;
};

class Renderer : public EngineSystem {
public:
    static constexpr int kOrder = 900;

    explicit Renderer(Engine& engine);
    ~Renderer() override;
    const char* name() const override { return "render"; }
    void render() override { renderFrame(); }

    /// Replaces the backend (null when given nullptr).
    void setBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend& backend() { return *backend_; }

    /// Culls, notifies and draws one frame (the engine calls it after lateUpdate).
    void renderFrame();
    const FrameStats& lastFrame() const { return stats_; }

    /// Lighting and fog for scenes without RenderSettings (its defaults match RenderSettings').
    Environment environment;
    /// The colour step when no scene carries a ColorGrading (off by default).
    ColorEffect colorEffect;
    /// What the last frame drew with: the active scene's RenderSettings, else `environment`.
    const Environment& frameEnvironment() const { return frameEnvironment_; }
    /// The last frame's colour step: the ColorGrading of the first camera that has one applied
    /// (its own, or a scene-wide one of its scene), else `colorEffect`.
    const ColorEffect& frameColorEffect() const { return frameColorEffect_; }

    /// Called each frame after the cameras to collect UI quads to draw on top.
    void setOverlay(std::function<void(std::vector<OverlayQuad>&)> provider) { overlay_ = std::move(provider); }

    /// The last frame's pixels (nullopt on the null backend).
    std::optional<Image> readPixels();
    /// Writes the last frame as PNG; false with the reason in `error`.
    bool saveScreenshot(const std::filesystem::path& file, std::string* error = nullptr);

private:
    void refreshFromScene(const std::vector<Camera*>& cameras);
    /// Prepares every drawable candidate on the backend (a scene's first frame).
    template <class Candidates> void warmUp(const CameraView& view, const Candidates& candidates);
    /// The frame's lamps: the few nearest `around`, by priority.
    void collectLights(const Vec3& around);
    /// The sun's depth map around the leading camera, from the casters among the candidates.
    template <class Candidates>
    void drawShadowMap(const Camera& camera, const CameraView& view, const Candidates& candidates);
    struct TerrainRoots;

    Environment frameEnvironment_;
    ColorEffect frameColorEffect_;

    Engine& engine_;
    std::unique_ptr<RenderBackend> backend_;
    FrameStats stats_;
    std::function<void(std::vector<OverlayQuad>&)> overlay_;
    std::vector<Mat4> models_;
    std::vector<DrawItem> items_;
    std::vector<OverlayQuad> quads_;
    std::vector<MeshRenderer*> liveRenderers_;
    std::vector<Terrain*> terrains_;
    std::shared_ptr<Texture> skyNoise_;
    float cloudDrift_ = 0;
    const Scene* warmedScene_ = nullptr;  // the active scene the backend was last prepared for
    std::vector<Mat4> shadowModels_;
    std::vector<DrawItem> shadowItems_;
};

} // namespace rv
