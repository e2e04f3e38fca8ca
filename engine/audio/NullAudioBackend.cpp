/*
 * Tracks each voice as a small state machine in the voices_ map. Playing can be entered from any
 * state, while resume needs a paused voice and pause a playing one. Calls with an unknown id
 * change nothing. No clock runs here, so a voice stays Playing until pause, stop or destroyVoice,
 * whatever the length of its clip.
 */
#include "engine/audio/NullAudioBackend.h"

namespace rv {

AudioBackend::VoiceId NullAudioBackend::createVoice() {
    VoiceId id = next_++;
    voices_[id] = Voice{};
    return id;
}

void NullAudioBackend::setClip(VoiceId voice, const AudioClipPtr& clip) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.clip = clip;
}

void NullAudioBackend::setParams(VoiceId voice, const VoiceParams& params) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.params = params;
}

// The offset is dropped. A voice that is already playing still gains a start, so starts counts
// calls rather than changes of state.
void NullAudioBackend::play(VoiceId voice, float) {
    if (auto it = voices_.find(voice); it != voices_.end()) {
        it->second.state = State::Playing;
        ++it->second.starts;
    }
}

void NullAudioBackend::resume(VoiceId voice) {
    if (auto it = voices_.find(voice); it != voices_.end() && it->second.state == State::Paused)
        it->second.state = State::Playing;
}

void NullAudioBackend::pause(VoiceId voice) {
    if (auto it = voices_.find(voice); it != voices_.end() && it->second.state == State::Playing)
        it->second.state = State::Paused;
}

void NullAudioBackend::stop(VoiceId voice) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.state = State::Stopped;
}

int NullAudioBackend::playingCount() const {
    int n = 0;
    for (auto& [id, v] : voices_) n += v.state == State::Playing;
    return n;
}

} // namespace rv
