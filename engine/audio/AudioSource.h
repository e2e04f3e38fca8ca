#pragma once
// A sound emitter on a node: one clip at a time (play/stop/pause), plus one-shot sounds laid
// over it. Playback time is kept here and advanced by the audio system with real frame time, so
// scripts read the same positions with or without a sound card.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

#include <cstdint>
#include <vector>

namespace rv {

class AudioSource : public Component {
public:
    AudioClipPtr clip;
    float volume = 1;        ///< 0..1
    float pitch = 1;         ///< playback speed, 0..3
    bool loop = false;
    bool playOnAwake = true; ///< plays the clip each time the source is enabled
    bool mute = false;
    float spatialBlend = 0;  ///< 0: heard at the listener (2D); 1: placed at the node (3D)
    float minDistance = 1;
    float maxDistance = 500;
    bool ignoreListenerPause = false;  ///< keeps playing while the master pause is on

    /// Plays the clip from its start (restarts when playing); nothing without a clip.
    void play();
    void stop();
    void pause();
    void unPause();
    /// Plays `oneShot` once over whatever the source plays, at volume × `volumeScale`.
    void playOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);
    /// Playing the clip (also while the master pause holds it); false when stopped or paused.
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return playing_ && paused_; }
    /// Position in the clip, seconds.
    float time() const { return time_; }
    void setTime(float seconds);
    /// One-shots still sounding.
    std::size_t oneShotCount() const { return oneShots_.size(); }

    // Reflection helpers (clip by name).
    std::string clipName() const { return clip ? clip->name() : std::string(); }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    /// Advances playback by `seconds` of real time (called by the audio system).
    void advance(float seconds, bool masterPaused);

private:
    friend class AudioSystem;
    struct OneShot {
        AudioClipPtr clip;
        float volumeScale;
        float time = 0;
        std::uint32_t voice = 0;  // backend voice, 0 until started
    };
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
    std::uint64_t playGeneration_ = 0;  // bumps on every play() so the output restarts
    std::vector<OneShot> oneShots_;
    std::vector<std::uint32_t> orphanVoices_;  // voices of one-shots cut off by stop()
    // Output state kept by the audio system.
    std::uint32_t voice_ = 0;
    const AudioClip* voiceClip_ = nullptr;
    std::uint64_t voiceGeneration_ = 0;
    int voiceState_ = 0;  // 0 stopped, 1 playing, 2 paused
    bool seekPending_ = false;
};

} // namespace rv
