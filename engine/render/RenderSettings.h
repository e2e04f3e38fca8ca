#pragma once
// Per-scene lighting environment: fog and ambient light. Each scene has at most one, on a root
// node of its own; a scene file may carry it like any component:
//   { "name": "RenderSettings", "components": [ { "type": "RenderSettings", "fog": true, ... } ] }
// Scripts reach their own scene's settings with RenderSettings::of(*scene()), which creates the
// node with defaults when the file has none. The renderer draws with the active scene's settings
// (RenderSettings::active(); the defaults when that scene has none).
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <string>

namespace rv {

class Scene;

class RenderSettings : public Component {
public:
    RenderSettings();
    ~RenderSettings() override;
    RenderSettings(const RenderSettings&) = delete;
    RenderSettings& operator=(const RenderSettings&) = delete;

    static const int kLiveKind;
    int liveKind() const override { return kLiveKind; }

    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    std::string fogMode = "ExponentialSquared";  ///< "Linear", "Exponential" or "ExponentialSquared"
    float fogDensity = 0.01f;                     ///< exponential modes
    float fogStartDistance = 0;                   ///< linear mode, world units
    float fogEndDistance = 300;

    std::string ambientMode = "Skybox";  ///< "Skybox" / "Trilight": sky, equator and ground; "Flat": ambientLight
    Color ambientLight{0.212f, 0.227f, 0.259f, 1};
    Color ambientSkyColor{0.212f, 0.227f, 0.259f, 1};
    Color ambientEquatorColor{0.114f, 0.125f, 0.133f, 1};
    Color ambientGroundColor{0.047f, 0.043f, 0.035f, 1};
    float ambientIntensity = 1;

    /// The way the sunlight travels, and its colour.
    Vec3 sunDirection{-0.3f, -1.0f, 0.5f};
    Color sunColor{0.8f, 0.77f, 0.72f, 1};

    /// A sky (gradient, sun, clouds) behind cameras that clear with their colour.
    bool sky = false;
    Color skyZenith{0.25f, 0.48f, 0.85f, 1};
    Color skyHorizon{0.7f, 0.8f, 0.9f, 1};
    Color skyGround{0.35f, 0.37f, 0.38f, 1};
    Color cloudColor{1, 1, 1, 1};
    float cloudCover = 0.4f;  ///< 0 clear .. 1 overcast
    float stars = 0;          ///< 0 none .. 1 a clear night's
    float windSpeed = 3;      ///< metres a second the clouds drift

    /// The most lamps a pixel is lit by (the nearest to the camera, 0 to 4).
    int maxLights = 4;

    /// The sun's shadows around the camera.
    bool shadows = false;
    int shadowResolution = 1024;
    float shadowDistance = 45;  ///< metres from the camera
    bool softShadows = true;
    float shadowStrength = 0.85f;

    /// The scene's settings, created with defaults on a root node "RenderSettings" when missing.
    static RenderSettings& of(Scene& scene);
    /// The scene's settings (on a root node), or nullptr when it has none.
    static RenderSettings* find(const Scene& scene);
    /// The active scene's settings, or nullptr (no active scene or none in it).
    static RenderSettings* active();
};

} // namespace rv
