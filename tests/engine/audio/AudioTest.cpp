// Mixer state, playback time and what reaches the output.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipSynth.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace rv;

// Plays short synthesized tones and checks them from two sides: what a source reports about itself
// and what a null backend recorded as output. The fixture puts that backend into a fresh engine,
// and changes made on a source or on the master controls reach it as engine.frame is stepped, so
// voices and listener are read after a frame. The clip tests go around the output and drive
// AudioClip's registry of names and generators, partly from other threads. The last test takes the
// same path through OpenAL where a device opens.
AudioClipPtr clipOf(const char* name, float seconds) { return ClipSynth(seconds, 8000).tone(0, seconds, 440, 440, 0.5f).build(name); }

// Members are initialised in the order they are declared: the engine before the scene that is
// created in it, and null before the constructor body gives it the real address. The engine's
// audio system owns the backend; null only borrows it.
class AudioTest : public ::testing::Test {
protected:
    AudioTest() {
        auto out = std::make_unique<NullAudioBackend>();
        // Taken before the move below empties out. Moving a unique_ptr leaves the object where it
        // is, so the address stays right.
        null = out.get();
        engine.addSystem(std::make_unique<AudioSystem>(engine, std::move(out)));
    }
    AudioSource* source(AudioClipPtr clip, bool loop = false) {
        auto* s = scene.createNode("S")->addComponent<AudioSource>();
        // On an active node addComponent runs awake and onEnable before it returns, so the
        // settings here come after those hooks. The tests start playback themselves with play().
        s->playOnAwake = false;
        s->clip = std::move(clip);
        s->loop = loop;
        return s;
    }
    Engine engine;
    Scene& scene = engine.scenes().createScene("Test");
    NullAudioBackend* null = nullptr;
};

TEST_F(AudioTest, PlaybackTimeFollowsRealFramesAndEndsOrLoops) {
    auto* once = source(clipOf("once", 1.0f));
    auto* looped = source(clipOf("loop", 1.0f), true);
    once->play();
    looped->play();
    engine.time.timeScale = 0;  // game time stopped: sounds go on in real time
    for (int i = 0; i < 30; ++i) engine.frame(0.025f);
    // 30 frames of 0.025 s make 0.75 s, still inside the 1 s clip.
    EXPECT_NEAR(once->time(), 0.75f, 1e-3);
    EXPECT_TRUE(once->isPlaying());
    // 15 more frames make 1.125 s in all: past the end for once, whose time falls back to 0, and
    // 0.125 s into the second round for looped.
    for (int i = 0; i < 15; ++i) engine.frame(0.025f);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_FLOAT_EQ(once->time(), 0);
    EXPECT_TRUE(looped->isPlaying());
    EXPECT_NEAR(looped->time(), 0.125f, 1e-3);
    EXPECT_EQ(null->playingCount(), 1) << "the finished source gave its voice back";
}

TEST_F(AudioTest, MasterPauseHoldsTimeAndPausesTheOutput) {
    auto* s = source(clipOf("m", 2.0f));
    s->play();
    engine.frame(0.1f);
    engine.frame(0.1f);
    AudioSystem::setMasterPause(true);
    engine.frame(0.1f);
    engine.frame(0.1f);
    // Only the two frames before the pause count, 2 x 0.1 s; the two after it add nothing.
    EXPECT_NEAR(s->time(), 0.2f, 1e-4);
    EXPECT_TRUE(s->isPlaying()) << "held by the master pause, still counts as playing";
    // An ASSERT, because the lines below dereference begin() and need the one voice to exist.
    ASSERT_EQ(null->voices().size(), 1u);
    EXPECT_EQ(null->voices().begin()->second.state, NullAudioBackend::State::Paused);
    AudioSystem::setMasterPause(false);
    engine.frame(0.1f);
    EXPECT_EQ(null->voices().begin()->second.state, NullAudioBackend::State::Playing);
    EXPECT_EQ(null->voices().begin()->second.starts, 1) << "resumed, not restarted";
}

