/*
 * Plays the engine's voices through OpenAL. Each voice id maps to one OpenAL source, and voices
 * that play the same clip share one buffer of 16-bit samples. create() opens the device and
 * context and gives nullptr if either fails. After that a voice needs createVoice and setClip
 * before play, which does nothing on a voice without a clip. Calls with an unknown voice id are
 * ignored, and update() now and then frees buffers whose clip has gone.
 */
#include "engine/audio/OpenAlBackend.h"

#include "engine/base/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__
#include <AL/alext.h>  // Emscripten's OpenAL has no extension header
#endif

#include <algorithm>
#include <cmath>
#include <string>

namespace rv {

namespace {
constexpr int kMaxVoices = 64;  // OpenAL Soft's default mix limit is 256; we never need more
}

struct OpenAlBackend::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::map<VoiceId, ALuint> voices;
    // Buffers are shared by every voice playing the same clip; kept while the clip lives.
    std::map<const AudioClip*, std::pair<std::weak_ptr<const AudioClip>, ALuint>> buffers;
    // Holds entries for live voices only, since releaseBuffer looks each one up in `voices`. The
    // pointer may outlast its clip, so it is compared or tested for null but not dereferenced.
    std::map<VoiceId, const AudioClip*> voiceClip;
    // Ids start at 1 because 0 means no voice.
    VoiceId next = 1;
    int frames = 0;

    // Gives the clip's shared buffer, uploading the samples on first use. The map is keyed by
    // address, so the weak pointer tells a live clip from a dead one whose address was used again.
    ALuint bufferFor(const AudioClipPtr& clip) {
        auto it = buffers.find(clip.get());
        if (it != buffers.end()) {
            if (!it->second.first.expired()) return it->second.second;
            releaseBuffer(it);  // an old clip at the same address
        }
        std::vector<ALshort> pcm(clip->samples().size());
        // Clamping first keeps loud samples from wrapping round in 16 bits: 1.5 becomes 32767, 0.5
        // becomes 16384 and -1 becomes -32767.
        std::transform(clip->samples().begin(), clip->samples().end(), pcm.begin(), [](float s) {
            return static_cast<ALshort>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        });
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(ALshort)), clip->sampleRate());
        if (alGetError() != AL_NO_ERROR) {
            log("audio: OpenAL refused the samples of clip " + clip->name());
            alDeleteBuffers(1, &buffer);
            return 0;
        }
        // Stored only on success, so a refused clip is tried again at the next setClip. OpenAL has
        // copied the samples by now and `pcm` can go.
        buffers[clip.get()] = {clip, buffer};
        return buffer;
    }

    // OpenAL will not delete a buffer still attached to a source, so each voice using it is
    // stopped and detached first. The erase makes `it` invalid for the caller.
    void releaseBuffer(decltype(buffers)::iterator it) {
        const AudioClip* key = it->first;
        for (auto& [v, c] : voiceClip)
            if (c == key) {
                alSourceStop(voices[v]);
                alSourcei(voices[v], AL_BUFFER, 0);
                c = nullptr;
            }
        alDeleteBuffers(1, &it->second.second);
        buffers.erase(it);
    }

    ALuint source(VoiceId v) const {
        auto it = voices.find(v);
        return it == voices.end() ? 0 : it->second;
    }
};

std::unique_ptr<OpenAlBackend> OpenAlBackend::create() {
    auto impl = std::make_unique<Impl>();
    impl->device = alcOpenDevice(nullptr);
    if (!impl->device) {
        log("audio: no sound output could be opened; running silent");
        return nullptr;
    }
#ifdef __EMSCRIPTEN__
    // The browser's OpenAL (on Web Audio) refuses attributes it does not know, such as the sends.
    const ALCint* attributes = nullptr;
#else
    // No effect sends: the game uses none, and each of the library's voices keeps state for them.
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
#endif
    impl->context = alcCreateContext(impl->device, attributes);
    // A context that was created but cannot be made current is destroyed before its device is
    // closed.
    if (!impl->context || !alcMakeContextCurrent(impl->context)) {
        log("audio: OpenAL context failed; running silent");
        if (impl->context) alcDestroyContext(impl->context);
        alcCloseDevice(impl->device);
        return nullptr;
    }
    // Full gain up to the reference distance, then falling as reference / distance: with a
    // reference of 1, a sound 4 units away plays at a quarter. Past the maximum distance it gets
    // no quieter.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    const ALCchar* devName = alcGetString(impl->device, ALC_DEVICE_SPECIFIER);
    log(std::string("audio: OpenAL output ") + (devName ? devName : "(unnamed)"));
    // The constructor is private, so std::make_unique cannot call it.
    return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(impl)));
}

