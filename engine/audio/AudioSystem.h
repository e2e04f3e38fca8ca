#pragma once
// The mixer: master volume and master pause, playback time of every sounding source, and the
// hand-over of what should be heard to an output (OpenAL, or the silent null output).
//
// Master volume and pause are reached statically (AudioSystem::masterVolume() ...) and belong to
// the current engine's audio system. Without one (unit tests that add no systems) they act on a
// process-wide fallback so scripts still run; resetFallback() puts it back to volume 1, no pause.
//
// Order in the frame: beforeUpdate advances playback by the frame's real seconds (sources that
// started this frame begin counting next frame); render hands the frame's final state to the
// output.
#include "engine/audio/AudioBackend.h"
#include "engine/core/Engine.h"

#include <memory>
#include <vector>

namespace rv {

class AudioSource;
class AudioListener;

class AudioSystem : public EngineSystem {
public:
    /// `backend` nullptr: the null output.
    explicit AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend = nullptr);
    ~AudioSystem() override;

    const char* name() const override { return "audio"; }
    void beforeUpdate() override;
    void render() override;

    /// The current engine's audio system, or nullptr.
    static AudioSystem* current();

    /// Master volume 0..1 (values outside are clamped; NaN is ignored).
    static float masterVolume();
    static void setMasterVolume(float volume);
    /// Master pause: holds every source (except those ignoring it) where it is.
    static bool masterPause();
    static void setMasterPause(bool paused);
    static void resetFallback();

    /// OpenAL when an output opens (unless ROADVANE_AUDIO=null), else the null output.
    static std::unique_ptr<AudioBackend> makeDefaultBackend();

    AudioBackend& backend() { return *backend_; }
    const char* backendName() const { return backend_->name(); }
    /// Sources with a clip or one-shot sounding (playing or paused).
    std::vector<AudioSource*> soundingSources() const;

    // Called by sources and listeners.
    void noteSounding(AudioSource& source);
    void release(AudioSource& source);
    void addListener(AudioListener& listener);
    void removeListener(AudioListener& listener);

private:
    void sync(AudioSource& s, bool heldByMaster);

    Engine& engine_;
    std::unique_ptr<AudioBackend> backend_;
    float volume_ = 1;
    bool pause_ = false;
    std::vector<Ref<AudioSource>> sounding_;
    std::vector<Ref<AudioListener>> listeners_;
};

} // namespace rv
