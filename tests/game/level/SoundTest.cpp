// The ambient fade-in, the one-shots, the menu music's fade-out and the single live owner of each.
#include "LevelFixture.h"

#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "game/settings/MainMenuMusicFade.h"
#include "game/settings/SoundManager.h"
#include "game/settings/SoundManagerInterface.h"

namespace rv::game::test {
namespace {

// Runs the ambient sound and the menu music on silent generated clips and checks volumes, playback
// and which owner survives. The helpers build each owner on an inactive node, so its source and
// fade length are set before it wakes. Both owners are reached through a static instance, which
// the forwarder uses, so a test's outcome depends on who claimed it first. Fades are advanced in
// 0.1 s frames, and the volume checks made halfway allow for about one frame of error.
class SoundTest : public LevelTest {
protected:
    SoundTest() {
        engine.addSystem(std::make_unique<AudioSystem>(engine));
        // 8000 * 20 mono samples at 8000 Hz last 20 s, longer than any test here plays, so the
        // position never wraps during a fade. The blip's 800 samples last 0.1 s.
        loop = std::make_shared<AudioClip>("loop", 8000, 1, std::vector<float>(8000 * 20, 0.0f));
        blip = std::make_shared<AudioClip>("blip", 8000, 1, std::vector<float>(800, 0.0f));
    }
    AudioSource* source(const char* name, float vol) {
        SceneNode* n = scene.createNode(name);
        auto* s = n->addComponent<AudioSource>();
        // Leaves starting the source to its owner, so isPlaying() tells whether the owner did it.
        s->playOnAwake = false;
        s->loop = true;
        s->clip = loop;
        s->volume = vol;
        return s;
    }
    SoundManager* soundManager(float fade) {
        SceneNode* n = scene.createNode("SoundManager");
        n->setActive(false);
        auto* sm = n->addComponent<SoundManager>();
        sm->audioSource1 = source("Ambient", 1.0f);
        sm->pickupSound = blip;
        sm->buttonSound = blip;
        sm->FadeDuration = fade;
        n->setActive(true);
        return sm;
    }
    // Activation alone starts the music, at the volume given here; there is no fade-in.
    MainMenuMusicFade* music(float fade, float vol = 0.8f) {
        SceneNode* n = scene.createNode("Music");
        n->setActive(false);
        auto* m = n->addComponent<MainMenuMusicFade>();
        m->mainMenuMusicAudioSource = source("MusicSource", vol);
        m->FadeDuration = fade;
        n->setActive(true);
        return m;
    }
    AudioClipPtr loop, blip;
};

TEST_F(SoundTest, AmbientFadesInWithThePlaybackPositionThenHoldsHalfVolume) {
    SoundManager* sm = soundManager(2.0f);
    sm->playAmbientSound();
    AudioSource* src = sm->audioSource1.get();
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->volume, 0.0f);
    runSeconds(1.0f, 0.1f);
    // The volume rises to 0.5 in step with the position: 1 s into a 2 s fade gives 0.5 * 1 / 2 =
    // 0.25. At 2.5 s it must be exactly 0.5 and the routine finished.
    EXPECT_NEAR(src->volume, 0.25f, 0.03f);
    runSeconds(1.5f, 0.1f);
    EXPECT_EQ(src->volume, 0.5f);
    EXPECT_EQ(sm->runningRoutineCount(), 0u);
}

TEST_F(SoundTest, StoppingDuringTheFadeEndsItAtHalfVolumeAndZeroDurationKeepsTheVolume) {
    SoundManager* sm = soundManager(2.0f);
    sm->playAmbientSound();
    runSeconds(0.5f, 0.1f);
    sm->stopAmbientSound();
    // One frame is enough for the routine to notice the stop. It then sets the final 0.5 instead
    // of leaving the roughly 0.125 reached after 0.5 s.
    run(1, 0.1f);
    EXPECT_EQ(sm->audioSource1->volume, 0.5f);
    EXPECT_EQ(sm->runningRoutineCount(), 0u);

    sm->FadeDuration = 0;
    // A value that no fade would produce, so finding it unchanged shows that a zero duration skips
    // the fade.
    sm->audioSource1->volume = 0.9f;
    sm->playAmbientSound();
    run(3, 0.1f);
    EXPECT_TRUE(sm->audioSource1->isPlaying());
    EXPECT_EQ(sm->audioSource1->volume, 0.9f);
}

TEST_F(SoundTest, OneShotsPlayOverTheLoopThroughTheForwarder) {
    SoundManager* sm = soundManager(0);
    auto* forwarder = scene.createNode("Buttons")->addComponent<SoundManagerInterface>();
    sm->playAmbientSound();
    // No frame runs between the clicks and the checks, so both short sounds are still counted
    // while the loop plays on.
    forwarder->ButtonClickSound();
    forwarder->PickupSound();
    EXPECT_EQ(sm->audioSource1->oneShotCount(), 2u);
    EXPECT_TRUE(sm->audioSource1->isPlaying());
}

TEST_F(SoundTest, ASecondOwnerRemovesItselfAndTheFirstKeepsPlaying) {
    SoundManager* first = soundManager(0);
    SoundManager* second = soundManager(0);
    EXPECT_EQ(SoundManager::instance.get(), first);
    MainMenuMusicFade* m1 = music(2.0f);
    // Held as a Ref because the duplicate is destroyed during the next frame: the Ref then tests
    // false, where a raw pointer would dangle.
    Ref<MainMenuMusicFade> m2 = music(2.0f);
    run(1);
    EXPECT_FALSE(m2) << "the duplicate is gone at the end of the frame";
    EXPECT_EQ(MainMenuMusicFade::instance.get(), m1);
    EXPECT_TRUE(m1->mainMenuMusicAudioSource->isPlaying());
    EXPECT_TRUE(SoundManager::instance);
    (void)second;
}

TEST_F(SoundTest, MusicFadesOverGameTimeThenTheOwnerIsRemoved) {
    Ref<MainMenuMusicFade> m = music(2.0f, 0.8f);
    Ref<AudioSource> src = m->mainMenuMusicAudioSource;
    EXPECT_TRUE(src->isPlaying());
    EXPECT_FLOAT_EQ(m->volume, 0.8f);
    m->fadeMainMenuMusic();
    runSeconds(1.0f, 0.1f);
    // Halfway through the 2 s fade the volume is 0.8 * (1 - 1 / 2) = 0.4.
    EXPECT_NEAR(src->volume, 0.4f, 0.05f);
    engine.time.timeScale = 0;
    // Longer than the 1 s of fade still left, so the owner would be gone by now if the fade ran on
    // real time.
    runSeconds(3.0f, 0.1f);
    EXPECT_TRUE(m) << "the fade stands still while the game is frozen";
    engine.time.timeScale = 1;
    // Brings the fade to 1.0 + 1.2 = 2.2 s of game time, past its end. The owner is then removed
    // and the instance is empty again.
    runSeconds(1.2f, 0.1f);
    EXPECT_FALSE(m);
    EXPECT_FALSE(MainMenuMusicFade::instance);

    // Possible only because the first owner is gone; otherwise this one would remove itself as a
    // duplicate and prove nothing about the zero duration.
    Ref<MainMenuMusicFade> quick = music(0);
    quick->fadeMainMenuMusic();
    run(1);
    EXPECT_FALSE(quick) << "no duration: stopped and removed at once";
}

TEST_F(SoundTest, ForwardersWithoutOwnersOnlyLog) {
    auto* forwarder = scene.createNode("Buttons")->addComponent<SoundManagerInterface>();
    // The instances are static and could outlast another test. With one still set the forwarder
    // would play instead of logging, so the test stops here in that case.
    ASSERT_FALSE(SoundManager::instance);
    ASSERT_FALSE(MainMenuMusicFade::instance);
    Log::clear();
    forwarder->ButtonClickSound();
    forwarder->PickupSound();
    forwarder->fadeMainMenuMusic();
    EXPECT_EQ(Log::lines(), (std::vector<std::string>{
                                "SoundManagerInterface: no SoundManager for ButtonClickSound",
                                "SoundManagerInterface: no SoundManager for PickupSound",
                                "SoundManagerInterface: no MainMenuMusicFade for fadeMainMenuMusic",
                            }));
}

} // namespace
} // namespace rv::game::test
