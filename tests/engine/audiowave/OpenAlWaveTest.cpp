// What OpenAL really mixes: its wave-file driver records the output, and the master volume and
// pause must show in the samples. A program of its own, since OpenAL reads its driver choice
// once per process.
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipSynth.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace rv;
namespace fs = std::filesystem;

struct Wave {
    int rate = 0, channels = 0;
    std::vector<float> mono;  // channels averaged
};

// Reads a RIFF/WAVE file of 16-bit PCM or 32-bit float samples.
bool readWave(const fs::path& file, Wave& out) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4)) return false;
    int format = 0, bits = 0;
    std::size_t pos = 12;
    auto u32 = [&](std::size_t at) { std::uint32_t v; std::memcpy(&v, bytes.data() + at, 4); return v; };
    auto u16 = [&](std::size_t at) { std::uint16_t v; std::memcpy(&v, bytes.data() + at, 2); return v; };
    while (pos + 8 <= bytes.size()) {
        std::uint32_t size = u32(pos + 4);
        const char* id = bytes.data() + pos;
        std::size_t body = pos + 8;
        if (!std::memcmp(id, "fmt ", 4) && body + 16 <= bytes.size()) {
            format = u16(body);
            out.channels = u16(body + 2);
            out.rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
            if (format == 0xFFFE && body + 26 <= bytes.size()) format = u16(body + 24);  // extensible
        } else if (!std::memcmp(id, "data", 4)) {
            std::size_t end = std::min(bytes.size(), body + (size ? size : bytes.size()));
            int step = bits / 8 * out.channels;
            if (step <= 0) return false;
            for (std::size_t p = body; p + static_cast<std::size_t>(step) <= end; p += static_cast<std::size_t>(step)) {
                float sum = 0;
                for (int c = 0; c < out.channels; ++c) {
                    std::size_t at = p + static_cast<std::size_t>(c * bits / 8);
                    if (format == 3 && bits == 32) { float f; std::memcpy(&f, bytes.data() + at, 4); sum += f; }
                    else if (format == 1 && bits == 16) sum += static_cast<std::int16_t>(u16(at)) / 32768.0f;
                    else return false;
                }
                out.mono.push_back(sum / static_cast<float>(out.channels));
            }
            return true;
        }
        pos = body + size + (size & 1);
    }
    return false;
}

float rms(const Wave& w, double from, double to) {
    auto a = static_cast<std::size_t>(from * w.rate), b = std::min(w.mono.size(), static_cast<std::size_t>(to * w.rate));
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += w.mono[i] * w.mono[i];
    return b > a ? static_cast<float>(std::sqrt(sum / static_cast<double>(b - a))) : 0.0f;
}

TEST(OpenAlWave, MasterVolumeAndPauseReachTheMixedOutput) {
    fs::path dir = fs::temp_directory_path() / ("rv_wave_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path wav = dir / "out.wav", conf = dir / "alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << wav.string() << "\n";
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "wave", 1);

    {
        auto al = OpenAlBackend::create();
        if (!al) GTEST_SKIP() << "OpenAL's wave driver is not available";
        Engine engine;
        engine.addSystem(std::make_unique<AudioSystem>(engine, std::move(al)));
        Scene& scene = engine.scenes().createScene("Wave");
        auto* s = scene.createNode("Tone")->addComponent<AudioSource>();
        s->clip = ClipSynth(2.0f).tone(0, 2.0f, 440, 440, 0.5f, ClipSynth::Wave::Sine, 0, 0).build("waveTone");
        s->loop = true;
        s->play();
        // Four phases of 0.5 s real time: full, master 0, master 1 again, master pause. The
        // driver mixes on its own thread and catches up after a stall, so a change can land late
        // in the file on a busy machine: each phase is measured in its middle, away from the edges.
        auto run = [&](double seconds) {
            auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            while (std::chrono::steady_clock::now() < until) {
                engine.frame(0.01f);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        };
        run(0.5);
        AudioSystem::setMasterVolume(0);
        run(0.5);
        AudioSystem::setMasterVolume(1);
        run(0.5);
        AudioSystem::setMasterPause(true);
        run(0.5);
    }  // closing the device finishes the file

    Wave w;
    ASSERT_TRUE(readWave(wav, w)) << wav;
    ASSERT_GT(w.rate, 0);
    const float full = rms(w, 0.15, 0.35), muted = rms(w, 0.70, 0.85), again = rms(w, 1.20, 1.35),
                paused = rms(w, 1.70, 1.85);
    EXPECT_GT(full, 0.05f);
    EXPECT_LT(muted, full * 0.01f);
    EXPECT_GT(again, full * 0.8f);
    EXPECT_LT(paused, full * 0.01f);
    fs::remove_all(dir);
}

} // namespace
