/*
 * Changes scenes in two steps. LoadScene stores the target in the engine's Pending service and
 * opens the loading scene, whose awake reads the target and starts LoadAsync. That routine loads
 * in the background, moves the bar, and then either lets the new scene activate (single mode) or
 * unloads the old one (additive mode).
 */
#include "game/menus/LoadingScreenManager.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "game/menus/MenuTexts.h"
#include "game/platform/SceneIndices.h"

#include <cmath>
#include <memory>

namespace rv::game {

namespace {
// The variable exists for its initializer, which registers the factory for Pending at program
// start; pending() dereferences the service unchecked and relies on this.
[[maybe_unused]] const bool registered = registerDefaultService<LoadingScreenManager::Pending>(
    [](Engine&) { return std::make_shared<LoadingScreenManager::Pending>(); });
} // namespace

LoadingScreenManager::Pending& LoadingScreenManager::pending() {
    return *engine().service<Pending>();
}

void LoadingScreenManager::LoadScene(int levelNum) {
    // High only for the change to the loading scene; LoadAsync sets the component's own priority
    // before it loads the target. Both fields must be set before loadScene, since awake reads the
    // target.
    pending().backgroundLoadingPriority = ThreadPriority::High;
    pending().sceneToLoad = levelNum;
    engine().scenes().loadScene(scenes::Loading);
}

void LoadingScreenManager::awake() {
    const int sceneToLoad = pending().sceneToLoad;
    // Still -1 when the loading scene was opened without LoadScene: there is nothing to load, so
    // no routine starts.
    if (sceneToLoad < 0) return;
    // The time scale belongs to the engine and not to a scene, so a value left by the previous
    // scene is undone here.
    engine().time.timeScale = 1;
    if (UiImage* overlay = fadeOverlay.get()) overlay->node().setActive(true);
    currentScene = engine().scenes().activeScene();
    startRoutine(LoadAsync(sceneToLoad));
}

// In single mode activation is held back, so a progress of 0.9 counts as loaded; waiting for
// isDone there would block the hand-over that releases it.
bool LoadingScreenManager::loadDone() const {
    if (!operation) return false;
    if (loadSceneMode == LoadSceneMode::Additive) return operation->isDone();
    return operation->progress() >= 0.9f;
}

namespace {
// The tolerance is a millionth of the larger value, but at least about 9.5e-7. For progress up to
// about 0.95 that fixed floor decides.
bool approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1920929e-7f * 8);
}
} // namespace

