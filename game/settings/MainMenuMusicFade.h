#pragma once
// The main-menu music: started when its owner is created, carried on into the next scene, and
// faded out (then the owner removes itself) when asked.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"

namespace rv::game {

class MainMenuMusicFade : public rv::Behaviour {
public:
    static rv::Ref<MainMenuMusicFade> instance;

    rv::Ref<rv::AudioSource> mainMenuMusicAudioSource;
    float FadeDuration = 0;  ///< seconds of the fade-out
    float volume = 0;        ///< the music's volume when the owner was created

    void awake() override;
    void fadeMainMenuMusic();
    /// Lowers the music to silence over FadeDuration seconds of game time, then removes the owner.
    rv::Routine FadeOut();

private:
    void finish();
};

} // namespace rv::game
