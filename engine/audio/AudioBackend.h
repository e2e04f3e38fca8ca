#pragma once
// What the audio system asks of a sound output: voices that play clips with a gain, pitch and
// position, and a listener. The system keeps the logical state (playing, time) itself, so the
// game behaves the same with a sound card, with OpenAL's null driver or with no output at all.
#include "engine/audio/AudioClip.h"
#include "engine/base/Math.h"

#include <cstdint>

namespace rv {

struct VoiceParams {
    float gain = 1;
    float pitch = 1;
    bool loop = false;
    bool spatial = false;  ///< false: plays at the listener (2D)
    Vec3 position{0, 0, 0};
    float minDistance = 1;
    float maxDistance = 500;
};

struct ListenerParams {
    float gain = 1;  ///< the master volume
    Vec3 position{0, 0, 0};
    Vec3 forward{0, 0, -1};
    Vec3 up{0, 1, 0};
};

class AudioBackend {
public:
    using VoiceId = std::uint32_t;  ///< 0: no voice

    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    /// A new voice, or 0 when the output has none left.
    virtual VoiceId createVoice() = 0;
    virtual void destroyVoice(VoiceId voice) = 0;
    virtual void setClip(VoiceId voice, const AudioClipPtr& clip) = 0;
    virtual void setParams(VoiceId voice, const VoiceParams& params) = 0;
    /// Starts (or restarts) playback at `offsetSeconds` into the clip.
    virtual void play(VoiceId voice, float offsetSeconds) = 0;
    /// Resumes a paused voice where it stopped.
    virtual void resume(VoiceId voice) = 0;
    virtual void pause(VoiceId voice) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual void setListener(const ListenerParams& params) = 0;
    /// Called once per frame after the voices are updated.
    virtual void update() {}
};

} // namespace rv
