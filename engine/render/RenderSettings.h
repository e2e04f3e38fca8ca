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

    /// The scene's settings, created with defaults on a root node "RenderSettings" when missing.
    static RenderSettings& of(Scene& scene);
    /// The scene's settings (on a root node), or nullptr when it has none.
    static RenderSettings* find(const Scene& scene);
    /// The active scene's settings, or nullptr (no active scene or none in it).
    static RenderSettings* active();
};

} // namespace rv
