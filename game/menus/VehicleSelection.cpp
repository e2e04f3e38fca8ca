/*
 * Runs the garage: it keeps a current position, shows that position's model, price and earnings,
 * and handles buying and choosing. Awake loads the money and unlock flags into members, and later
 * screens are drawn from those members. Paging changes the counter and redraws; purchases change
 * the members, write the store and redraw, so display and store move together. Position 5 has no
 * page of its own when the list holds five models: it is reached through driveVehicle, which
 * either goes on to the level selection or opens the licence dialog.
 */
#include "game/menus/VehicleSelection.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "game/menus/AnimationManager.h"
#include "game/menus/MenuManager.h"
#include "game/menus/MenuTexts.h"
#include "game/platform/AnalyticsSdk.h"
#include "game/platform/PrefKeys.h"
#include "game/seams/RewardButton.h"

#include <string>

namespace rv::game {

Ref<VehicleSelection> VehicleSelection::instance;

namespace {
// Switches the node that owns the component, not just the component. For SceneNode references the
// non-template overload below is chosen, since an equally good non-template match wins.
template <class T>
void show(const Ref<T>& r, bool on) {
    if (T* p = r.get()) p->node().setActive(on);
}
void show(const Ref<SceneNode>& r, bool on) {
    if (SceneNode* p = r.get()) p->setActive(on);
}
void setText(const Ref<UiText>& r, const std::string& text) {
    if (UiText* t = r.get()) t->text = text;
}
std::string dollars(int amount) { return "$" + std::to_string(amount); }
} // namespace

// Position 0 falls to the default and costs 0, as it is owned from the start.
int VehicleSelection::priceOf(int position) const {
    switch (position) {
    case 1: return vehicle1Price;
    case 2: return vehicle2Price;
    case 3: return vehicle3Price;
    case 4: return vehicle4Price;
    case 5: return vehicle5Price;
    default: return 0;
    }
}

int VehicleSelection::transportMoneyOf(int position) const {
    switch (position) {
    case 0: return transportMoney0;
    case 1: return transportMoney1;
    case 2: return transportMoney2;
    case 3: return transportMoney3;
    case 4: return transportMoney4;
    case 5: return transportMoney5;
    default: return 0;
    }
}

// Any non-zero flag counts as owned. Positions outside 0 to 5 count as not owned.
bool VehicleSelection::ownedAt(int position) const {
    switch (position) {
    case 0: return true;
    case 1: return vehicle1Unlocked != 0;
    case 2: return vehicle2Unlocked != 0;
    case 3: return vehicle3Unlocked != 0;
    case 4: return vehicle4Unlocked != 0;
    case 5: return vehicle5Unlocked != 0;
    default: return false;
    }
}

// Sets up the members and first texts without touching models or buttons; showVehicle does those.
// The earnings text is written for position 0.
void VehicleSelection::awake() {
    instance = this;
    PrefStore& prefs = engine().prefs();
    money = prefs.getInt(keys::Money);
    setText(moneyText, dollars(money));
    setText(cargoValueText, "EARN: $" + std::to_string(transportMoney0) + "+");
    vehicle1Unlocked = prefs.getInt(keys::Vehicle1Unlocked);
    vehicle2Unlocked = prefs.getInt(keys::Vehicle2Unlocked);
    vehicle3Unlocked = prefs.getInt(keys::Vehicle3Unlocked);
    vehicle4Unlocked = prefs.getInt(keys::Vehicle4Unlocked);
    vehicle5Unlocked = prefs.getInt(keys::Vehicle5Unlocked);
    // UnlockAll sets the flags in memory only, leaving the stored purchases as they were. The
    // early return leaves the egg values unread, which does no harm because driveVehicle skips the
    // egg count once vehicle5Unlocked is set.
    if (prefs.getInt(keys::UnlockAll) == 1) {
        vehicle1Unlocked = vehicle2Unlocked = vehicle3Unlocked = vehicle4Unlocked = vehicle5Unlocked = 1;
        return;
    }
    if (vehicle5Unlocked == 0) {
        egg1 = prefs.getInt(keys::Egg1);
        egg2 = prefs.getInt(keys::Egg2);
        egg3 = prefs.getInt(keys::Egg3);
        egg4 = prefs.getInt(keys::Egg4);
        egg5 = prefs.getInt(keys::Egg5);
        // All five must be exactly 1. The unlock is stored at once, so later runs find
        // vehicle5Unlocked set and skip this block.
        if (egg1 == 1 && egg2 == 1 && egg3 == 1 && egg4 == 1 && egg5 == 1) {
            prefs.setInt(keys::Vehicle5Unlocked, 1);
            vehicle5Unlocked = 1;
        }
    }
}

// Wraps past the end: with five vehicles, 4 goes to 0. An empty list leaves the counter alone and
// also avoids setting it to 0 or -1 by wrapping, but the texts and buttons are still redrawn.
void VehicleSelection::goRight() {
    int n = static_cast<int>(vehicles.size());
    if (n > 0) counter = counter + 1 >= n ? 0 : counter + 1;
    showVehicle();
}

// Mirror of goRight: with five vehicles, 0 goes to 4.
void VehicleSelection::goLeft() {
    int n = static_cast<int>(vehicles.size());
    if (n > 0) counter = counter - 1 < 0 ? n - 1 : counter - 1;
    showVehicle();
}

// Redraws the whole garage from counter, money and the unlock flags, so it must run after any
// change to them. It also hands the current money to the reward button.
void VehicleSelection::showVehicle() {
    // Cleared first because only the branch for a vehicle not owned writes a price; otherwise the
    // last one would stay on an owned vehicle.
    setText(priceText, "");
    setText(moneyText, dollars(money));
    rewardButton().setMoney(money);

    for (int i = 0; i < 5 && i < static_cast<int>(vehicles.size()); ++i)
        if (SceneNode* v = vehicles[static_cast<std::size_t>(i)].get()) v->setActive(i == counter);
    // Gives the shown model the same starting angle each time, whatever rotation it had before.
    if (counter >= 0 && counter < static_cast<int>(vehicles.size()))
        if (SceneNode* v = vehicles[static_cast<std::size_t>(counter)].get()) v->setEulerAngles({0, 300, 0});

    // Positions 1 and 2 leave the button as it is. In a list of five, paging moves one step at a
    // time and position 4 borders only 3 and 0, so the button is already hidden by the time 1 or 2
    // is reached. Adding a vehicle or a jump between pages would break that.
    if (counter == 0 || counter == 3) show(driveButton, false);
    else if (counter == 4) show(driveButton, true);

    setText(cargoValueText, "EARN: $" + std::to_string(transportMoneyOf(counter)) + "+");

    if (ownedAt(counter)) {
        show(selectButton, true);
        show(buyButton, false);
        show(unlockButton, false);
        show(lockIcon, false);
    } else {
        show(selectButton, false);
        show(unlockButton, false);
        show(lockIcon, true);
        show(buyButton, true);
        setText(priceText, "PRICE: $" + std::to_string(priceOf(counter)));
    }
}

// Stores the position together with its earnings, so both keys describe the same vehicle. Call it
// before MenuManager::goLevelSelect, which resets counter to 0 and would make this store position
// 0 instead.
void VehicleSelection::selectVehicle() {
    PrefStore& prefs = engine().prefs();
    prefs.setInt(keys::SelectedVehicle, counter);
    prefs.setInt(keys::TransportMoney, transportMoneyOf(counter));
}

// Buys the vehicle on show. With 1500 in hand and a price of 1000, it leaves 500, sets the flag in
// memory and in the store, and redraws; with 900 it only opens the no-money dialog.
void VehicleSelection::buyVehicle() {
    // Position 0 is never for sale and 5 goes through buyDriveLicence. The guard also keeps the
    // null first entry of flags from being dereferenced.
    if (counter < 1 || counter > 4) return;
    int price = priceOf(counter);
    if (money < price) {
        show(noMoneyDialog, true);
        return;
    }
    PrefStore& prefs = engine().prefs();
    money -= price;
    prefs.setInt(keys::Money, money);
    // Indexed by position, so its order must match the positions used by keys::VehicleUnlocked and
    // events::PurchaseOf.
    int* flags[] = {nullptr, &vehicle1Unlocked, &vehicle2Unlocked, &vehicle3Unlocked, &vehicle4Unlocked};
    *flags[counter] = 1;
    prefs.setInt(keys::VehicleUnlocked[counter], 1);
    showVehicle();
    analytics().logEvent(events::PurchaseOf[counter]);
}

// Logs the event on every press, whether or not position 5 is unlocked.
void VehicleSelection::driveVehicle() {
    analytics().logEvent(events::DriveVehicle);
    if (vehicle5Unlocked) {
        PrefStore& prefs = engine().prefs();
        // Written before goLevelSelect, which calls back into ResetScript and sets counter to 0.
        // The literal 5 is used because counter holds the page being viewed, not this vehicle.
        prefs.setInt(keys::SelectedVehicle, 5);
        prefs.setInt(keys::TransportMoney, transportMoney5);
        if (AnimationManager* a = animationManager.get()) a->playLevelSelect();
        if (MenuManager* m = menuManager.get()) m->goLevelSelect();
        return;
    }
    // Values of 1, 0, 1, 1, 0 show as "3/5". They are the ones read in awake, so a change in the
    // store since then is not counted here.
    eggCounter = egg1 + egg2 + egg3 + egg4 + egg5;
    setText(eggText, std::to_string(eggCounter) + "/5");
    show(driveCarDialog, true);
}

// The paid way to unlock position 5, beside the five eggs. When money is short the licence dialog
// stays open beneath the no-money one; on success it closes and the garage is redrawn with the new
// balance.
void VehicleSelection::buyDriveLicence() {
    if (money < vehicle5Price) {
        show(noMoneyDialog, true);
        return;
    }
    PrefStore& prefs = engine().prefs();
    money -= vehicle5Price;
    prefs.setInt(keys::Money, money);
    vehicle5Unlocked = 1;
    prefs.setInt(keys::Vehicle5Unlocked, 1);
    show(driveCarDialog, false);
    showVehicle();
    analytics().logEvent(events::PurchaseOf[5]);
}

void VehicleSelection::closeDriveCarDialog() { show(driveCarDialog, false); }
void VehicleSelection::closeNoMoneyDialog() { show(noMoneyDialog, false); }

// MenuManager calls this on leaving the garage, so the next visit starts at position 0. Purchases
// and money are untouched.
void VehicleSelection::ResetScript() {
    counter = 0;
    showVehicle();
}

// These strings are the names under which fields and operations are registered, so renaming a
// member must leave its string alone unless the users of that name change too.
RV_REFLECT(VehicleSelection) {
    c.field("vehicle1Price", &VehicleSelection::vehicle1Price);
    c.field("vehicle2Price", &VehicleSelection::vehicle2Price);
    c.field("vehicle3Price", &VehicleSelection::vehicle3Price);
    c.field("vehicle4Price", &VehicleSelection::vehicle4Price);
    c.field("vehicle5Price", &VehicleSelection::vehicle5Price);
    c.field("transportMoney0", &VehicleSelection::transportMoney0);
    c.field("transportMoney1", &VehicleSelection::transportMoney1);
    c.field("transportMoney2", &VehicleSelection::transportMoney2);
    c.field("transportMoney3", &VehicleSelection::transportMoney3);
    c.field("transportMoney4", &VehicleSelection::transportMoney4);
    c.field("transportMoney5", &VehicleSelection::transportMoney5);
    c.field("vehicles", &VehicleSelection::vehicles);
    c.field("leftButton", &VehicleSelection::leftButton);
    c.field("rightButton", &VehicleSelection::rightButton);
    c.field("selectButton", &VehicleSelection::selectButton);
    c.field("buyButton", &VehicleSelection::buyButton);
    c.field("unlockButton", &VehicleSelection::unlockButton);
    c.field("driveButton", &VehicleSelection::driveButton);
    c.field("menuManager", &VehicleSelection::menuManager);
    c.field("animationManager", &VehicleSelection::animationManager);
    c.field("lockIcon", &VehicleSelection::lockIcon);
    c.field("moneyText", &VehicleSelection::moneyText);
    c.field("noMoneyDialog", &VehicleSelection::noMoneyDialog);
    c.field("driveCarDialog", &VehicleSelection::driveCarDialog);
    c.field("priceText", &VehicleSelection::priceText);
    c.field("cargoValueText", &VehicleSelection::cargoValueText);
    c.field("counter", &VehicleSelection::counter);
    c.field("money", &VehicleSelection::money);
    c.field("vehicle1Unlocked", &VehicleSelection::vehicle1Unlocked);
    c.field("vehicle2Unlocked", &VehicleSelection::vehicle2Unlocked);
    c.field("vehicle3Unlocked", &VehicleSelection::vehicle3Unlocked);
    c.field("vehicle4Unlocked", &VehicleSelection::vehicle4Unlocked);
    c.field("vehicle5Unlocked", &VehicleSelection::vehicle5Unlocked);
    c.field("eggCounter", &VehicleSelection::eggCounter);
    c.field("egg1", &VehicleSelection::egg1);
    c.field("egg2", &VehicleSelection::egg2);
    c.field("egg3", &VehicleSelection::egg3);
    c.field("egg4", &VehicleSelection::egg4);
    c.field("egg5", &VehicleSelection::egg5);
    c.field("eggText", &VehicleSelection::eggText);
    c.op("goRight", &VehicleSelection::goRight);
    c.op("goLeft", &VehicleSelection::goLeft);
    c.op("showVehicle", &VehicleSelection::showVehicle);
    c.op("selectVehicle", &VehicleSelection::selectVehicle);
    c.op("buyVehicle", &VehicleSelection::buyVehicle);
    c.op("driveVehicle", &VehicleSelection::driveVehicle);
    c.op("buyDriveLicence", &VehicleSelection::buyDriveLicence);
    c.op("closeDriveCarDialog", &VehicleSelection::closeDriveCarDialog);
    c.op("closeNoMoneyDialog", &VehicleSelection::closeNoMoneyDialog);
    c.op("ResetScript", &VehicleSelection::ResetScript);
}

} // namespace rv::game