TEST_F(AudioTest, MasterVolumeIsClampedAndReachesTheListener) {
    // Values outside 0 to 1 are pulled to the nearer end: -1 reads back as 0 and 7 as 1. The last
    // row leaves the volume at 0, which is what must still be read after the NaN call.
    struct Row { float set; float read; } rows[] = {{0.5f, 0.5f}, {-1, 0}, {7, 1}, {0, 0}};
    for (auto r : rows) {
        AudioSystem::setMasterVolume(r.set);
        EXPECT_FLOAT_EQ(AudioSystem::masterVolume(), r.read) << r.set;
    }
    AudioSystem::setMasterVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(AudioSystem::masterVolume(), 0) << "NaN is ignored";
    AudioSystem::setMasterVolume(0.25f);
    engine.frame(0.02f);
    EXPECT_FLOAT_EQ(null->listener().gain, 0.25f);
}

TEST_F(AudioTest, OneShotsLayerOverTheClipAndStopCutsThem) {
    auto* s = source(clipOf("bed", 5.0f), true);
    s->play();
    s->playOneShot(clipOf("click", 0.1f));
    s->playOneShot(clipOf("click2", 0.3f), 0.5f);
    engine.frame(0.02f);
    EXPECT_EQ(null->playingCount(), 3);
    // With the frame above this makes 11 x 0.02 = 0.22 s. The 0.1 s click is over and the 0.3 s
    // click2 still sounds, which leaves one one-shot and, with the looped bed, two voices.
    for (int i = 0; i < 10; ++i) engine.frame(0.02f);
    EXPECT_EQ(s->oneShotCount(), 1u);
    EXPECT_EQ(null->voices().size(), 2u);
    s->stop();
    // The source is silent at once, but its voices are looked for only after a frame has carried
    // the stop to the backend.
    engine.frame(0.02f);
    EXPECT_TRUE(null->voices().empty());
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, DisablingStopsAndPlayOnAwakeRestarts) {
    auto* s = source(clipOf("a", 3.0f));
    s->playOnAwake = true;
    // The component was awake before playOnAwake was set, so it takes this off and on to start the
    // clip: enabling again counts, not only the first awake.
    s->node().setActive(false);
    s->node().setActive(true);
    EXPECT_TRUE(s->isPlaying());
    engine.frame(0.5f);
    engine.frame(0.5f);
    s->node().setActive(false);
    EXPECT_FALSE(s->isPlaying());
    engine.frame(0.02f);
    EXPECT_TRUE(null->voices().empty());
}

TEST_F(AudioTest, DestroyedSourceGivesVoicesBack) {
    auto* s = source(clipOf("d", 3.0f));
    s->play();
    s->playOneShot(clipOf("d2", 3.0f));
    engine.frame(0.02f);
    EXPECT_EQ(null->voices().size(), 2u);
    engine.destroy(&s->node());
    // destroy() takes effect at the end of a frame, so the first frame may still hold the voices;
    // after the second they must be gone.
    engine.frame(0.02f);
    engine.frame(0.02f);
    EXPECT_TRUE(null->voices().empty());
}

TEST_F(AudioTest, ClipFieldsResolveByNameInSceneFiles) {
    AudioClip::add(clipOf("hum", 1.0f));
    int generated = 0;
    AudioClip::registerGenerator("lazy", [&] { ++generated; return clipOf("lazy", 0.5f); });
    std::string error;
    // The scene text carries only the clip's name. Turning it into a clip runs the generator
    // registered above, once.
    auto parsed = SceneFile::parseText(R"({"nodes":[{"name":"A","components":[
        {"type":"AudioSource","clip":"lazy","loop":true,"volume":0.5,"playOnAwake":false}]}]})", "t.json", &error);
    ASSERT_TRUE(parsed) << error;
    Scene& s2 = engine.scenes().createScene("Files");
    ASSERT_TRUE(SceneFile::build(parsed, s2, &error)) << error;
    activateScene(s2);
    auto* src = s2.find("/A")->getComponent<AudioSource>();
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->clipName(), "lazy");
    EXPECT_EQ(generated, 1);
    EXPECT_EQ(AudioClip::find("lazy"), src->clip) << "generated once, then shared";
    EXPECT_EQ(generated, 1);

    auto bad = SceneFile::parseText(R"({"nodes":[{"name":"B","components":[{"type":"AudioSource","clip":"nope"}]}]})",
                                    "bad.json", &error);
    Scene& s3 = engine.scenes().createScene("Bad");
    // An unknown clip may be refused by the parser or by the build; either will do, as long as the
    // error names it.
    EXPECT_FALSE(bad && SceneFile::build(bad, s3, &error));
    EXPECT_NE(error.find("nope"), std::string::npos) << error;
}

