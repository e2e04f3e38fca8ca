// The garage on the real main menu: positions, purchases, selection, the bonus car and eggs.
#include "MenusFixture.h"

#include <functional>

#include "engine/render/MeshFilter.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/menus/LevelSelection.h"
#include "game/menus/VehicleSelection.h"
#include "game/platform/PrefKeys.h"

namespace rv::game::test {
namespace {

// Checks the garage by loading the main menu, pressing its buttons and comparing three views of
// one state: the VehicleSelection fields, the nodes' active flags and texts, and the preference
// store. Stored values go in before the menu loads, because the garage reads them at creation.
// Tests of a purchase write the money field after opening instead, then look at what reached the
// store. Table rows that must start from nothing swap in a new MemoryPrefStore before reloading.
// The last test leaves the garage logic and measures the wheels and boxes of the trucks.
const std::string G = "/Menus/VehicleSelectionCanvas/";

class GarageTest : public MenusTest {
protected:
    VehicleSelection& garage() { return *VehicleSelection::instance; }
    // Reads the node's own flag and ignores its parents, so a button counts as shown even while
    // the garage canvas is still closed.
    bool shown(const std::string& name) { return node(G + name)->activeSelf(); }
    std::string text(const std::string& name) { return comp<UiText>(G + name)->text; }
    // The assertion returns from this helper only, so after a failed press the test itself runs on
    // and may report follow-up failures.
    void click(const std::string& name) { ASSERT_TRUE(comp<UiButton>(G + name)->click()) << name; }
    // Values the garage should find in the store must be set before this call, as it loads the
    // menu.
    void open() {
        loadMainMenu();
        ASSERT_TRUE(comp<UiButton>("/Menus/MainMenuCanvas/MainPanel/PlayButton")->click());
    }
};

TEST_F(GarageTest, CreationReadsTheStoreAndShowsTruckZerosBonus) {
    prefs().setInt(keys::Money, 1234);
    loadMainMenu();
    EXPECT_EQ(garage().money, 1234);
    EXPECT_EQ(text("MoneyText"), "$1234");
    EXPECT_EQ(text("CargoValueText"), "EARN: $" + std::to_string(garage().transportMoney0) + "+");
    // The scene as built matches position 0.
    EXPECT_TRUE(node("/SelectionVehicle/Truck0")->activeSelf());
    EXPECT_TRUE(shown("SelectButton"));
    for (const char* hidden : {"BuyButton", "UnlockButton", "DriveButton", "LockIcon"}) EXPECT_FALSE(shown(hidden)) << hidden;
}

TEST_F(GarageTest, EveryPositionShowsItsModelButtonsAndTexts) {
    prefs().setInt(keys::Money, 777);
    prefs().setInt(keys::Vehicle2Unlocked, 1);
    open();
    struct Row {
        int position;
        bool owned;
        int drive;  // 0 hidden, 1 shown, -1 unchanged
    };
    // In the order the right button reaches them from position 0. The list ends on the wrap back
    // to 0, so the second pass can start at position 1 again without a reload.
    const Row rows[] = {{1, false, -1}, {2, true, -1}, {3, false, 0}, {4, false, 1}, {0, true, 0}};
    for (bool driveBefore : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.position);
            // Both starting states are tried so that "unchanged" can be told from a forced value:
            // position 1 must keep the button shown when it was shown, while position 3 must hide
            // it.
            node(G + "DriveButton")->setActive(driveBefore);
            node(G + "UnlockButton")->setActive(true);
            // An impossible balance, so that finding 777 later proves the value was passed on by
            // this very press.
            rewardMoney = -1;
            click("RightButton");
            ASSERT_EQ(garage().counter, row.position);
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(node("/SelectionVehicle/Truck" + std::to_string(i))->activeSelf(), i == row.position);
            glm::vec3 e = node("/SelectionVehicle/Truck" + std::to_string(row.position))->eulerAngles();
            // The angle may be reported as -60 or as 300; adding 360 before the remainder brings
            // both to 300.
            EXPECT_NEAR(std::fmod(e.y + 360.0f, 360.0f), 300.0f, 0.01f);
            EXPECT_EQ(shown("DriveButton"), row.drive == -1 ? driveBefore : row.drive == 1);
            EXPECT_EQ(text("CargoValueText"), "EARN: $" + std::to_string(garage().transportMoneyOf(row.position)) + "+");
            EXPECT_EQ(text("MoneyText"), "$777");
            EXPECT_EQ(rewardMoney, 777) << "the reward button learns the money at each display";
            EXPECT_FALSE(shown("UnlockButton"));
            EXPECT_EQ(shown("SelectButton"), row.owned);
            EXPECT_EQ(shown("BuyButton"), !row.owned);
            EXPECT_EQ(shown("LockIcon"), !row.owned);
            EXPECT_EQ(text("PriceText"), row.owned ? "" : "PRICE: $" + std::to_string(garage().priceOf(row.position)));
        }
    }
}

