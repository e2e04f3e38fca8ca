// The level selection on the real main menu: unlocking from progress, pages, and the level table
// bound to its buttons.
#include "MenusFixture.h"

#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/menus/LevelLoader.h"
#include "game/menus/LevelSelection.h"
#include "game/platform/PrefKeys.h"

#include <map>
#include <set>

namespace rv::game::test {
namespace {

// Checks which levels the selection opens, which buttons each page shows and what a press hands
// over to the level. The tests set progress in the store, load the main menu, and read the
// LevelSelection instance together with the nodes it refers to. The first level's button is kept
// apart from the list of the others, so entry k of that list is level k + 2 and the helper puts
// the first button in front when it collects visibility. The last tests cover the setters behind
// the hand-off keys and the money texts.
class LevelSelectionTest : public MenusTest {
protected:
    LevelSelection& levels() { return *LevelSelection::instance; }
    std::vector<bool> visible() {
        std::vector<bool> out{levels().firstButton->node().activeSelf()};
        for (auto& b : levels().button) out.push_back(b->node().activeSelf());
        return out;
    }
};

TEST_F(LevelSelectionTest, ButtonsOpenFromTheFinishedLevel) {
    struct Row {
        int finished, unlockAll, open;
    };
    // The number of open entries is the finished ID less 500, capped at 19: 501 opens one, 510
    // opens ten, and 530 stays at 19. UnlockAll acts as if 520 were finished, whatever the store
    // says.
    for (Row row : {Row{0, 0, 0}, Row{501, 0, 1}, Row{510, 0, 10}, Row{519, 0, 19}, Row{530, 0, 19}, Row{0, 1, 19}}) {
        SCOPED_TRACE(std::to_string(row.finished) + (row.unlockAll ? " UnlockAll" : ""));
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        prefs().setInt(keys::FinishedLevelID, row.finished);
        prefs().setInt(keys::UnlockAll, row.unlockAll);
        loadMainMenu();
        EXPECT_EQ(levels().finishedLevelID, row.unlockAll ? 520 : row.finished);
        ASSERT_GE(levels().button.size(), 19u);
        // The first level has no lock and must be playable even with no progress at all.
        EXPECT_TRUE(levels().firstButton->interactable);
        // Only the 19 levels after the first are checked; a further entry in the list does not
        // follow this rule.
        for (int k = 0; k < 19; ++k) {
            UiButton* b = levels().button[static_cast<std::size_t>(k)].get();
            EXPECT_EQ(b->interactable, k < row.open) << k;
            EXPECT_EQ(b->targetImage()->activeSprite(), k < row.open ? levels().orange : "ui/level_locked") << k;
            SceneNode* lock = b->node().find("Lock");
            ASSERT_NE(lock, nullptr) << k;
            EXPECT_EQ(lock->activeSelf(), k >= row.open) << "a lock on level " << k + 2 << " while it is locked";
        }
    }
}

TEST_F(LevelSelectionTest, PagesShowTheirButtons) {
    loadMainMenu();
    const std::size_t n = levels().button.size() + 1;
    auto page = [&](int p) {
        // Ten buttons each on the first two pages and the remainder on the third. With 21 buttons
        // in all, the last page holds a single one.
        std::vector<bool> v(n, false);
        if (p == 0) for (std::size_t i = 0; i <= 9; ++i) v[i] = true;
        if (p == 1) for (std::size_t i = 10; i <= 19; ++i) v[i] = true;
        if (p == 2) for (std::size_t i = 20; i < n; ++i) v[i] = true;
        return v;
    };
    EXPECT_EQ(visible(), page(0)) << "the scene is laid out for page 0";
    struct Step {
        const char* op;
        int page;
    };
    // Goes once round to the left and once round to the right, so both wraps are met. It then
    // steps to page 2, so that the final reset has something to undo.
    for (Step s : {Step{"goLeft", 2}, Step{"goLeft", 1}, Step{"goLeft", 0}, Step{"goRight", 1}, Step{"goRight", 2},
                   Step{"goRight", 0}, Step{"goLeft", 2}, Step{"ResetScript", 0}}) {
        SCOPED_TRACE(s.op);
        ASSERT_EQ(callOperation(levels(), s.op, Value()), "");
        EXPECT_EQ(levels().counter, s.page);
        EXPECT_EQ(visible(), page(s.page));
    }
}

// The level table as bound in the scene: each press stores the hand-off keys and starts the level.
TEST_F(LevelSelectionTest, LevelButtonsCarrySensibleValues) {
    // Opens the levels that an empty store would leave locked, so the loop can press every button.
    prefs().setInt(keys::UnlockAll, 1);
    loadMainMenu();
    ASSERT_TRUE(comp<UiButton>("/Menus/MainMenuCanvas/MainPanel/LevelsButton")->click());
    std::vector<UiButton*> all{levels().firstButton.get()};
    for (auto& b : levels().button) all.push_back(b.get());
    ASSERT_EQ(all.size(), 21u);
    std::set<int> sections, scenes;
    // Starting values beyond any real level, so the first button passes both comparisons.
    int previousTime = 1 << 30, previousMoney = 0;
    // Reports an ad as shown but never hands over its close. The loader therefore keeps waiting
    // and the menu stays loaded through all the presses.
    doubles->onInterstitial = [] { return true; };  // the level load waits for the ad
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        // Buttons of the other pages are hidden, so each is switched on before its press.
        all[i]->node().setActive(true);
        ASSERT_TRUE(all[i]->click());
        const int id = prefs().getInt(keys::LevelID);
        const int timer = prefs().getInt(keys::Timer), money = prefs().getInt(keys::LevelMoney);
        const int section = prefs().getInt(keys::MapSection), scene = LevelLoader::instance->sceneID2;
        EXPECT_GE(scene, 2);
        EXPECT_LE(scene, 5);
        EXPECT_GT(timer, 60);
        EXPECT_GT(money, 0);
        // The first 20 have consecutive IDs and a steady progression, where equal neighbours are
        // allowed. The last button has its own ID and stays out of the ordering and the sets.
        if (i < 20) {
            EXPECT_EQ(id, 501 + static_cast<int>(i));
            EXPECT_LE(timer, previousTime) << "time limits tighten";
            EXPECT_GE(money, previousMoney) << "rewards grow";
            // Integer division drops the second digit: section 32 gives 3, so the scene is 4.
            EXPECT_EQ(scene, 1 + section / 10) << "area n plays in scene n + 1";
            previousTime = timer;
            previousMoney = money;
            sections.insert(section);
            scenes.insert(scene);
        } else {
            EXPECT_EQ(id, 530);
        }
    }
    // Sets ignore repeats, so this proves that all four areas are used with both of their
    // sections, and nothing else.
    EXPECT_EQ(sections, (std::set<int>{11, 12, 21, 22, 31, 32, 41, 42}));
    EXPECT_EQ(scenes, (std::set<int>{2, 3, 4, 5}));
}

TEST_F(LevelSelectionTest, SettersStoreTheHandOffKeys) {
    loadMainMenu();
    levels().setTimer(245);
    levels().setLevelMoney(3100);
    levels().setMapSection(32);
    EXPECT_EQ(prefs().getInt(keys::Timer), 245);
    EXPECT_EQ(prefs().getInt(keys::LevelMoney), 3100);
    EXPECT_EQ(prefs().getInt(keys::MapSection), 32);
}

TEST_F(LevelSelectionTest, MoneyShowsOnTheMainMenuAndTheLevelSelectionAndFollowsTheStore) {
    prefs().setInt(keys::Money, 2750);
    loadMainMenu();
    EXPECT_EQ(comp<UiText>("/Menus/MainMenuCanvas/MainPanel/MoneyText")->text, "$2750");
    prefs().setInt(keys::Money, 3750);  // a rewarded video paid out while the menu is open
    // These frames cover 0.6 s. Nothing tells the text about the new balance, so it has to pick
    // the change up from the store by itself within that time.
    for (int i = 0; i < 30; ++i) engine.frame(0.02f);
    EXPECT_EQ(comp<UiText>("/Menus/MainMenuCanvas/MainPanel/MoneyText")->text, "$3750");
    ASSERT_TRUE(comp<UiButton>("/Menus/MainMenuCanvas/MainPanel/LevelsButton")->click());
    for (int i = 0; i < 30; ++i) engine.frame(0.02f);
    EXPECT_EQ(comp<UiText>("/Menus/LevelSelectionCanvas/MoneyText")->text, "$3750");
}

} // namespace
} // namespace rv::game::test
