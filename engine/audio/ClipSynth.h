#pragma once
// Small synthesiser for the game's own sounds: tones, noise and simple envelopes written into
// a mono buffer, then wrapped into a clip. Deterministic: the same calls give the same samples.
#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rv {

class ClipSynth {
public:
    enum class Wave { Sine, Square, Triangle, Saw };

    /// A silent mono buffer of `seconds` at `sampleRate`.
    ClipSynth(float seconds, int sampleRate = 22050);

    /// Adds a tone from `start` for `duration` seconds, gliding from `freqFrom` to `freqTo` Hz,
    /// with a linear attack and an exponential-looking release (seconds each).
    ClipSynth& tone(float start, float duration, float freqFrom, float freqTo, float amplitude,
                    Wave wave = Wave::Sine, float attack = 0.005f, float release = 0.05f);
    /// Adds white noise low-passed by a one-pole filter (`smoothing` 0: raw, towards 1: darker).
    ClipSynth& noise(float start, float duration, float amplitude, float smoothing, float attack = 0.005f,
                     float release = 0.05f, std::uint32_t seed = 1);
    /// Multiplies everything by a slow sine (tremolo) of `rate` Hz and `depth` 0..1.
    ClipSynth& tremolo(float rate, float depth);
    /// Cross-fades the last `seconds` into the start so the buffer loops without a click.
    ClipSynth& makeLoopable(float seconds);
    /// Scales so the loudest sample is `peak` (no-op on silence).
    ClipSynth& normalise(float peak);
    /// Plays the buffer `times` times in a row (a phrase spelt out once, repeated sample for sample).
    ClipSynth& repeat(int times);

    const std::vector<float>& samples() const { return samples_; }
    int sampleRate() const { return sampleRate_; }
    AudioClipPtr build(std::string name) const;

private:
    std::size_t index(float seconds) const;
    float envelope(float t, float duration, float attack, float release) const;

    int sampleRate_;
    std::vector<float> samples_;
};

} // namespace rv
