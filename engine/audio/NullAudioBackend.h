/*
 * Holds the last clip, parameters and listener it was given, plus a play state per voice, and
 * hands them out by const reference. createVoice adds a map entry, the setters and transport calls
 * alter it, and destroyVoice erases it along with its start count.
 */
#pragma once
// The silent output: remembers what it was told so tests can check what would be heard.
#include "engine/audio/AudioBackend.h"

#include <map>

namespace rv {

class NullAudioBackend : public AudioBackend {
public:
    enum class State { Stopped, Playing, Paused };
    struct Voice {
        AudioClipPtr clip;
        VoiceParams params;
        State state = State::Stopped;
        int starts = 0;  ///< play() calls
    };

    const char* name() const override { return "null"; }
    VoiceId createVoice() override;
    void destroyVoice(VoiceId voice) override { voices_.erase(voice); }
    void setClip(VoiceId voice, const AudioClipPtr& clip) override;
    void setParams(VoiceId voice, const VoiceParams& params) override;
    void play(VoiceId voice, float offsetSeconds) override;
    void resume(VoiceId voice) override;
    void pause(VoiceId voice) override;
    void stop(VoiceId voice) override;
    void setListener(const ListenerParams& params) override { listener_ = params; }

    const std::map<VoiceId, Voice>& voices() const { return voices_; }
    const ListenerParams& listener() const { return listener_; }
    /// Voices currently playing.
    int playingCount() const;

private:
    std::map<VoiceId, Voice> voices_;
    ListenerParams listener_;
    // Grows with each createVoice and is not wound back by destroyVoice, so an old id does not
    // come to mean a newer voice.
    VoiceId next_ = 1;
};

} // namespace rv
