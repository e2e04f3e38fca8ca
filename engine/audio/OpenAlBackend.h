#pragma once
// Sound through OpenAL Soft. create() gives nullptr when no output device opens (no sound card,
// no server): the caller then runs silent with the null backend.
#include "engine/audio/AudioBackend.h"

#include <map>
#include <memory>

namespace rv {

class OpenAlBackend : public AudioBackend {
public:
    static std::unique_ptr<OpenAlBackend> create();
    ~OpenAlBackend() override;

    const char* name() const override { return "openal"; }
    VoiceId createVoice() override;
    void destroyVoice(VoiceId voice) override;
    void setClip(VoiceId voice, const AudioClipPtr& clip) override;
    void setParams(VoiceId voice, const VoiceParams& params) override;
    void play(VoiceId voice, float offsetSeconds) override;
    void resume(VoiceId voice) override;
    void pause(VoiceId voice) override;
    void stop(VoiceId voice) override;
    void setListener(const ListenerParams& params) override;
    void update() override;

private:
    struct Impl;
    explicit OpenAlBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace rv
