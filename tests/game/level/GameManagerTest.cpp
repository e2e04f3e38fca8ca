// The level controller's money, progress and events at a finish, shortcut and crash.
#include "LevelFixture.h"

#include "game/level/GameManager.h"
#include "game/platform/PrefKeys.h"

#include <climits>

namespace rv::game::test {
namespace {

class GameManagerTest : public LevelTest {
protected:
    // Stored values and menu must be in place before the component is added, because the manager
    // starts inside addComponent: it reads them, raises the play counter and sends its "Level"
    // event there.
    GameManager* start(int money, int levelMoney, int transport, int levelId, int finished = 0) {
        prefs().setInt(keys::Money, money);
        prefs().setInt(keys::LevelMoney, levelMoney);
        prefs().setInt(keys::TransportMoney, transport);
        prefs().setInt(keys::LevelID, levelId);
        prefs().setInt(keys::FinishedLevelID, finished);
        rig = MenuRig::build(scene);
        return scene.createNode("GameManager")->addComponent<GameManager>();
    }
    MenuRig rig;
};

TEST_F(GameManagerTest, EndsOfTheRunStoreMoneyAndProgressAsTheTableSays) {
    struct Row {
        const char* what;
        // The values stored before the run. transport is the cargo bonus, which is paid on top of
        // levelMoney except on a transport level.
        int money, levelMoney, transport, levelId, finished;
        bool checkpoint, crash;
        int storedMoney, storedFinished;
        const char* headline;
        std::vector<std::string> events;  // after the "Level…" event
    };
    // A normal finish stores 1000 + 500 + 200 = 1700 and moves progress from 504 to 505. Progress
    // never goes back: finishing 503 with 510 stored keeps 510 and sends no "LevelFinished" event,
    // and an equal id counts as a replay too. Level 530 pays 1000 + 500 = 1500 and sends its
    // event, yet leaves the stored progress at 520.
    const Row rows[] = {
        {"finish", 1000, 500, 200, 505, 504, true, false, 1700, 505, "GREAT! YOU EARNED: $700",
         {"LevelFinished505", "Finish"}},
        {"replay of a finished level", 1000, 500, 200, 503, 510, true, false, 1700, 510, "GREAT! YOU EARNED: $700",
         {"Finish"}},
        {"replay of the last finished level", 1000, 500, 200, 505, 505, true, false, 1700, 505, "GREAT! YOU EARNED: $700",
         {"Finish"}},
        {"transport level ignores the cargo bonus", 1000, 500, 200, 530, 520, true, false, 1500, 520,
         "GREAT! YOU EARNED: $500", {"LevelFinished530", "Finish"}},
        {"shortcut", 1000, 500, 200, 505, 504, false, false, 1000, 504, "SHORTCUTS AREN'T ALLOWED!", {"Shortcut"}},
        {"crash", 1000, 500, 200, 505, 504, true, true, 1000, 504, "OOPS, GAME OVER!", {"Crash"}},
        {"money stops at the largest value", INT_MAX - 100, 500, 200, 505, 504, true, false, INT_MAX, 505,
         "GREAT! YOU EARNED: $700", {"LevelFinished505", "Finish"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new engine for each row keeps the money, the progress and the ended run of one row out
        // of the next.
        Engine e;
        putLinks(e);
        e.setPrefs(std::make_unique<MemoryPrefStore>());
        Scene& s = e.scenes().createScene("Level", 2);
        auto ev = std::make_shared<MemoryAnalytics>();
        // Replaces the recorder that putLinks has just set, so that the row reads only its own
        // events.
        e.setService<AnalyticsSdk>(ev);
        e.prefs().setInt(keys::Money, r.money);
        e.prefs().setInt(keys::LevelMoney, r.levelMoney);
        e.prefs().setInt(keys::TransportMoney, r.transport);
        e.prefs().setInt(keys::LevelID, r.levelId);
        e.prefs().setInt(keys::FinishedLevelID, r.finished);
        MenuRig m = MenuRig::build(s);
        auto* gm = s.createNode("GameManager")->addComponent<GameManager>();
        // Taking the events also empties the recorder, which leaves just the events of the ending
        // for the last check of the row.
        EXPECT_EQ(ev->take(), std::vector<std::string>{"Level" + std::to_string(r.levelId)});
        // Without the checkpoint, Finish() is judged a shortcut: it pays nothing and stores no
        // progress.
        if (r.checkpoint) gm->setCheckpoint1();
        if (r.crash) gm->Crash(); else gm->Finish();
        // If the ended run were not remembered, the first row would be paid twice and store 2400
        // instead of 1700.
        gm->Finish();  // a second end is ignored
        gm->Crash();
        EXPECT_EQ(e.prefs().getInt(keys::Money), r.storedMoney);
        EXPECT_EQ(e.prefs().getInt(keys::FinishedLevelID), r.storedFinished);
        EXPECT_EQ(m.headline(), r.headline);
        EXPECT_EQ(ev->take(), r.events);
    }
}

TEST_F(GameManagerTest, DoublingVideoStoresTheEarningsAgainAndSaturates) {
    GameManager* gm = start(1000, 500, 200, 505);
    gm->setCheckpoint1();
    gm->Finish();
    // Pays the 700 of this run once more: 1700 + 700 = 2400.
    gm->saveRewardMoney();
    EXPECT_EQ(prefs().getInt(keys::Money), 2400);
    // Only 1 below the largest int, so adding 700 would overflow; the sum has to stop at INT_MAX.
    gm->mainMoney = INT_MAX - 1;
    gm->saveRewardMoney();
    EXPECT_EQ(prefs().getInt(keys::Money), INT_MAX);
}

TEST_F(GameManagerTest, EveryStartCountsAndACrashCanFinishAfterItIsCleared) {
    prefs().setInt(keys::PlayCounter, 4);
    GameManager* gm = start(0, 100, 0, 501);
    EXPECT_EQ(prefs().getInt(keys::PlayCounter), 5);
    EXPECT_EQ(gm->playCounter, 5);
    gm->setCheckpoint1();
    gm->Crash();
    gm->Finish();
    EXPECT_EQ(prefs().getInt(keys::Money), 0);
    // Clears only the ended state. The checkpoint passed before the crash still counts, so the
    // next Finish() is a real one and pays 0 + 100.
    gm->setFinishToFalse();
    gm->Finish();
    EXPECT_EQ(prefs().getInt(keys::Money), 100);
    EXPECT_EQ(prefs().getInt(keys::FinishedLevelID), 501);
}

} // namespace
} // namespace rv::game::test
