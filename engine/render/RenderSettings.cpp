#include "engine/render/RenderSettings.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

#include <mutex>
#include <vector>

namespace rv {

const int RenderSettings::kLiveKind = Engine::newLiveKind();

namespace {
// Every RenderSettings in the process, with the engine that was running when it was made: the
// renderer asks for the settings every frame, and a scene without any (or with one on a node
// among thousands of roots) is then answered without a look at each root.
struct Made {
    const RenderSettings* settings;
    const Engine* engine;
};
std::mutex madeMutex;
std::vector<Made> made;
} // namespace

RenderSettings::RenderSettings() {
    std::lock_guard lock(madeMutex);
    made.push_back({this, Engine::hasCurrent() ? &Engine::current() : nullptr});
}

RenderSettings::~RenderSettings() {
    std::lock_guard lock(madeMutex);
    std::erase_if(made, [this](const Made& m) { return m.settings == this; });
}

RenderSettings* RenderSettings::find(const Scene& scene) {
    const Engine* running = Engine::hasCurrent() ? &Engine::current() : nullptr;
    const RenderSettings* only = nullptr;
    bool look = false;  // more than one could be it: the first in the roots' order is
    {
        std::lock_guard lock(madeMutex);
        for (const Made& m : made) {
            if (!running || m.engine != running) {
                look = true;  // made under another engine or none: its node is not this one's to read
                break;
            }
            if (m.settings->scene() != &scene || m.settings->node().parent()) continue;
            if (only) {
                look = true;
                break;
            }
            only = m.settings;
        }
    }
    if (!look) return const_cast<RenderSettings*>(only);
    // Only roots are searched: the settings node is a root. The class is told by its live kind,
    // which costs no type-name comparison (a cast does), switched on or not.
    for (auto& root : scene.roots())
        for (auto& c : root->components())
            if (c->liveKind() == kLiveKind) return static_cast<RenderSettings*>(c.get());
    return nullptr;
}

RenderSettings& RenderSettings::of(Scene& scene) {
    if (RenderSettings* rs = find(scene)) return *rs;
    return *scene.createNode("RenderSettings")->addComponent<RenderSettings>();
}

RenderSettings* RenderSettings::active() {
    if (!Engine::hasCurrent()) return nullptr;
    Scene* scene = Engine::current().scenes().activeScene();
    return scene ? find(*scene) : nullptr;
}

RV_REFLECT(RenderSettings) {
    c.field("fog", &RenderSettings::fog);
    c.field("fogColor", &RenderSettings::fogColor);
    c.field("fogMode", &RenderSettings::fogMode);
    c.field("fogDensity", &RenderSettings::fogDensity);
    c.field("fogStartDistance", &RenderSettings::fogStartDistance);
    c.field("fogEndDistance", &RenderSettings::fogEndDistance);
    c.field("ambientMode", &RenderSettings::ambientMode);
    c.field("ambientLight", &RenderSettings::ambientLight);
    c.field("ambientSkyColor", &RenderSettings::ambientSkyColor);
    c.field("ambientEquatorColor", &RenderSettings::ambientEquatorColor);
    c.field("ambientGroundColor", &RenderSettings::ambientGroundColor);
    c.field("ambientIntensity", &RenderSettings::ambientIntensity);
    c.field("sunDirection", &RenderSettings::sunDirection);
    c.field("sunColor", &RenderSettings::sunColor);
    c.field("sky", &RenderSettings::sky);
    c.field("skyZenith", &RenderSettings::skyZenith);
    c.field("skyHorizon", &RenderSettings::skyHorizon);
    c.field("skyGround", &RenderSettings::skyGround);
    c.field("cloudColor", &RenderSettings::cloudColor);
    c.field("cloudCover", &RenderSettings::cloudCover);
    c.field("stars", &RenderSettings::stars);
    c.field("windSpeed", &RenderSettings::windSpeed);
    c.field("maxLights", &RenderSettings::maxLights);
    c.field("shadows", &RenderSettings::shadows);
    c.field("shadowResolution", &RenderSettings::shadowResolution);
    c.field("shadowDistance", &RenderSettings::shadowDistance);
    c.field("softShadows", &RenderSettings::softShadows);
    c.field("shadowStrength", &RenderSettings::shadowStrength);
}

} // namespace rv
