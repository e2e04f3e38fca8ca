// The countdown: its format, its 21-frame refresh, the time-out and the extra time.
#include "LevelFixture.h"

#include "game/level/Timer.h"
#include "game/platform/PrefKeys.h"

namespace rv::game::test {
namespace {

// Checks the countdown from its text format to the time-out. The format is tested directly; the
// other tests store a limit, switch on a wired timer and advance frames. The label and the
// time-out are both dealt with on every 21st frame, so the tests count frames as well as seconds.
// Game time drives the clock, which therefore stops at a time scale of zero.
TEST(TimerFormat, MinutesAndSecondsOfTheRoundedSpan) {
    // The span is rounded finely before it is cut to whole seconds: 59.9996 becomes a full minute,
    // while 9.99 stays at 9. Hours are dropped, so 3600 reads "00:00", and a negative span reads
    // as zero.
    const std::pair<float, const char*> rows[] = {
        {75.4f, "01:15"}, {9.99f, "00:09"}, {0.0f, "00:00"}, {59.9996f, "01:00"},
        {1000.0f, "16:40"}, {3599.9f, "59:59"}, {3600.0f, "00:00"}, {-3.0f, "00:00"},
    };
    for (auto [seconds, text] : rows) EXPECT_EQ(Timer::format(seconds), text) << seconds;
}

class TimerTest : public LevelTest {
protected:
    Timer* start(int limit) {
        // Stored before the node is switched on, since the label already shows the limit when this
        // helper returns.
        prefs().setInt(keys::Timer, limit);
        rig = MenuRig::build(scene);
        SceneNode* n = scene.createNode("Timer");
        n->setActive(false);
        auto* t = n->addComponent<Timer>();
        t->text = scene.createNode("Label")->addComponent<UiText>();
        n->setActive(true);
        return t;
    }
    MenuRig rig;
};

// Frame 21 leaves 75 - 2.1 = 72.9, shown as "01:12", and frame 42 leaves 70.8, shown as "01:10".
TEST_F(TimerTest, LabelRefreshesOnlyEvery21stFrame) {
    Timer* t = start(75);
    EXPECT_EQ(t->text->text, "01:15");
    EXPECT_EQ(t->timerFormatted, "01:15");
    const float dt = 0.1f;  // 2.1 s between refreshes
    run(20, dt);
    EXPECT_EQ(t->text->text, "01:15") << "the clock ran 2 s but the label waits for frame 21";
    run(1, dt);
    EXPECT_EQ(t->text->text, "01:12");
    EXPECT_EQ(t->showCounter, 0);
    run(20, dt);
    EXPECT_EQ(t->text->text, "01:12");
    run(1, dt);
    EXPECT_EQ(t->text->text, "01:10");
}

TEST_F(TimerTest, TimeOutIsReportedOnceThenAgainAfterExtraTime) {
    Timer* t = start(0);  // no hand-off keys: time-out on the 21st frame
    run(20);
    EXPECT_FALSE(rig.menuShown());
    run(1);
    EXPECT_TRUE(rig.menuShown());
    EXPECT_EQ(rig.headline(), "OOPS, GAME OVER!");
    EXPECT_EQ(events->take(), std::vector<std::string>{"Timeout"});
    // Thirty frames include another refresh, so a repeated report would appear here.
    run(30);
    EXPECT_TRUE(events->take().empty());
    EXPECT_EQ(t->text->text, "00:00");

    engine.time.timeScale = 1;
    t->addMoreTime();
    EXPECT_FLOAT_EQ(t->getTimeLeft(), 31.0f);
    runSeconds(30.5f);
    EXPECT_TRUE(events->take().empty());
    // About half a second is left, but the label may lag by up to 20 frames, so its last digit is
    // left open.
    EXPECT_EQ(t->text->text.substr(0, 4), "00:0");
    runSeconds(1.0f);
    EXPECT_EQ(events->take(), std::vector<std::string>{"Timeout"});
}

// The first label shows the stored 2000 s as 33 * 60 + 20; the cap to 1000 shows after one frame.
TEST_F(TimerTest, StandsStillWhileFrozenAndCapsAt1000) {
    Timer* t = start(2000);
    EXPECT_EQ(t->text->text, "33:20") << "shown as read";
    run(1);
    EXPECT_LE(t->getTimeLeft(), 1000.0f);
    engine.time.timeScale = 0;
    float before = t->getTimeLeft();
    run(50);
    EXPECT_EQ(t->getTimeLeft(), before);
}

} // namespace
} // namespace rv::game::test