TEST_F(GarageTest, PagingWrapsAround) {
    open();
    click("LeftButton");
    EXPECT_EQ(garage().counter, 4);
    click("RightButton");
    EXPECT_EQ(garage().counter, 0);
}

TEST_F(GarageTest, BuyingNeedsThePriceAndStoresTheUnlock) {
    struct Row {
        int position;
        int moneyOffset;  // money = price + offset
        bool bought;
    };
    for (Row row : {Row{1, 0, true}, Row{1, -1, false}, Row{4, 10, true}, Row{3, -1, false}}) {
        SCOPED_TRACE(std::to_string(row.position) + " offset " + std::to_string(row.moneyOffset));
        // A new store for each row, otherwise the unlock bought at position 1 in the first row
        // would make the second row find the truck owned.
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        open();
        const int price = garage().priceOf(row.position);
        // The balance goes only into the field, not into the store. The position is set by hand
        // too, so showVehicle() must run before the press to bring the buttons in line with it.
        garage().money = price + row.moneyOffset;
        garage().counter = row.position;
        garage().showVehicle();
        click("BuyButton");
        const char* key = keys::VehicleUnlocked[row.position];
        if (row.bought) {
            // What remains is price + offset - price, so the offset itself: 0 after paying the
            // exact price, 10 in the row for position 4.
            EXPECT_EQ(garage().money, row.moneyOffset);
            // The fallback of -1 tells a stored 0 from a missing key, which matters in the row
            // that spends everything.
            EXPECT_EQ(prefs().getInt(keys::Money, -1), row.moneyOffset);
            EXPECT_EQ(prefs().getInt(key), 1);
            EXPECT_TRUE(garage().ownedAt(row.position));
            EXPECT_TRUE(shown("SelectButton"));
            EXPECT_FALSE(shown("BuyButton"));
            EXPECT_EQ(text("MoneyText"), "$" + std::to_string(row.moneyOffset));
            // The event names count from 1 while positions count from 0, so buying position 1
            // reports Cargo2Unlocked.
            const char* events[] = {"", "Cargo2Unlocked", "Cargo3Unlocked", "Cargo4Unlocked", "Cargo5Unlocked"};
            EXPECT_EQ(sink->take(), std::vector<std::string>{events[row.position]});
            EXPECT_FALSE(shown("NoMoneyDialog"));
        } else {
            EXPECT_TRUE(shown("NoMoneyDialog"));
            // A refusal must leave the key absent; a stored 0 would fail here.
            EXPECT_FALSE(prefs().findInt(key).has_value());
            // The store never received the test's balance, so a 0 here shows that the refusal did
            // not write the money field out.
            EXPECT_EQ(prefs().getInt(keys::Money), 0);
            EXPECT_TRUE(sink->take().empty());
            click("NoMoneyDialog/OkButton");
            EXPECT_FALSE(shown("NoMoneyDialog"));
        }
    }
    // Position 0 cannot be bought.
    garage().counter = 0;
    // More than enough money, so that a lack of it cannot be what stops the purchase.
    garage().money = 1000000;
    garage().buyVehicle();
    EXPECT_EQ(garage().money, 1000000);
}

TEST_F(GarageTest, SelectStoresVehicleAndBonusThenOpensTheLevels) {
    prefs().setInt(keys::Vehicle3Unlocked, 1);
    open();
    for (int i = 0; i < 3; ++i) click("RightButton");
    click("SelectButton");
    EXPECT_EQ(prefs().getInt(keys::SelectedVehicle), 3);
    EXPECT_EQ(prefs().getInt(keys::TransportMoney), garage().transportMoney3);
    EXPECT_TRUE(node("/Menus/LevelSelectionCanvas")->activeSelf());
    EXPECT_EQ(garage().counter, 0) << "the level selection resets the garage";
}

