/*
 * Uncovers a newly created scene by fading a full-screen image from opaque to clear, and can cover
 * it again. awake records the scene index, fades the menu music out unless this is the main menu,
 * and calls FadeOut, which starts HideAfterFade to deactivate the image.
 */
#include "game/menus/FadeInOutManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "game/platform/SceneIndices.h"
#include "game/seams/MenuMusic.h"
#include "game/seams/Mixer.h"

namespace rv::game {

void FadeInOutManager::awake() {
    Scene* active = engine().scenes().activeScene();
    sceneIndex = active ? active->buildIndex() : -1;
    if (sceneIndex != scenes::MainMenu) menuMusic().fadeOut();
    FadeOut();
}

// Also undoes a pause: the mixer is released and the time scale returns to 1 before the hiding
// routine starts its wait.
void FadeInOutManager::FadeOut() {
    mixer().setMasterPause(false);
    if (UiImage* img = fadeImage.get()) {
        // The image is activated first because HideAfterFade leaves its node inactive after an
        // earlier fade.
        img->node().setActive(true);
        img->setFadeAlpha(1);
        img->crossFadeAlpha(0, fadeTime, true);
    }
    engine().time.timeScale = 1;
    startRoutine(HideAfterFade());
}

void FadeInOutManager::FadeIn() {
    if (UiImage* img = fadeImage.get()) {
        img->node().setActive(true);
        img->setFadeAlpha(0);
        img->crossFadeAlpha(1, fadeTime, true);
    }
}

void FadeInOutManager::StartGameByButton() { FadeOut(); }

// Waits as long as the fade itself, so the cover is not deactivated while still partly visible.
Routine FadeInOutManager::HideAfterFade() {
    co_await waitSeconds(fadeTime);
    if (UiImage* img = fadeImage.get()) img->node().setActive(false);
}

RV_REFLECT(FadeInOutManager) {
    c.field("fadeImage", &FadeInOutManager::fadeImage);
    c.field("sceneIndex", &FadeInOutManager::sceneIndex);
    c.field("fadeTime", &FadeInOutManager::fadeTime);
    c.op("FadeOut", &FadeInOutManager::FadeOut);
    c.op("FadeIn", &FadeInOutManager::FadeIn);
    c.op("StartGameByButton", &FadeInOutManager::StartGameByButton);
    c.routine("HideAfterFade", &FadeInOutManager::HideAfterFade);
}

} // namespace rv::game
