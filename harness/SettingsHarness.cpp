// What the harness's {"do":"state"} shows of the mixer and the applied graphics options.
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/render/ColorGrading.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Terrain.h"
#include "game/settings/OptimizationManager.h"
#include "game/world/WorldLook.h"
#include "harness/HarnessCommands.h"

#include <nlohmann/json.hpp>

namespace rv::game {

namespace {
// Adds sound, lighting, terrain and colour grading values to the harness state, through a
// contributor registered during static initialization. The sound members are written first because
// they do not need a current engine; the rest do. Where an OptimizationManager exists, its own
// references decide which objects are reported, otherwise the engine is searched.
nlohmann::json colorJson(const Color& c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); }

void contribute(nlohmann::json& state) {
    state["masterVolume"] = AudioSystem::masterVolume();
    state["masterPause"] = AudioSystem::masterPause();
    AudioSystem* audio = AudioSystem::current();
    state["audioOutput"] = audio ? audio->backendName() : "none";
    state["soundingSources"] = audio ? audio->soundingSources().size() : 0;

    if (!Engine::hasCurrent()) return;
    Engine& e = Engine::current();
    // The lighting of the level being played: the options script's scene, else the active one.
    Scene* scene = e.scenes().activeScene();
    OptimizationManager* options = OptimizationManager::instance.get();
    if (options && options->scene()) scene = options->scene();
    if (RenderSettings* rs = scene ? RenderSettings::find(*scene) : nullptr) {
        state["fog"] = rs->fog;
        state["ambientIntensity"] = rs->ambientIntensity;
        state["ambientLight"] = colorJson(rs->ambientLight);
        state["ambientSkyColor"] = colorJson(rs->ambientSkyColor);
        state["ambientEquatorColor"] = colorJson(rs->ambientEquatorColor);
        state["ambientGroundColor"] = colorJson(rs->ambientGroundColor);
    } else {
        state["fog"] = nullptr;
    }
    Terrain* terrain = options ? options->terrain.get() : e.findObjectOfType<Terrain>();
    if (terrain)
        state["terrain"] = {{"treeDistance", terrain->treeDistance},
                            {"detailObjectDensity", terrain->detailObjectDensity},
                            {"detailObjectDistance", terrain->detailObjectDistance}};
    else
        state["terrain"] = nullptr;
    ColorGrading* grading = options ? options->colorGrading.get() : e.findObjectOfType<ColorGrading>(true);
    state["colorGrading"] = grading ? nlohmann::json(grading->enabled()) : nlohmann::json(nullptr);
    SceneNode* side = options ? options->sideObjects.get() : nullptr;
    state["sideObjects"] = side ? nlohmann::json(side->activeSelf()) : nlohmann::json(nullptr);
    // The world's look in force: quality 0 low .. 2 high, time of day 1 day, 2 dusk, 3 night,
    // weather 1 clear, 2 rain (as the keys "Quality", "TimeOfDay" and "Weather" count them).
    if (WorldLook* look = WorldLook::instance.get())
        state["look"] = {{"quality", look->quality},
                         {"timeOfDay", look->timeOfDay},
                         {"weather", look->weather},
                         {"shadows", look->shadows}};
    else state["look"] = nullptr;
}

[[maybe_unused]] const bool registered = addHarnessStateContributor(contribute);
} // namespace

} // namespace rv::game
