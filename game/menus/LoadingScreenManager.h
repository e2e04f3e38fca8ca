#pragma once
// The loading scene's script: every scene change that shows progress goes through LoadScene,
// which loads the loading scene at once; the loading scene then loads the target in the
// background with a progress bar, fades and hands over.
#include "engine/audio/AudioListener.h"
#include "engine/core/Behaviour.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

#include <memory>
#include <string>

namespace rv::game {

class LoadingScreenManager : public rv::Behaviour {
public:
    enum class LoadSceneMode { Single, Additive };
    enum class ThreadPriority { Low, BelowNormal, Normal, High };

    /// What a scene change asked of the loading scene; the engine keeps it across the change.
    struct Pending {
        int sceneToLoad = -1;  ///< build index the loading scene loads; -1: no target
        /// The background loading priority as last set (the engine's reader thread keeps its own).
        ThreadPriority backgroundLoadingPriority = ThreadPriority::Normal;
    };
    /// The current engine's.
    static Pending& pending();

    rv::Ref<rv::UiText> loadingText;
    rv::Ref<rv::UiImage> progressBar;   ///< drawn by its fill amount 0..1
    rv::Ref<rv::UiImage> fadeOverlay;   ///< full-screen overlay of the fades
    float waitOnLoadEnd = 0.25f;        ///< seconds the finished screen is held (main menu only)
    float fadeDuration = 0.25f;         ///< seconds of each fade
    LoadSceneMode loadSceneMode = LoadSceneMode::Single;
    ThreadPriority loadThreadPriority = ThreadPriority::Normal;
    rv::Ref<rv::AudioListener> audioListener;  ///< switched off at the end of an additive load
    std::shared_ptr<rv::AsyncLoad> operation;
    rv::Scene* currentScene = nullptr;  ///< the loading scene itself, remembered when created

    /// The one entry point for a scene change with a loading screen.
    static void LoadScene(int levelNum);

    void awake() override;
    /// The load sequence for `levelNum`.
    rv::Routine LoadAsync(int levelNum);

    // Reflection helpers (enums as their names; LoadScene reachable by name).
    std::string loadSceneModeName() const;
    void setLoadSceneModeName(std::string name);
    std::string loadThreadPriorityName() const;
    void setLoadThreadPriorityName(std::string name);
    void loadSceneOp(int levelNum) { LoadScene(levelNum); }

private:
    bool loadDone() const;
};

} // namespace rv::game
