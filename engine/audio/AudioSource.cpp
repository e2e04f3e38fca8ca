/*
 * Holds the logical playback state of a sound emitter: play, pause and seek only change flags,
 * clip time and the one-shot list, without touching the output. A source that starts sounding
 * reports itself to the audio system, which then calls advance() with real time and later turns
 * the state into voices. One-shot voices cut off by stop() are left for that system to destroy.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Reflection.h"

#include <algorithm>
#include <cmath>

namespace rv {

void AudioSource::play() {
    if (!clip) return;
    playing_ = true;
    paused_ = false;
    time_ = 0;
    // Tells the output of a restart even when the source was already playing, where the flags
    // alone would look unchanged.
    ++playGeneration_;
    if (auto* sys = AudioSystem::current()) sys->noteSounding(*this);
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0;
    for (auto& shot : oneShots_)
        if (shot.voice) orphanVoices_.push_back(shot.voice);  // the audio system drops them at its next pass
    oneShots_.clear();
}

// Holds the clip only; one-shots run on until the master pause or stop().
void AudioSource::pause() {
    if (playing_) paused_ = true;
}

void AudioSource::unPause() { paused_ = false; }

void AudioSource::playOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    if (!oneShot || oneShot->frames() == 0) return;
    if (!std::isfinite(volumeScale)) volumeScale = 1;
    oneShots_.push_back(OneShot{oneShot, std::max(0.0f, volumeScale)});
    if (auto* sys = AudioSystem::current()) sys->noteSounding(*this);
}

void AudioSource::setTime(float seconds) {
    if (!std::isfinite(seconds)) return;
    float len = clip ? clip->length() : 0.0f;
    time_ = std::clamp(seconds, 0.0f, len);
    // A running voice keeps its own position, so without this flag the output would not follow the
    // jump.
    seekPending_ = true;
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() {
    if (auto* sys = AudioSystem::current()) sys->release(*this);
}

void AudioSource::advance(float seconds, bool masterPaused) {
    if (masterPaused && !ignoreListenerPause) return;
    float speed = std::clamp(std::isfinite(pitch) ? pitch : 1.0f, 0.0f, 3.0f);
    float step = seconds * speed;
    if (playing_ && !paused_) {
        float len = clip ? clip->length() : 0.0f;
        time_ += step;
        if (len <= 0) {
            playing_ = false;
            time_ = 0;
        } else if (time_ >= len) {
            if (loop) {
                // Keeps the overshoot so loops don't drift: a 2 s clip at 1.9 s stepped by 0.25 s
                // reaches 2.15 and wraps to 0.15.
                time_ = std::fmod(time_, len);
            } else {
                playing_ = false;
                time_ = 0;
            }
        }
    }
    // One-shots share the source's pitch; the audio system removes them once their time reaches
    // the clip's length.
    for (auto& shot : oneShots_) shot.time += step;
}


RV_REFLECT(AudioSource) {
    c.field("clip", &AudioSource::clip);
    c.field("volume", &AudioSource::volume);
    c.field("pitch", &AudioSource::pitch);
    c.field("loop", &AudioSource::loop);
    c.field("playOnAwake", &AudioSource::playOnAwake);
    c.field("mute", &AudioSource::mute);
    c.field("spatialBlend", &AudioSource::spatialBlend);
    c.field("minDistance", &AudioSource::minDistance);
    c.field("maxDistance", &AudioSource::maxDistance);
    c.field("ignoreListenerPause", &AudioSource::ignoreListenerPause);
    c.property("time", &AudioSource::time, &AudioSource::setTime);
    c.op("play", &AudioSource::play);
    c.op("stop", &AudioSource::stop);
    c.op("pause", &AudioSource::pause);
    c.op("unPause", &AudioSource::unPause);
    c.op("isPlaying", &AudioSource::isPlaying);
}

} // namespace rv
