#include "game/settings/GameSounds.h"

#include "engine/audio/ClipSynth.h"

#include <array>

namespace rv::game::sounds {

namespace {
using Wave = ClipSynth::Wave;

AudioClipPtr makeClick() {
    ClipSynth s(0.06f);
    s.tone(0, 0.05f, 1800, 900, 0.5f, Wave::Triangle, 0.001f, 0.04f);
    s.noise(0, 0.02f, 0.25f, 0.3f, 0.001f, 0.015f, 7);
    return s.normalise(0.7f).build(Click);
}

AudioClipPtr makePickup() {
    ClipSynth s(0.42f);
    const std::array<float, 4> notes{659.3f, 830.6f, 987.8f, 1318.5f};  // E5 G#5 B5 E6
    for (std::size_t i = 0; i < notes.size(); ++i)
        s.tone(0.07f * static_cast<float>(i), 0.16f, notes[i], notes[i], 0.4f, Wave::Triangle, 0.004f, 0.12f);
    return s.normalise(0.8f).build(Pickup);
}

AudioClipPtr makeAmbient() {
    // Wind with slow gusts and a few distant birds; eight seconds that loop seamlessly.
    ClipSynth s(9.0f);
    s.noise(0, 9.0f, 0.6f, 0.985f, 0.5f, 0.5f, 11);
    s.tremolo(0.23f, 0.5f);
    const std::array<float, 5> chirps{0.8f, 2.9f, 3.15f, 5.6f, 7.2f};
    for (float t : chirps) {
        s.tone(t, 0.09f, 3200, 4100, 0.06f, Wave::Sine, 0.01f, 0.05f);
        s.tone(t + 0.12f, 0.07f, 3500, 2900, 0.05f, Wave::Sine, 0.01f, 0.04f);
    }
    s.makeLoopable(1.0f);
    return s.normalise(0.6f).build(Ambient);
}

AudioClipPtr makeEngineHum() {
    // A whole number of cycles of every partial in one second, so the loop has no seam.
    ClipSynth s(1.0f);
    s.tone(0, 1.0f, 55, 55, 0.5f, Wave::Saw, 0, 0);
    s.tone(0, 1.0f, 110, 110, 0.25f, Wave::Square, 0, 0);
    s.tone(0, 1.0f, 165, 165, 0.12f, Wave::Sine, 0, 0);
    s.noise(0, 1.0f, 0.08f, 0.9f, 0, 0, 3);
    s.tremolo(25, 0.2f);
    return s.normalise(0.6f).build(EngineHum);
}

AudioClipPtr makeBrakeSqueal() {
    ClipSynth s(0.7f);
    s.tone(0, 0.7f, 2900, 2600, 0.35f, Wave::Triangle, 0.03f, 0.25f);
    s.tone(0, 0.7f, 4350, 3900, 0.12f, Wave::Sine, 0.03f, 0.25f);
    s.noise(0, 0.7f, 0.15f, 0.2f, 0.02f, 0.3f, 5);
    return s.normalise(0.6f).build(BrakeSqueal);
}

AudioClipPtr makeReverseBeep() {
    ClipSynth s(0.3f);
    s.tone(0, 0.22f, 1400, 1400, 0.5f, Wave::Square, 0.005f, 0.03f);
    return s.normalise(0.45f).build(ReverseBeep);
}

AudioClipPtr makeTyreScreech() {
    ClipSynth s(0.6f);
    s.noise(0, 0.6f, 0.5f, 0.55f, 0.04f, 0.2f, 9);
    s.tone(0, 0.6f, 1150, 1050, 0.18f, Wave::Saw, 0.04f, 0.2f);
    s.tremolo(31, 0.35f);
    return s.normalise(0.55f).build(TyreScreech);
}

AudioClipPtr makeImpactLight() {
    ClipSynth s(0.25f);
    s.noise(0, 0.2f, 0.6f, 0.7f, 0.001f, 0.15f, 13);
    s.tone(0, 0.15f, 180, 90, 0.5f, Wave::Sine, 0.001f, 0.12f);
    return s.normalise(0.7f).build(ImpactLight);
}

AudioClipPtr makeImpactHeavy() {
    ClipSynth s(0.8f);
    s.noise(0, 0.7f, 0.9f, 0.8f, 0.001f, 0.55f, 17);
    s.tone(0, 0.5f, 110, 45, 0.7f, Wave::Sine, 0.001f, 0.4f);
    s.noise(0.05f, 0.4f, 0.35f, 0.1f, 0.001f, 0.3f, 19);  // glass and metal
    return s.normalise(0.9f).build(ImpactHeavy);
}

AudioClipPtr makeHorn() {
    // Two reeds a minor third apart, as lorry horns are tuned.
    ClipSynth s(0.7f);
    s.tone(0, 0.65f, 311, 311, 0.45f, Wave::Saw, 0.02f, 0.08f);
    s.tone(0, 0.65f, 370, 370, 0.4f, Wave::Saw, 0.02f, 0.08f);
    return s.normalise(0.7f).build(Horn);
}

AudioClipPtr makeTurnChime() {
    // Two soft bell notes a fourth apart, short enough to sit over the engine and the traffic.
    ClipSynth s(0.5f);
    s.tone(0, 0.3f, 880, 880, 0.45f, Wave::Sine, 0.004f, 0.25f);
    s.tone(0, 0.3f, 1760, 1760, 0.1f, Wave::Sine, 0.004f, 0.15f);
    s.tone(0.14f, 0.34f, 1174.7f, 1174.7f, 0.45f, Wave::Sine, 0.004f, 0.28f);
    return s.normalise(0.6f).build(TurnChime);
}

AudioClipPtr makeCargoCreak() {
    // Wood rubbing on steel: a low rasp that rises and wavers, over a dull groan.
    ClipSynth s(0.75f);
    s.tone(0, 0.7f, 95, 140, 0.45f, Wave::Saw, 0.05f, 0.25f);
    s.tone(0.05f, 0.6f, 190, 260, 0.2f, Wave::Square, 0.05f, 0.2f);
    s.noise(0, 0.7f, 0.25f, 0.92f, 0.05f, 0.25f, 23);
    s.tremolo(17, 0.6f);
    return s.normalise(0.6f).build(CargoCreak);
}

AudioClipPtr makeMenuMusic() {
    // Sixteen bars of I-V-vi-IV in C at 120 beats a minute: bass, pad and an arpeggio. Each
    // tone starts and ends inside its bar, so the progression's four bars come out the same
    // samples every time: they are made once and repeated (a quarter of the work at launch).
    constexpr float beat = 0.5f;
    constexpr float bar = 4 * beat;
    const std::array<std::array<float, 3>, 4> chords{{
        {261.6f, 329.6f, 392.0f},  // C
        {196.0f, 246.9f, 293.7f},  // G
        {220.0f, 261.6f, 329.6f},  // Am
        {174.6f, 220.0f, 261.6f},  // F
    }};
    ClipSynth s(4 * bar);
    for (int b = 0; b < 4; ++b) {
        const auto& c = chords[static_cast<std::size_t>(b % 4)];
        float t0 = static_cast<float>(b) * bar;
        s.tone(t0, bar, c[0] / 2, c[0] / 2, 0.35f, Wave::Triangle, 0.01f, 0.3f);
        for (float f : c) s.tone(t0, bar, f, f, 0.08f, Wave::Sine, 0.2f, 0.4f);
        for (int i = 0; i < 8; ++i) {
            float f = c[static_cast<std::size_t>(i % 3)] * (i >= 4 ? 2.0f : 1.0f);
            s.tone(t0 + static_cast<float>(i) * beat / 2, beat / 2, f, f, 0.12f, Wave::Square, 0.003f, 0.2f);
        }
    }
    return s.normalise(0.6f).repeat(4).build(MenuMusic);
}
} // namespace

void registerGameSounds() {
    AudioClip::registerGenerator(Click, makeClick);
    AudioClip::registerGenerator(Pickup, makePickup);
    AudioClip::registerGenerator(Ambient, makeAmbient);
    AudioClip::registerGenerator(EngineHum, makeEngineHum);
    AudioClip::registerGenerator(MenuMusic, makeMenuMusic);
    AudioClip::registerGenerator(BrakeSqueal, makeBrakeSqueal);
    AudioClip::registerGenerator(ReverseBeep, makeReverseBeep);
    AudioClip::registerGenerator(TyreScreech, makeTyreScreech);
    AudioClip::registerGenerator(ImpactLight, makeImpactLight);
    AudioClip::registerGenerator(ImpactHeavy, makeImpactHeavy);
    AudioClip::registerGenerator(Horn, makeHorn);
    AudioClip::registerGenerator(TurnChime, makeTurnChime);
    AudioClip::registerGenerator(CargoCreak, makeCargoCreak);
}

[[maybe_unused]] static const bool gameSoundsRegistered = (registerGameSounds(), true);

} // namespace rv::game::sounds
