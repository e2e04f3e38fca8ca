#pragma once
// What the renderer system hands a backend each frame: the colour effect, then per camera the
// view, the environment (fog, ambient, sun) and the draws left after culling; then the overlay
// (UI quads in pixels), which the colour effect leaves alone. The GL backend draws them; the
// null backend only counts.
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageCodec.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace rv {

class Mesh;
class Material;
class Texture;

/// One draw call: a sub-mesh with a material, placed by `modelCount` matrices (more than one:
/// instanced), found at [firstModel, firstModel + modelCount) of the frame's model list.
struct DrawItem {
    const Mesh* mesh = nullptr;
    std::size_t subMesh = 0;
    const Material* material = nullptr;
    std::size_t firstModel = 0;
    std::size_t modelCount = 1;
};

struct CameraView {
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    Vec3 position{0.0f};
    int x = 0, y = 0, width = 0, height = 0;  ///< viewport in pixels, from the bottom-left
    CameraClear clear = CameraClear::Color;
    Color background{0, 0, 0, 1};
};

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

/// A lamp or a headlight: all round, or a spot along `direction` within a cone.
struct PointLight {
    Vec3 position{0.0f};
    Vec3 direction{0, 0, 1};
    Color color{1, 1, 1, 1};  ///< times its intensity
    float range = 10;         ///< metres to where it has faded out
    float spotAngle = 0;      ///< the cone's full angle in degrees; 0: all round
};

/// The sky drawn behind a camera that clears with its colour.
struct SkyLook {
    bool enabled = false;
    Color zenith{0.25f, 0.48f, 0.85f, 1};
    Color horizon{0.7f, 0.8f, 0.9f, 1};
    Color ground{0.35f, 0.37f, 0.38f, 1};
    Color clouds{1, 1, 1, 1};
    float cloudCover = 0.4f;         ///< 0 clear .. 1 overcast
    float stars = 0;                 ///< brightness of the stars (night)
    float sunSize = 0.0015f;         ///< the disc, as 1 - cos of its radius
    float drift = 0;                 ///< metres the clouds have moved
    const Texture* noise = nullptr;  ///< tiling noise: red the clouds, green their shading, blue the stars
};

/// The sun's shadow map around the camera.
struct ShadowLook {
    bool enabled = false;
    int resolution = 1024;   ///< texels across
    float distance = 45;     ///< metres from the camera covered; shadows fade out before it
    bool soft = true;        ///< four filtered taps (else one)
    float strength = 0.85f;  ///< the share of sunlight a shadow takes away
};

/// The sun's view for its shadow map: what the backend draws the casters with.
struct ShadowView {
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    int resolution = 1024;
    float distance = 45;
};

/// Scene lighting and fog as the shaders see them.
struct Environment {
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;
    float fogStart = 0, fogEnd = 300;
    /// Ambient light from above, the horizon and below (equal for flat ambient), times intensity.
    Color ambientSky{0.212f, 0.227f, 0.259f, 1};
    Color ambientEquator{0.114f, 0.125f, 0.133f, 1};
    Color ambientGround{0.047f, 0.043f, 0.035f, 1};
    float ambientIntensity = 1;
    /// Direction the sunlight travels, and its colour.
    Vec3 sunDirection = glm::normalize(Vec3(-0.3f, -1.0f, 0.5f));
    Color sunColor{0.8f, 0.77f, 0.72f, 1};
    SkyLook sky;
    ShadowLook shadows;
    /// The lamps to light this frame with (at most kMaxLights, nearest the camera first).
    static constexpr std::size_t kMaxLights = 4;
    std::vector<PointLight> lights;
};

/// The colour step over what the cameras draw (a simple grade); the overlay is not graded.
struct ColorEffect {
    bool enabled = false;
    float saturation = 1.0f;
    float contrast = 1.0f;  ///< around mid grey
    float exposure = 0.0f;  ///< stops
    Color tint{1, 1, 1, 1};

    /// The colour as graded (a stored 8-bit picture is in 0..1, so the input is clamped first).
    Color apply(const Color& c) const;
};

/// A screen quad for the overlay, in pixels from the top-left corner of the target.
struct OverlayQuad {
    Vec2 min{0.0f}, max{0.0f};
    Vec4 uv{0, 0, 1, 1};  ///< u0, v0, u1, v1 (v from the bottom of the picture)
    Color color{1, 1, 1, 1};
    const Texture* texture = nullptr;  ///< nullptr: a plain rectangle in the colour
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* name() const = 0;
    /// Whether it produces pixels (readPixels works).
    virtual bool drawsPixels() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;

    virtual void beginFrame() = 0;
    /// Draws one camera's items; returns the number of draw calls issued.
    virtual std::size_t drawCamera(const CameraView& view, const Environment& env, std::span<const DrawItem> items,
                                   std::span<const Mat4> models) = 0;
    /// Draws the sun's depth map from the shadow casters (before the cameras); the cameras of
    /// the frame then receive it while their environment has shadows on.
    virtual void drawShadows(const ShadowView& view, std::span<const DrawItem> items, std::span<const Mat4> models) {
        (void)view, (void)items, (void)models;
    }
    /// Prepares everything the items need to be drawn (programs, copies on the GPU) and draws
    /// them once out of sight, so the first frame that shows them pays nothing extra.
    virtual void warmUp(const CameraView& view, const Environment& env, std::span<const DrawItem> items,
                        std::span<const Mat4> models) {
        (void)view, (void)env, (void)items, (void)models;
    }
    /// The grade of this frame's camera pictures (given before the cameras draw).
    virtual void setColorEffect(const ColorEffect& effect) = 0;
    /// Returns the number of draw calls issued.
    virtual std::size_t drawOverlay(std::span<const OverlayQuad> quads) = 0;
    /// Finishes the frame (a window shows it).
    virtual void endFrame() = 0;
    /// Waits until the GPU has finished the frame (for timing).
    virtual void finish() {}
    /// Vertical sync for a window: 0 off, 1 every blank.
    virtual void setVSync(int count) { (void)count; }
    /// The last finished frame, rows top to bottom; nullopt when the backend draws nothing.
    virtual std::optional<Image> readPixels() = 0;
};

} // namespace rv
