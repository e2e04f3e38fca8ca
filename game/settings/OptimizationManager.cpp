/*
 * Applies the stored sound and graphics options to a level when start runs; this code does not
 * watch the preferences afterwards. start first creates the side objects, then sets sound, frame
 * timing, terrain, fog and colour. Empty terrain, grading or sound manager references are skipped,
 * so the remaining options still apply.
 */
#include "game/settings/OptimizationManager.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderSettings.h"
#include "game/platform/PrefKeys.h"
#include "game/seams/Mixer.h"
#include "game/settings/SoundManager.h"

namespace rv::game {

Ref<OptimizationManager> OptimizationManager::instance;

void OptimizationManager::awake() { instance = this; }

void OptimizationManager::start() {
    PrefStore& prefs = engine().prefs();
    Scene& level = *scene();

    if (!sideObjectsTemplate.empty()) sideObjects = level.instantiate(sideObjectsTemplate);
    if (!sideObjects) log("OptimizationManager: no side-objects template \"" + sideObjectsTemplate + "\"");

    mixer().setMasterVolume(1);
    soundcheck = prefs.getInt(keys::SoundCheck, 0);
    if (soundcheck == 1) {
        // Muting has to follow the reset to full volume above, which would otherwise undo it.
        mixer().setMasterVolume(0);
        if (SoundManager::instance) SoundManager::instance->stopAmbientSound();
    } else {
        mixer().setMasterPause(false);
        if (SoundManager::instance) SoundManager::instance->playAmbientSound();
    }

    // The two switches work in opposite ways: FpsLock 1 turns the 30 frame limit on, whereas Vsync
    // 1 turns synchronisation off. With nothing stored, the level gets 60 and a vSyncCount of 1.
    engine().time.targetFrameRate = prefs.getInt(keys::FpsLock, 0) == 1 ? 30 : 60;
    engine().time.vSyncCount = prefs.getInt(keys::Vsync, 0) == 1 ? 0 : 1;
    Terrain* land = terrain.get();
    if (land) land->treeDistance = prefs.getInt(keys::VegetationOnOFF, 0) == 1 ? 0.0f : 230.0f;

    grass = prefs.getInt(keys::Grass, 0);
    if (land) {
        // The values are not in order of density: 0, the default, is sparse, 2 is the densest and
        // 3 is none. An unknown value leaves the terrain's grass as it was.
        switch (grass) {
        case 0: land->detailObjectDensity = 0.3f; land->detailObjectDistance = 40; break;
        case 1: land->detailObjectDensity = 0.7f; land->detailObjectDistance = 50; break;
        case 2: land->detailObjectDensity = 1.0f; land->detailObjectDistance = 100; break;
        case 3: land->detailObjectDensity = 0.0f; break;  // the terrain's own distance stays
        default: break;
        }
    }

    RenderSettings& lighting = RenderSettings::of(level);
    lighting.fog = prefs.getInt(keys::FogOnOFF, 0) != 1;
    if (SceneNode* copy = sideObjects.get()) copy->setActive(prefs.getInt(keys::SideObjects, 0) != 1);

    // Colour effects are on unless the stored value is 1. Without them the ambient colours become
    // plain white, and ambientIntensity keeps the value it had.
    if (prefs.getInt(keys::ColorFX, 0) != 1) {
        if (ColorGrading* g = colorGrading.get()) g->setEnabled(true);
        lighting.ambientIntensity = 1.05f;
    } else {
        if (ColorGrading* g = colorGrading.get()) g->setEnabled(false);
        const Color white{1, 1, 1, 1};
        lighting.ambientLight = white;
        lighting.ambientSkyColor = white;
        lighting.ambientGroundColor = white;
        lighting.ambientEquatorColor = white;
    }
    if (!land || !colorGrading) log("OptimizationManager: the level has no terrain or colour-grading reference");
}

RV_REFLECT(OptimizationManager) {
    c.field("sideObjectsTemplate", &OptimizationManager::sideObjectsTemplate);
    c.field("colorGrading", &OptimizationManager::colorGrading);
    c.field("terrain", &OptimizationManager::terrain);
    c.field("soundcheck", &OptimizationManager::soundcheck);
    c.field("grass", &OptimizationManager::grass);
    c.field("sideObjects", &OptimizationManager::sideObjects);
}

} // namespace rv::game
