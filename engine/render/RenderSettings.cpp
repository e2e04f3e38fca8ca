#include "engine/render/RenderSettings.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"

namespace rv {

const int RenderSettings::kLiveKind = Engine::newLiveKind();

RenderSettings* RenderSettings::find(const Scene& scene) {
    // Only roots are searched: the renderer asks every frame, and the settings node is a root.
    // The class is told by its live kind, which costs no type-name comparison (a cast does),
    // switched on or not.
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
}

} // namespace rv