OpenAlBackend::OpenAlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The order matters: sources go before the buffers attached to them, both go while the context is
// still current, and the context is released and destroyed before its device closes.
OpenAlBackend::~OpenAlBackend() {
    for (auto& [id, src] : impl_->voices) {
        alSourceStop(src);
        alDeleteSources(1, &src);
    }
    for (auto& [clip, entry] : impl_->buffers) alDeleteBuffers(1, &entry.second);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(impl_->context);
    alcCloseDevice(impl_->device);
}

AudioBackend::VoiceId OpenAlBackend::createVoice() {
    if (static_cast<int>(impl_->voices.size()) >= kMaxVoices) return 0;
    ALuint src = 0;
    // Clears any earlier error, so the check below sees only the result of alGenSources.
    alGetError();
    alGenSources(1, &src);
    if (alGetError() != AL_NO_ERROR) return 0;
    VoiceId id = impl_->next++;
    impl_->voices[id] = src;
    return id;
}

void OpenAlBackend::destroyVoice(VoiceId voice) {
    auto it = impl_->voices.find(voice);
    if (it == impl_->voices.end()) return;
    alSourceStop(it->second);
    alSourcei(it->second, AL_BUFFER, 0);
    alDeleteSources(1, &it->second);
    impl_->voices.erase(it);
    impl_->voiceClip.erase(voice);
}

void OpenAlBackend::setClip(VoiceId voice, const AudioClipPtr& clip) {
    ALuint src = impl_->source(voice);
    if (!src) return;
    // OpenAL refuses a new buffer on a source that is playing or paused.
    alSourceStop(src);
    // A null, empty or refused clip gives buffer 0, which detaches the old one and leaves the
    // voice silent.
    ALuint buffer = clip && clip->frames() > 0 ? impl_->bufferFor(clip) : 0;
    alSourcei(src, AL_BUFFER, static_cast<ALint>(buffer));
    impl_->voiceClip[voice] = buffer ? clip.get() : nullptr;
}

void OpenAlBackend::setParams(VoiceId voice, const VoiceParams& p) {
    ALuint src = impl_->source(voice);
    if (!src) return;
    alSourcef(src, AL_GAIN, std::max(0.0f, p.gain));
    alSourcef(src, AL_PITCH, std::max(0.01f, p.pitch));  // OpenAL rejects a pitch of 0
    alSourcei(src, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    // A relative source is placed from the listener, so position 0 keeps a 2D sound at the ears
    // wherever the listener moves.
    alSourcei(src, AL_SOURCE_RELATIVE, p.spatial ? AL_FALSE : AL_TRUE);
    if (p.spatial)
        alSource3f(src, AL_POSITION, p.position.x, p.position.y, p.position.z);
    else
        alSource3f(src, AL_POSITION, 0, 0, 0);
    alSourcef(src, AL_REFERENCE_DISTANCE, std::max(0.01f, p.minDistance));
    // Keeps the range from turning inside out: a minimum of 10 with a maximum of 5 gives 10 for
    // both.
    alSourcef(src, AL_MAX_DISTANCE, std::max(p.minDistance, p.maxDistance));
}

void OpenAlBackend::play(VoiceId voice, float offsetSeconds) {
    ALuint src = impl_->source(voice);
    if (!src || !impl_->voiceClip[voice]) return;
    // From the stopped state the offset takes effect at the next alSourcePlay, so a playing or
    // paused voice starts afresh there.
    alSourceStop(src);
    alSourcef(src, AL_SEC_OFFSET, std::max(0.0f, offsetSeconds));
    alSourcePlay(src);
}

void OpenAlBackend::resume(VoiceId voice) {
    ALuint src = impl_->source(voice);
    if (!src) return;
    ALint state = 0;
    alGetSourcei(src, AL_SOURCE_STATE, &state);
    // alSourcePlay would restart a playing or stopped source from the beginning; only a paused one
    // carries on where it was.
    if (state == AL_PAUSED) alSourcePlay(src);
}

void OpenAlBackend::pause(VoiceId voice) {
    if (ALuint src = impl_->source(voice)) alSourcePause(src);
}

void OpenAlBackend::stop(VoiceId voice) {
    if (ALuint src = impl_->source(voice)) alSourceStop(src);
}

void OpenAlBackend::setListener(const ListenerParams& p) {
    alListenerf(AL_GAIN, std::clamp(p.gain, 0.0f, 1.0f));
    alListener3f(AL_POSITION, p.position.x, p.position.y, p.position.z);
    // OpenAL wants the forward vector first, then up, as six floats in a row.
    ALfloat orientation[6] = {p.forward.x, p.forward.y, p.forward.z, p.up.x, p.up.y, p.up.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlBackend::update() {
    // Drop buffers whose clips are gone, now and then.
    if (++impl_->frames % 600 != 0) return;
    for (auto it = impl_->buffers.begin(); it != impl_->buffers.end();) {
        // Taken before the release, which erases `it`; the other iterators of a std::map stay
        // valid.
        auto next = std::next(it);
        if (it->second.first.expired()) impl_->releaseBuffer(it);
        it = next;
    }
}

} // namespace rv
