/*
 * Mixes by comparing state: sources own the logical playback, and each frame this code makes the
 * backend's voices match it. beforeUpdate() moves time forward and retires finished one-shots;
 * render() places the listener, syncs each sounding source and then drops the silent ones. A
 * source enters the list through noteSounding() and leaves it when silent or released, so voices
 * are held only by sources on the list. Master volume and pause go to the current system, or to a
 * process-wide fallback when there is none.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/core/SceneNode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace rv {

namespace {
struct Fallback {
    float volume = 1;
    bool pause = false;
};
// Built on first use, so it is ready even for calls made during static initialisation.
Fallback& fallback() {
    static Fallback f;
    return f;
}
enum VoiceState { Stopped = 0, Playing = 1, Paused = 2 };
} // namespace

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend)
    : engine_(engine), backend_(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()) {
    // Sources already playing before the system came (a test adding it late) are picked up.
    for (AudioSource* s : engine_.findObjectsOfType<AudioSource>(true))
        if (s->playing_ || !s->oneShots_.empty()) sounding_.emplace_back(s);
    for (AudioListener* l : engine_.findObjectsOfType<AudioListener>()) listeners_.emplace_back(l);
}

// The backend is a member and dies after this body, so voices are not destroyed one by one; an id
// left in a source would name a voice that no longer exists.
AudioSystem::~AudioSystem() {
    // Sources outlive the system (the engine drops systems before scenes): forget their voices.
    for (auto& ref : sounding_)
        if (AudioSource* s = ref.get()) {
            s->voice_ = 0;
            s->voiceState_ = Stopped;
            for (auto& shot : s->oneShots_) shot.voice = 0;
            s->orphanVoices_.clear();
        }
}

AudioSystem* AudioSystem::current() { return Engine::hasCurrent() ? Engine::current().system<AudioSystem>() : nullptr; }

float AudioSystem::masterVolume() {
    AudioSystem* s = current();
    return s ? s->volume_ : fallback().volume;
}

void AudioSystem::setMasterVolume(float volume) {
    // std::clamp lets NaN through, so it has to be turned away first; infinities clamp to 0 or 1.
    if (std::isnan(volume)) return;
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (AudioSystem* s = current())
        s->volume_ = volume;
    else
        fallback().volume = volume;
}

bool AudioSystem::masterPause() {
    AudioSystem* s = current();
    return s ? s->pause_ : fallback().pause;
}

void AudioSystem::setMasterPause(bool paused) {
    if (AudioSystem* s = current())
        s->pause_ = paused;
    else
        fallback().pause = paused;
}

void AudioSystem::resetFallback() { fallback() = Fallback{}; }

// Never returns nullptr: OpenAL is tried unless the variable is exactly "null", and a failed
// create() falls through to the silent output.
std::unique_ptr<AudioBackend> AudioSystem::makeDefaultBackend() {
    const char* want = std::getenv("ROADVANE_AUDIO");
    if (want && std::strcmp(want, "null") == 0) return std::make_unique<NullAudioBackend>();
    if (auto al = OpenAlBackend::create()) return al;
    return std::make_unique<NullAudioBackend>();
}

// Checks the state again because a source that stopped since the last render() is still on the
// list.
std::vector<AudioSource*> AudioSystem::soundingSources() const {
    std::vector<AudioSource*> out;
    for (auto& ref : sounding_)
        if (AudioSource* s = ref.get(); s && (s->playing_ || !s->oneShots_.empty())) out.push_back(s);
    return out;
}

// Keeps each source on the list once; a second entry would advance its time twice per frame.
void AudioSystem::noteSounding(AudioSource& source) {
    for (auto& ref : sounding_)
        if (ref.get() == &source) return;
    sounding_.emplace_back(&source);
}

// Gives back every voice the source holds: cut-off one-shots, running one-shots and the clip's
// own. It must run before the source goes away, since afterwards nothing would know the ids. Dead
// references are swept out in the same pass.
void AudioSystem::release(AudioSource& source) {
    for (auto v : source.orphanVoices_) backend_->destroyVoice(v);
    source.orphanVoices_.clear();
    for (auto& shot : source.oneShots_)
        if (shot.voice) backend_->destroyVoice(shot.voice);
    source.oneShots_.clear();
    if (source.voice_) backend_->destroyVoice(source.voice_);
    source.voice_ = 0;
    source.voiceState_ = Stopped;
    source.voiceClip_ = nullptr;
    std::erase_if(sounding_, [&](const Ref<AudioSource>& r) { return !r || r.get() == &source; });
}

// Removing first prevents duplicates and moves a listener that is added again to the end, which
// matters because render() takes the first active one.
void AudioSystem::addListener(AudioListener& listener) {
    removeListener(listener);
    listeners_.emplace_back(&listener);
}

void AudioSystem::removeListener(AudioListener& listener) {
    std::erase_if(listeners_, [&](const Ref<AudioListener>& r) { return !r || r.get() == &listener; });
}

// Time moves here whether or not a voice exists, so a source the output had no voice for still
// ends on schedule. Silent sources stay listed until render(), which still has to destroy their
// orphaned voices.
void AudioSystem::beforeUpdate() {
    float dt = engine_.time.unscaledDeltaTime;
    for (auto& ref : sounding_) {
        AudioSource* s = ref.get();
        if (!s) continue;
        s->advance(dt, pause_);
        // Finished one-shots give their voices back.
        std::erase_if(s->oneShots_, [&](const AudioSource::OneShot& shot) {
            if (shot.time < shot.clip->length()) return false;
            if (shot.voice) backend_->destroyVoice(shot.voice);
            return true;
        });
    }
}

// Brings one source's voices in line with its logical state. heldByMaster pauses the output
// without changing the source's own paused_ flag, so lifting the master pause brings back whatever
// the script had set.
void AudioSystem::sync(AudioSource& s, bool heldByMaster) {
    AudioBackend& out = *backend_;
    for (auto v : s.orphanVoices_) out.destroyVoice(v);
    s.orphanVoices_.clear();
    float gain = s.mute ? 0.0f : std::clamp(std::isfinite(s.volume) ? s.volume : 0.0f, 0.0f, 1.0f);
    VoiceParams params;
    params.gain = gain;
    params.pitch = std::clamp(std::isfinite(s.pitch) ? s.pitch : 1.0f, 0.0f, 3.0f);
    params.loop = s.loop;
    // There is no partial blend: 0.4 plays as 2D, 0.5 as fully positioned.
    params.spatial = s.spatialBlend >= 0.5f;
    params.position = s.node().position();
    params.minDistance = s.minDistance;
    params.maxDistance = s.maxDistance;

    int want = !s.playing_ ? Stopped : (s.paused_ || heldByMaster) ? Paused : Playing;
    // createVoice() may return 0 when the output is full; the next frame tries again, and a voice
    // won late starts at the current time_.
    if (want != Stopped && !s.voice_) s.voice_ = out.createVoice();
    if (s.voice_) {
        if (s.voiceClip_ != s.clip.get()) {
            out.setClip(s.voice_, s.clip);
            s.voiceClip_ = s.clip.get();
            // A new clip counts as stopped, which forces play() below instead of a resume of the
            // old sound.
            s.voiceState_ = Stopped;
        }
        out.setParams(s.voice_, params);
        if (want == Playing) {
            // Only a start, a restart or a seek calls play(), because calling it every frame would
            // keep restarting the voice. The generation catches play() on a source that never
            // stopped in between.
            if (s.voiceState_ == Stopped || s.voiceGeneration_ != s.playGeneration_ || s.seekPending_)
                out.play(s.voice_, s.time_);
            else if (s.voiceState_ == Paused)
                out.resume(s.voice_);
            s.voiceGeneration_ = s.playGeneration_;
            s.seekPending_ = false;
            s.voiceState_ = Playing;
        } else if (want == Paused) {
            if (s.voiceState_ == Playing && s.voiceGeneration_ == s.playGeneration_) {
                out.pause(s.voice_);
                s.voiceState_ = Paused;
            } else if (s.voiceState_ == Playing) {
                out.stop(s.voice_);  // restarted while held: starts from its time when let go
                s.voiceState_ = Stopped;
            }
        } else if (s.voiceState_ != Stopped) {
            out.stop(s.voice_);
            s.voiceState_ = Stopped;
        }
    }

    // A one-shot gets its gain, pitch and position once, when its voice starts. With a source
    // volume of 0.5 and a scale of 0.8 it plays at gain 0.4.
    for (auto& shot : s.oneShots_) {
        bool held = heldByMaster;
        if (!shot.voice) {
            if (held) continue;  // starts when the pause lifts
            shot.voice = out.createVoice();
            if (!shot.voice) continue;
            out.setClip(shot.voice, shot.clip);
            VoiceParams p = params;
            p.gain = gain * shot.volumeScale;
            p.loop = false;
            out.setParams(shot.voice, p);
            out.play(shot.voice, shot.time);
        } else if (held) {
            out.pause(shot.voice);
        } else {
            // No output state is kept per one-shot, so this is sent every frame and a backend has
            // to accept it for a voice already playing.
            out.resume(shot.voice);
        }
    }
}

void AudioSystem::render() {
    // With no active listener the defaults stay: at the origin, facing -Z, still with the master
    // volume.
    ListenerParams listener;
    listener.gain = volume_;
    for (auto& ref : listeners_)
        if (AudioListener* l = ref.get(); l && l->isActiveAndEnabled()) {
            listener.position = l->node().position();
            listener.forward = l->node().forward();
            listener.up = l->node().rotation() * Vec3(0, 1, 0);
            break;
        }
    backend_->setListener(listener);

    for (auto& ref : sounding_) {
        AudioSource* s = ref.get();
        if (!s) continue;
        sync(*s, pause_ && !s->ignoreListenerPause);
    }
    // Sources that fell silent give their voices back and leave the list.
    std::erase_if(sounding_, [&](const Ref<AudioSource>& ref) {
        AudioSource* s = ref.get();
        if (!s) return true;
        if (s->playing_ || !s->oneShots_.empty()) return false;
        if (s->voice_) backend_->destroyVoice(s->voice_);
        s->voice_ = 0;
        s->voiceState_ = Stopped;
        s->voiceClip_ = nullptr;
        return true;
    });
    backend_->update();
}

// The variable exists only for its initialiser, which registers the factory before main() runs.
[[maybe_unused]] static const bool audioSystemRegistered = registerSystemFactory(
    {200, [](Engine& e) { return std::make_unique<AudioSystem>(e, AudioSystem::makeDefaultBackend()); }});

} // namespace rv