TEST_F(GarageTest, TheLicenceNeedsItsPriceAndNoMore) {
    const struct {
        int moneyOffset;  // money = price + offset
        bool bought;
    } rows[] = {{-1, false}, {0, true}, {5, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE("offset " + std::to_string(row.moneyOffset));
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        prefs().setInt(keys::Egg1, 1);
        open();
        // Four presses lead to position 4, the bonus car, whose price and licence fields carry the
        // number 5.
        for (int i = 0; i < 4; ++i) click("RightButton");
        click("DriveButton");
        // Set while the dialog is already open, so the price check has to use the balance at the
        // moment of the press.
        garage().money = garage().vehicle5Price + row.moneyOffset;
        click("DriveCarDialog/BuyLicenceButton");
        EXPECT_EQ(shown("NoMoneyDialog"), !row.bought);
        EXPECT_EQ(garage().vehicle5Unlocked, row.bought ? 1 : 0);
        EXPECT_EQ(prefs().getInt(keys::Vehicle5Unlocked), row.bought ? 1 : 0);
        // A refusal keeps the full balance, for example the price less 1; a purchase with 5 to
        // spare leaves 5.
        EXPECT_EQ(garage().money, row.bought ? row.moneyOffset : garage().vehicle5Price + row.moneyOffset);
        if (row.bought) {
            EXPECT_EQ(prefs().getInt(keys::Money, -1), row.moneyOffset);
        }
    }
}

TEST_F(GarageTest, BonusCarLicenceAndDrive) {
    prefs().setInt(keys::Egg1, 1);
    prefs().setInt(keys::Egg3, 1);
    prefs().setInt(keys::Egg5, 1);
    open();
    for (int i = 0; i < 4; ++i) click("RightButton");
    ASSERT_TRUE(shown("DriveButton"));
    click("DriveButton");
    EXPECT_EQ(sink->take(), std::vector<std::string>{"DriveVehicle"});
    EXPECT_TRUE(shown("DriveCarDialog"));
    EXPECT_EQ(text("DriveCarDialog/EggText"), "3/5");
    // Without the licence the drive button only opens the dialog, so no vehicle may be recorded as
    // selected yet.
    EXPECT_FALSE(prefs().findInt(keys::SelectedVehicle).has_value());
    click("DriveCarDialog/CloseButton");
    EXPECT_FALSE(shown("DriveCarDialog"));
    click("DriveButton");
    // Throws away the event of reopening the dialog, so the later check sees only what the licence
    // purchase reports. The refused attempt in between must add nothing either.
    sink->take();

    garage().money = garage().vehicle5Price - 1;
    click("DriveCarDialog/BuyLicenceButton");
    EXPECT_TRUE(shown("NoMoneyDialog"));
    EXPECT_EQ(garage().vehicle5Unlocked, 0);
    click("NoMoneyDialog/OkButton");

    garage().money = garage().vehicle5Price + 5;
    click("DriveCarDialog/BuyLicenceButton");
    EXPECT_EQ(garage().money, 5);
    EXPECT_EQ(prefs().getInt(keys::Money), 5);
    EXPECT_EQ(prefs().getInt(keys::Vehicle5Unlocked), 1);
    EXPECT_FALSE(shown("DriveCarDialog"));
    EXPECT_EQ(text("MoneyText"), "$5");
    EXPECT_EQ(sink->take(), std::vector<std::string>{"Cargo2DriveUnlocked"});

    click("DriveButton");  // now drives
    // The bonus car is stored as 5 although it sits at position 4; the select button at position 3
    // stores 3.
    EXPECT_EQ(prefs().getInt(keys::SelectedVehicle), 5);
    EXPECT_EQ(prefs().getInt(keys::TransportMoney), garage().transportMoney5);
    EXPECT_TRUE(node("/Menus/LevelSelectionCanvas")->activeSelf());
    EXPECT_FALSE(node("/Menus/VehicleSelectionCanvas")->activeSelf());
}

TEST_F(GarageTest, UnlocksFromEggsAndUnlockAll) {
    struct Row {
        const char* name;
        int eggs[5];
        int unlockAll;
        bool bonusUnlocked, stored;
    };
    // Each egg must hold exactly 1: the row with a 2 adds up to 6 and still unlocks nothing.
    // UnlockAll grants the bonus car for as long as the menu lives but writes no key.
    const Row rows[] = {
        {"all five eggs", {1, 1, 1, 1, 1}, 0, true, true},
        {"an egg holding 2", {1, 1, 2, 1, 1}, 0, false, false},
        {"four eggs", {1, 1, 1, 1, 0}, 0, false, false},
        {"UnlockAll", {0, 0, 0, 0, 0}, 1, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        for (int i = 0; i < 5; ++i) prefs().setInt(keys::Eggs[i], row.eggs[i]);
        prefs().setInt(keys::UnlockAll, row.unlockAll);
        open();
        EXPECT_EQ(garage().vehicle5Unlocked, row.bonusUnlocked ? 1 : 0);
        EXPECT_EQ(prefs().findInt(keys::Vehicle5Unlocked).has_value(), row.stored);
        for (int p = 1; p <= 4; ++p) {
            // Eggs give the bonus licence but no ownership, so even with five eggs position 4
            // still counts as not owned. Its purchase key and the licence key are separate entries
            // in the store.
            EXPECT_EQ(garage().ownedAt(p), row.unlockAll == 1);
            EXPECT_FALSE(prefs().findInt(keys::VehicleUnlocked[p]).has_value()) << "nothing stored";
        }
        if (row.unlockAll) {
            for (int i = 0; i < 4; ++i) {
                click("RightButton");
                EXPECT_TRUE(shown("SelectButton"));
            }
            click("DriveButton");
            EXPECT_EQ(prefs().getInt(keys::SelectedVehicle), 5) << "drives at once";
        }
    }
}

// A wheel's cap in the plane of a body side draws as noise that flickers like garbled letters
// (the two faces fight over depth): no wheel of the menu's trucks may end in the plane of a box
// face it overlaps.
TEST_F(GarageTest, WheelCapsStandClearOfTheBodySides) {
    loadMainMenu();
    std::vector<SceneNode*> wheels, boxes;
    // A std::function rather than a plain lambda, because the body calls itself to walk down
    // through the children.
    std::function<void(SceneNode&)> collect = [&](SceneNode& n) {
        if (auto* f = n.getComponent<MeshFilter>()) {
            if (f->meshName() == "Cylinder") wheels.push_back(&n);
            if (f->meshName() == "Box") boxes.push_back(&n);
        }
        for (auto& c : n.children()) collect(*c);
    };
    for (auto& truck : node("/SelectionVehicle")->children()) collect(*truck);
    collect(*node("/MainVehicle"));
    // With no wheels the loops below would check nothing and the test would pass without meaning.
    ASSERT_FALSE(wheels.empty()) << "the menu shows trucks with wheels";
    // Subtracting the transformed origin removes the translation and leaves a direction that still
    // carries the node's rotation and scale.
    auto axis = [](SceneNode& n, Vec3 local) { return n.transformPoint(local) - n.transformPoint(Vec3(0.0f)); };
    for (SceneNode* w : wheels) {
        const Vec3 along = axis(*w, {0, 1, 0});  // the cylinder's axis, half-height 1
        const float radius = glm::length(axis(*w, {0.5f, 0, 0}));
        for (float end : {-1.0f, 1.0f}) {
            const Vec3 cap = w->transformPoint({0, end, 0});
            for (SceneNode* b : boxes) {
                for (int a = 0; a < 3; ++a) {
                    Vec3 e(0.0f), e1(0.0f), e2(0.0f);
                    e[a] = 0.5f;
                    // The remainder picks the two axes other than a; for a = 2 they are 0 and 1.
                    e1[(a + 1) % 3] = 0.5f;
                    e2[(a + 2) % 3] = 0.5f;
                    const Vec3 n = glm::normalize(axis(*b, e));
                    // The absolute value accepts both directions of the axis. Anything tilted by
                    // more than about 2.6 degrees is skipped, as a cap at such an angle cannot
                    // share the plane.
                    if (std::fabs(glm::dot(n, glm::normalize(along))) < 0.999f) continue;
                    const Vec3 u = axis(*b, e1), v = axis(*b, e2);
                    for (float side : {-1.0f, 1.0f}) {
                        const Vec3 d = cap - b->transformPoint(e * (2 * side));
                        bool inPlane = std::fabs(glm::dot(d, n)) < 0.005f;
                        // The round cap is treated as a square with the wheel's radius as half its
                        // side, so near a corner this may count an overlap that a true circle
                        // would miss.
                        bool overlaps = std::fabs(glm::dot(d, glm::normalize(u))) < glm::length(u) + radius &&
                                        std::fabs(glm::dot(d, glm::normalize(v))) < glm::length(v) + radius;
                        EXPECT_FALSE(inPlane && overlaps) << w->path() << " ends in a face of " << b->path();
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace rv::game::test
