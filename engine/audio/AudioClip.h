#pragma once
// Sound data: PCM samples in memory, and the library of named clips that scene files and
// scripts refer to by name. The game's clips are synthesised on first use by generators it
// registers at start-up (no sound files are shipped or downloaded).
#include "engine/core/Reflection.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

class AudioClip {
public:
    /// `samples` are interleaved floats in -1..1; `channels` is 1 or 2.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    const std::vector<float>& samples() const { return samples_; }
    /// Sample frames (samples per channel).
    std::size_t frames() const { return samples_.size() / static_cast<std::size_t>(channels_); }
    /// Length in seconds.
    float length() const;

    using Ptr = std::shared_ptr<const AudioClip>;
    using Generator = std::function<Ptr()>;

    /// Registers a generator run the first time `name` is looked up (replaces an earlier one).
    static void registerGenerator(std::string name, Generator make);
    /// Adds a ready clip under its own name (replaces an earlier one).
    static void add(Ptr clip);
    /// The clip of that name, generated on first use; nullptr when there is none. A clip being
    /// made by prepare() is waited for.
    static Ptr find(std::string_view name);
    /// Starts generating the clip on a thread of its own, so a later find() finds it made
    /// (the launch asks for the menu music while the window opens). Does nothing for a clip
    /// already made or being made, a name with no generator, or in a build without threads.
    static void prepare(std::string_view name);
    /// Names of every registered clip and generator, sorted.
    static std::vector<std::string> names();

private:
    std::string name_;
    int sampleRate_;
    int channels_;
    std::vector<float> samples_;
};

using AudioClipPtr = AudioClip::Ptr;

namespace detail {
/// Clip fields are set from scene files and the harness by clip name.
template <>
struct FieldTraits<AudioClipPtr> {
    static constexpr FieldKind kind = FieldKind::String;
    static Value get(const AudioClipPtr& f) { return f ? Value(f->name()) : Value(); }
    static std::string set(AudioClipPtr& f, const Value& v) {
        if (v.isNull()) { f = nullptr; return {}; }
        if (!v.is<std::string>()) return "expected a clip name, got " + v.typeName();
        if (v.as<std::string>().empty()) { f = nullptr; return {}; }
        AudioClipPtr clip = AudioClip::find(v.as<std::string>());
        if (!clip) return "no audio clip named \"" + v.as<std::string>() + "\"";
        f = std::move(clip);
        return {};
    }
};
} // namespace detail

} // namespace rv
