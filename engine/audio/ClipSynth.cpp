/*
 * Synthesises mono clips in a float buffer whose length is fixed at construction. tone() and
 * noise() add into it, so layers overlap and may pass 1 in between; tremolo(), makeLoopable(),
 * normalise() and repeat() then rework the whole buffer, which makes their order matter. build()
 * copies the result into a clip, so the synth can be used further.
 */
#include "engine/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rv {

ClipSynth::ClipSynth(float seconds, int sampleRate) : sampleRate_(std::max(1000, sampleRate)) {
    samples_.assign(static_cast<std::size_t>(std::max(0.0f, seconds) * static_cast<float>(sampleRate_)), 0.0f);
}

// Capped at the buffer's end, so layers running past it are cut off instead of writing outside.
std::size_t ClipSynth::index(float seconds) const {
    auto i = static_cast<std::size_t>(std::max(0.0f, seconds) * static_cast<float>(sampleRate_));
    return std::min(i, samples_.size());
}

// Linear attack times squared release: with a 0.2 s release and 0.1 s left, r is 0.5 and the gain
// 0.25.
float ClipSynth::envelope(float t, float duration, float attack, float release) const {
    float a = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
    float left = duration - t;
    float r = release > 0 ? std::clamp(left / release, 0.0f, 1.0f) : 1.0f;
    return a * r * r;  // squared release sounds like a natural decay
}

ClipSynth& ClipSynth::tone(float start, float duration, float freqFrom, float freqTo, float amplitude, Wave wave,
                           float attack, float release) {
    std::size_t from = index(start), to = index(start + duration);
    const float rate = static_cast<float>(sampleRate_);
    double phase = 0;
    for (std::size_t i = from; i < to; ++i) {
        float t = static_cast<float>(i - from) / rate;
        float freq = freqFrom + (freqTo - freqFrom) * (duration > 0 ? t / duration : 0.0f);
        // Phase is summed in cycles per sample, so a sweep stays continuous as the frequency
        // changes. From 440 to 880 Hz the midpoint runs at 660. Wrapping to 0..1 keeps precision
        // over long tones.
        phase += freq / rate;
        phase -= std::floor(phase);
        float p = static_cast<float>(phase);
        float v = 0;
        switch (wave) {
        case Wave::Sine: v = std::sin(2.0f * std::numbers::pi_v<float> * p); break;
        case Wave::Square: v = p < 0.5f ? 1.0f : -1.0f; break;
        case Wave::Triangle: v = 4.0f * std::abs(p - 0.5f) - 1.0f; break;
        case Wave::Saw: v = 2.0f * p - 1.0f; break;
        }
        samples_[i] += amplitude * envelope(t, duration, attack, release) * v;
    }
    return *this;
}

ClipSynth& ClipSynth::noise(float start, float duration, float amplitude, float smoothing, float attack,
                            float release, std::uint32_t seed) {
    std::size_t from = index(start), to = index(start + duration);
    const float rate = static_cast<float>(sampleRate_);
    // Xorshift never leaves zero, so seed 0 becomes 1; equal seeds give equal noise.
    std::uint32_t state = seed ? seed : 1;
    float filtered = 0;
    // At 1 the low-pass below would take in no new noise and stay silent.
    smoothing = std::clamp(smoothing, 0.0f, 0.999f);
    for (std::size_t i = from; i < to; ++i) {
        state ^= state << 13;  // xorshift: cheap and identical on every platform
        state ^= state >> 17;
        state ^= state << 5;
        float white = static_cast<float>(state) / 4294967295.0f * 2.0f - 1.0f;
        filtered = filtered * smoothing + white * (1.0f - smoothing);
        float t = static_cast<float>(i - from) / rate;
        samples_[i] += amplitude * envelope(t, duration, attack, release) * filtered;
    }
    return *this;
}

ClipSynth& ClipSynth::tremolo(float rate, float depth) {
    const float sr = static_cast<float>(sampleRate_);
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        float t = static_cast<float>(i) / sr;
        // The gain swings between 1 and 1 - depth: depth 0.4 moves it from 1.0 down to 0.6,
        // starting at 0.8.
        float m = 1.0f - depth * 0.5f * (1.0f + std::sin(2.0f * std::numbers::pi_v<float> * rate * t));
        samples_[i] *= m;
    }
    return *this;
}

// Fades the tail into the head, then cuts the tail off. With 1000 samples and n = 100, sample 0
// becomes old sample 900 while the clip now ends on old 899, so the wrap is continuous. Limiting n
// to half the buffer keeps the two ranges apart.
ClipSynth& ClipSynth::makeLoopable(float seconds) {
    std::size_t n = std::min(index(seconds), samples_.size() / 2);
    if (n == 0) return *this;
    std::size_t tail = samples_.size() - n;
    for (std::size_t i = 0; i < n; ++i) {
        float w = static_cast<float>(i) / static_cast<float>(n);
        samples_[i] = samples_[i] * w + samples_[tail + i] * (1.0f - w);
    }
    samples_.resize(tail);
    return *this;
}

ClipSynth& ClipSynth::normalise(float peak) {
    float m = 0;
    for (float s : samples_) m = std::max(m, std::abs(s));
    // A silent buffer stays as it is, avoiding a division by zero.
    if (m > 0)
        for (float& s : samples_) s *= peak / m;
    return *this;
}

ClipSynth& ClipSynth::repeat(int times) {
    const std::size_t n = samples_.size();
    if (times <= 1 || n == 0) {
        if (times <= 0) samples_.clear();
        return *this;
    }
    // Resized before iterators are taken, since growing may move the buffer.
    samples_.resize(n * static_cast<std::size_t>(times));
    for (int k = 1; k < times; ++k) std::copy_n(samples_.begin(), n, samples_.begin() + static_cast<std::ptrdiff_t>(n * k));
    return *this;
}

AudioClipPtr ClipSynth::build(std::string name) const {
    std::vector<float> out = samples_;
    // Overlapping layers can exceed the -1..1 range a clip expects; without normalise() the peaks
    // are flattened here.
    for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
    return std::make_shared<AudioClip>(std::move(name), sampleRate_, 1, std::move(out));
}

} // namespace rv