Routine LoadingScreenManager::LoadAsync(int levelNum) {
    if (UiImage* bar = progressBar.get()) bar->setFillAmount(0);
    if (UiText* t = loadingText.get()) t->text = texts::Loading;
    // Gives the empty bar and the text one frame before the load begins.
    co_await nextFrame();

    if (UiImage* overlay = fadeOverlay.get()) {
        // Starts opaque and fades to clear, uncovering the loading screen.
        overlay->setFadeAlpha(1);
        overlay->crossFadeAlpha(0, fadeDuration, true);
    }
    pending().backgroundLoadingPriority = loadThreadPriority;
    auto mode = loadSceneMode == LoadSceneMode::Additive ? LoadMode::Additive : LoadMode::Single;
    operation = engine().scenes().loadSceneAsync(levelNum, mode);
    if (!operation) {
        // Unknown target: the screen stays up, as for a load that never finishes.
        log("LoadingScreenManager: scene " + std::to_string(levelNum) + " cannot be loaded");
        co_return;
    }
    operation->priority = static_cast<int>(loadThreadPriority);
    // Keeps the loaded scene from replacing this one until the last text and the fade are done. It
    // is released at the end of the routine.
    if (mode == LoadMode::Single) operation->allowSceneActivation = false;
    float lastProgress = 0;
    bool errorLogged = false;
    while (!loadDone()) {
        co_await nextFrame();
        float progress = operation->progress();
        if (!approximately(progress, lastProgress)) {
            if (UiImage* bar = progressBar.get()) bar->setFillAmount(progress);
            lastProgress = progress;
        }
        // The flag keeps a failed load to one log line instead of one per frame. The loop itself
        // still ends only through loadDone().
        if (!operation->error().empty() && !errorLogged) {
            log("LoadingScreenManager: loading scene " + std::to_string(levelNum) + " failed: " + operation->error());
            errorLogged = true;
        }
    }

    // In additive mode both scenes are loaded at this point, so this listener goes off before the
    // hand-over.
    if (mode == LoadMode::Additive)
        if (AudioListener* listener = audioListener.get()) listener->setEnabled(false);
    if (UiImage* bar = progressBar.get()) bar->setFillAmount(0.9f);
    if (UiText* t = loadingText.get()) t->text = texts::StartingGame;

    // Only the main menu gets the hold and the fade to opaque, 0.25 + 0.25 = 0.5 s by default;
    // other scenes are handed over at once.
    if (levelNum == scenes::MainMenu) {
        co_await waitSeconds(waitOnLoadEnd);
        if (UiImage* overlay = fadeOverlay.get()) {
            overlay->setFadeAlpha(0);
            overlay->crossFadeAlpha(1, fadeDuration, true);
        }
        // Waits out the fade, so that the overlay has covered the screen before the scene changes.
        co_await waitSeconds(fadeDuration);
    }

    if (mode == LoadMode::Additive) {
        // Comes last because it unloads the scene noted in awake, the one this routine started in.
        if (currentScene) engine().scenes().unloadScene(currentScene->name());
    } else {
        operation->allowSceneActivation = true;
    }
}

std::string LoadingScreenManager::loadSceneModeName() const {
    return loadSceneMode == LoadSceneMode::Additive ? "Additive" : "Single";
}
// An unknown name is logged and leaves the mode as it was.
void LoadingScreenManager::setLoadSceneModeName(std::string name) {
    if (name == "Additive") loadSceneMode = LoadSceneMode::Additive;
    else if (name == "Single") loadSceneMode = LoadSceneMode::Single;
    else log("LoadingScreenManager: unknown load mode '" + name + "' (Single or Additive)");
}

namespace {
// Must keep the order of ThreadPriority, since the index is cast both ways: "High" is 3. The loop
// in the setter counts these four names.
constexpr const char* priorityNames[] = {"Low", "BelowNormal", "Normal", "High"};
}
std::string LoadingScreenManager::loadThreadPriorityName() const {
    return priorityNames[static_cast<int>(loadThreadPriority)];
}
void LoadingScreenManager::setLoadThreadPriorityName(std::string name) {
    for (int i = 0; i < 4; ++i)
        if (name == priorityNames[i]) {
            loadThreadPriority = static_cast<ThreadPriority>(i);
            return;
        }
    log("LoadingScreenManager: unknown load priority '" + name + "' (Low, BelowNormal, Normal or High)");
}

RV_REFLECT(LoadingScreenManager) {
    c.field("loadingText", &LoadingScreenManager::loadingText);
    c.field("progressBar", &LoadingScreenManager::progressBar);
    c.field("fadeOverlay", &LoadingScreenManager::fadeOverlay);
    c.field("waitOnLoadEnd", &LoadingScreenManager::waitOnLoadEnd);
    c.field("fadeDuration", &LoadingScreenManager::fadeDuration);
    c.property("loadSceneMode", &LoadingScreenManager::loadSceneModeName, &LoadingScreenManager::setLoadSceneModeName);
    c.property("loadThreadPriority", &LoadingScreenManager::loadThreadPriorityName,
               &LoadingScreenManager::setLoadThreadPriorityName);
    c.field("audioListener", &LoadingScreenManager::audioListener);
    // Goes through the member wrapper because LoadScene itself is static.
    c.op("LoadScene", &LoadingScreenManager::loadSceneOp);
    c.routine("LoadAsync", &LoadingScreenManager::LoadAsync);
}

} // namespace rv::game
