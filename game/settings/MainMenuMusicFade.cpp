/*
 * Keeps one music owner alive across scene loads and fades it out on request. awake claims the
 * shared instance and starts the source. fadeMainMenuMusic starts the FadeOut routine, which
 * lowers the volume frame by frame from the level recorded in awake and ends in finish, where the
 * source stops and the node is destroyed.
 */
#include "game/settings/MainMenuMusicFade.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"

#include <algorithm>

namespace rv::game {

rv::Ref<MainMenuMusicFade> MainMenuMusicFade::instance;

void MainMenuMusicFade::awake() {
    if (instance) {
        rv::engine().destroy(&node());  // the music already playing goes on
    } else {
        instance = this;
    }
    rv::engine().scenes().dontDestroyOnLoad(node());
    // A duplicate runs these too before it disappears at the end of the frame.
    if (mainMenuMusicAudioSource) {
        volume = mainMenuMusicAudioSource->volume;
        mainMenuMusicAudioSource->play();
    }
}

void MainMenuMusicFade::fadeMainMenuMusic() { startRoutine(FadeOut()); }

void MainMenuMusicFade::finish() {
    if (mainMenuMusicAudioSource) mainMenuMusicAudioSource->stop();
    rv::engine().destroy(&node());
}

rv::Routine MainMenuMusicFade::FadeOut() {
    // A zero or negative duration ends the music at once and keeps the division below away from
    // zero.
    if (FadeDuration <= 0) {
        finish();
        co_return;
    }
    float progress = 0;
    for (;;) {
        progress += rv::engine().time.deltaTime / FadeDuration;
        if (mainMenuMusicAudioSource)
            mainMenuMusicAudioSource->volume = volume + (0 - volume) * std::clamp(progress, 0.0f, 1.0f);
        // The wait comes before the end test, so the silent last volume lasts one frame before
        // finish.
        co_await rv::nextFrame();
        if (progress >= 1) {
            finish();
            co_return;
        }
    }
}

RV_REFLECT(MainMenuMusicFade) {
    c.field("mainMenuMusicAudioSource", &MainMenuMusicFade::mainMenuMusicAudioSource);
    c.field("FadeDuration", &MainMenuMusicFade::FadeDuration);
    c.field("volume", &MainMenuMusicFade::volume);
    c.op("fadeMainMenuMusic", &MainMenuMusicFade::fadeMainMenuMusic);
    c.routine("FadeOut", &MainMenuMusicFade::FadeOut);
}

} // namespace rv::game
