#pragma once
// The ambient loop of a level (faded in at the start) and the one-shot click and pickup sounds.
// One sound manager lives for the whole run; a duplicate in a later scene removes itself.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"

namespace rv::game {

class SoundManager : public rv::Behaviour {
public:
    static rv::Ref<SoundManager> instance;

    rv::Ref<rv::AudioSource> audioSource1;  ///< the ambient loop; also carries the one-shots
    rv::AudioClipPtr buttonSound;
    rv::AudioClipPtr pickupSound;
    float FadeDuration = 0;  ///< seconds of the ambient fade-in

    void awake() override;

    void playAmbientSound();
    void stopAmbientSound();
    void buttonClickSound();
    void PickupSound();

    /// Raises the ambient volume from 0 to 0.5 with the clip's playback position.
    rv::Routine FadeIn();
};

} // namespace rv::game