TEST(AudioClipPrepare, MadeOnceOnAnotherThreadAndWaitedForByFind) {
    // The generator is held until the caller lets it go, so find() must wait for the clip
    // being made (not start a second one, not return nothing).
    std::atomic<int> made{0};
    std::atomic<bool> release{false};
    // A plain variable: the generator writes it before its clip is handed over, and the test reads
    // it only after find() has returned that clip.
    std::thread::id madeOn;
    AudioClip::registerGenerator("prepared", [&] {
        madeOn = std::this_thread::get_id();
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++made;
        return clipOf("prepared", 0.25f);
    });
    // Has to return while the generator is still held. The thread that lets it go starts further
    // down, so a prepare() that waited would hang the test.
    AudioClip::prepare("prepared");
    AudioClip::prepare("prepared");  // already being made
    AudioClip::prepare("no such clip");
    std::thread letGo([&] {
        // The delay gives find() time to arrive while the clip is still being made.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    AudioClipPtr clip = AudioClip::find("prepared");
    // Joined before the first ASSERT, which may return from the test: destroying a std::thread
    // that is still joinable ends the program.
    letGo.join();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_NE(madeOn, std::this_thread::get_id());
    EXPECT_EQ(AudioClip::find("prepared"), clip) << "kept like a clip made on first use";
    AudioClip::prepare("prepared");  // made already: nothing to do
    EXPECT_EQ(made, 1);
    EXPECT_EQ(AudioClip::find("no such clip"), nullptr);

    // A generator registered again while the old one is still making drops what it makes.
    release = false;
    AudioClip::registerGenerator("replaced", [&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return clipOf("old", 0.25f);
    });
    AudioClip::prepare("replaced");
    // Must be running before the second registration, which blocks until the old generator is
    // done; nothing else would set release.
    std::thread letGoAgain([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    AudioClip::registerGenerator("replaced", [] { return clipOf("new", 0.25f); });  // waits for the old one
    letGoAgain.join();
    ASSERT_NE(AudioClip::find("replaced"), nullptr);
    EXPECT_EQ(AudioClip::find("replaced")->name(), "new");
}

TEST(AudioFallback, WithoutASystemMasterStateStillHolds) {
    Engine engine;
    // The fallback state is static and outlives a test, so it is reset here and again at the end,
    // where the volume reads 1.
    AudioSystem::resetFallback();
    AudioSystem::setMasterVolume(0.3f);
    AudioSystem::setMasterPause(true);
    EXPECT_FLOAT_EQ(AudioSystem::masterVolume(), 0.3f);
    EXPECT_TRUE(AudioSystem::masterPause());
    AudioSystem::resetFallback();
    EXPECT_FLOAT_EQ(AudioSystem::masterVolume(), 1);
}

TEST(OpenAl, NullDriverPlaysThroughTheRealBackend) {
    // Tests run with ALSOFT_DRIVERS=null: OpenAL opens a device that mixes into nothing.
    auto al = OpenAlBackend::create();
    if (!al) GTEST_SKIP() << "no OpenAL device here";
    Engine engine;
    engine.addSystem(std::make_unique<AudioSystem>(engine, std::move(al)));
    Scene& scene = engine.scenes().createScene("AL");
    auto* s = scene.createNode("S")->addComponent<AudioSource>();
    s->clip = clipOf("al", 0.2f);
    s->play();
    s->playOneShot(clipOf("al2", 0.1f));
    // 20 x 0.02 = 0.4 s, twice the length of the clip and four times that of the one-shot, so both
    // have ended.
    for (int i = 0; i < 20; ++i) engine.frame(0.02f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(engine.system<AudioSystem>()->soundingSources().size(), 0u);
    EXPECT_STREQ(engine.system<AudioSystem>()->backendName(), "openal");
}

} // namespace
