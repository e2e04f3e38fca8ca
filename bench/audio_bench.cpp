// Per-frame cost of the mixer: sounding sources advanced and handed to the null output, against
// a frame with the mixer and no sources; and synthesising the game's clips.
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipSynth.h"
#include "engine/core/Engine.h"
#include "game/settings/GameSounds.h"

#include <benchmark/benchmark.h>

namespace {

using namespace rv;

// Baseline: a frame with the mixer installed and nothing sounding.
void BM_FrameSilentMixer(benchmark::State& state) {
    Engine engine;
    engine.addSystem(std::make_unique<AudioSystem>(engine));
    engine.scenes().createScene("Bench");
    for (auto _ : state) engine.frame(1.0f / 60);
}
BENCHMARK(BM_FrameSilentMixer);

// N looping sources, each with a one-shot started every 30 frames.
void BM_FrameSoundingSources(benchmark::State& state) {
    Engine engine;
    engine.addSystem(std::make_unique<AudioSystem>(engine));
    Scene& scene = engine.scenes().createScene("Bench");
    auto loop = ClipSynth(2.0f, 8000).tone(0, 2, 110, 110, 0.5f).build("benchLoop");
    auto shot = ClipSynth(0.1f, 8000).tone(0, 0.1f, 880, 880, 0.5f).build("benchShot");
    std::vector<AudioSource*> sources;
    for (int i = 0; i < state.range(0); ++i) {
        auto* s = scene.createNode("S")->addComponent<AudioSource>();
        s->clip = loop;
        s->loop = true;
        s->spatialBlend = 1;
        s->play();
        sources.push_back(s);
    }
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 30 == 0)
            for (auto* s : sources) s->playOneShot(shot);
        engine.frame(1.0f / 60);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameSoundingSources)->Arg(10)->Arg(100);

// The game's clips as made on first use (the menu music is the longest: 32 s at 22,050 Hz).
void BM_SynthesiseGameClip(benchmark::State& state) {
    const char* names[] = {game::sounds::Click, game::sounds::Ambient, game::sounds::MenuMusic};
    const char* name = names[state.range(0)];
    for (auto _ : state) {
        game::sounds::registerGameSounds();  // forgets the made clips
        benchmark::DoNotOptimize(AudioClip::find(name));
    }
    state.SetLabel(name);
}
BENCHMARK(BM_SynthesiseGameClip)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
