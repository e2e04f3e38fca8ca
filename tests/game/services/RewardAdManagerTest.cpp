/*
 * Tests the money paid for watching reward videos, in three tiers, and the button text that goes
 * with them. The tier is read from "RewardAdWatched" on activation, so that key must be written
 * before make(). Each reward adds the tier's amount to the money, stores both values and moves up
 * until the third tier, where it stays.
 */
#include "ServicesFixture.h"

#include "engine/ui/UiText.h"
#include "game/services/RewardAdManager.h"

#include <climits>

namespace rv::game::test {
namespace {

class RewardAdManagerTest : public ServicesTest {
protected:
    RewardAdManager* make() {
        SceneNode* n = scene.createNode("Reward");
        n->setActive(false);
        auto* r = n->addComponent<RewardAdManager>();
        label = scene.createNode("Label")->addComponent<UiText>();
        // A text the manager never writes, so a row can tell whether activation changed the label.
        label->text = "SCENE TEXT";
        money = scene.createNode("Money")->addComponent<UiText>();
        r->rewardButtonText = label;
        r->moneyText = money;
        // Three different amounts, so that the sum paid reveals which tier was used.
        r->rewardMoney1 = 1000;
        r->rewardMoney2 = 500;
        r->rewardMoney3 = 250;
        n->setActive(true);
        return r;
    }
    UiText* label = nullptr;
    UiText* money = nullptr;
};

TEST_F(RewardAdManagerTest, TiersPayAndLabelAsStored) {
    struct Row {
        int watched;         // "RewardAdWatched" at creation; -1: never written
        const char* start;   // label at creation
        int paid;            // by the first reward
        int watchedAfter;    // "RewardAdWatched" after it
        const char* after;   // label after it
    };
    // With 1 stored, 40 + 500 gives 540, the key becomes 2 and the label names the next amount,
    // $250. At the last tier there is no next amount, so the label asks for the same one again.
    const Row rows[] = {
        {-1, "LOADING VIDEO AD FOR $1000", 1000, 1, "= $500"},
        {0, "LOADING VIDEO AD FOR $1000", 1000, 1, "= $500"},
        {1, "LOADING VIDEO AD FOR $500", 500, 2, "= $250"},
        {2, "LOADING VIDEO AD FOR $250", 250, 2, "LOADING VIDEO AD FOR $250"},
        {7, "SCENE TEXT", 1000, 1, "= $500"},  // unknown value: tier 0, scene text kept
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("RewardAdWatched " + std::to_string(row.watched));
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        // Minus one leaves the key unwritten, which must act like a stored 0.
        if (row.watched >= 0) prefs().setInt("RewardAdWatched", row.watched);
        prefs().setInt("Money", 40);
        RewardAdManager* r = make();
        EXPECT_EQ(label->text, row.start);
        r->giveReward();
        EXPECT_EQ(prefs().getInt("Money"), 40 + row.paid);
        EXPECT_EQ(prefs().getInt("RewardAdWatched"), row.watchedAfter);
        EXPECT_EQ(label->text, row.after);
        EXPECT_EQ(money->text, "$" + std::to_string(40 + row.paid));
    }
}

TEST_F(RewardAdManagerTest, ARunPaysTheThreeTiersThenTheThirdForEver) {
    RewardAdManager* r = make();
    r->giveReward();
    r->loadingAd();
    EXPECT_EQ(label->text, "LOADING VIDEO AD...");
    r->loadedAd();
    EXPECT_EQ(label->text, "WATCH VIDEO AD TO GET $500");
    // Rewards build on the component's own money field, so spending is played by changing it: 100
    // + 500 + 250 + 250 makes 1100.
    r->money = 100;  // the garage spent some
    r->giveReward();
    r->giveReward();
    r->giveReward();
    EXPECT_EQ(prefs().getInt("Money"), 100 + 500 + 250 + 250);
    EXPECT_EQ(prefs().getInt("RewardAdWatched"), 2);
    r->loadedAd();
    EXPECT_EQ(label->text, "WATCH VIDEO AD TO GET $250");
    // Just 10 below the largest int, so adding 250 would overflow; the sum stops at INT_MAX
    // instead.
    r->money = INT_MAX - 10;
    r->giveReward();
    EXPECT_EQ(r->money, INT_MAX) << "money saturates";
}

TEST_F(RewardAdManagerTest, PressWithoutAVideo) {
    RewardAdManager* r = make();
    r->showRewardAd();  // no ad manager at all
    EXPECT_EQ(label->text, "NO VIDEO AD, TRY AGAIN LATER");
    // No dialog is wired yet, so the call has to cope without one; it is set below, before
    // closing.
    r->showNoAdDialog();
    EXPECT_EQ(label->text, "NO VIDEO AD, TRY AGAIN LATER");
    SceneNode* dialog = scene.createNode("Dialog");
    r->noAdToWatchDialog = dialog;
    r->closeNoAdDialog();
    EXPECT_FALSE(dialog->activeSelf());
}

} // namespace
} // namespace rv::game::test
