/*
 * Declares the garage's state in one place: prices and earnings per position, the widgets to
 * drive, and working copies of the stored money and unlock flags. Awake fills the copies,
 * showVehicle draws from them, and the buying methods update both the copies and the store. The
 * per-position helpers turn numbered fields into lookups by position.
 */
#pragma once
// The garage: pages through the five trucks, buys and selects them, and offers the bonus car.
#include "engine/core/Behaviour.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

#include <vector>

namespace rv::game {

class MenuManager;
class AnimationManager;

class VehicleSelection : public rv::Behaviour {
public:
    // Set in awake; MenuManager reaches the garage through it and skips the reset when it is
    // empty.
    static rv::Ref<VehicleSelection> instance;

    int vehicle1Price = 0;
    int vehicle2Price = 0;
    int vehicle3Price = 0;
    int vehicle4Price = 0;
    int vehicle5Price = 0;  ///< the bonus car's licence
    // Earnings for position 0; selectVehicle stores the chosen position's figure under
    // TransportMoney.
    int transportMoney0 = 0;
    int transportMoney1 = 0;
    int transportMoney2 = 0;
    int transportMoney3 = 0;
    int transportMoney4 = 0;
    int transportMoney5 = 0;
    std::vector<rv::Ref<rv::SceneNode>> vehicles;  ///< truck models of positions 0 to 4
    rv::Ref<rv::UiButton> leftButton;
    rv::Ref<rv::UiButton> rightButton;
    rv::Ref<rv::UiButton> selectButton;
    rv::Ref<rv::UiButton> buyButton;
    rv::Ref<rv::UiButton> unlockButton;
    rv::Ref<rv::UiButton> driveButton;
    rv::Ref<MenuManager> menuManager;
    rv::Ref<AnimationManager> animationManager;
    rv::Ref<rv::UiImage> lockIcon;
    rv::Ref<rv::UiText> moneyText;
    rv::Ref<rv::SceneNode> noMoneyDialog;
    rv::Ref<rv::SceneNode> driveCarDialog;
    rv::Ref<rv::UiText> priceText;
    rv::Ref<rv::UiText> cargoValueText;
    // Position on show, an index into vehicles; after changing it, call showVehicle.
    int counter = 0;
    int money = 0;
    // Zero means locked. Position 0 has no flag because it is always owned.
    int vehicle1Unlocked = 0;
    int vehicle2Unlocked = 0;
    int vehicle3Unlocked = 0;
    int vehicle4Unlocked = 0;
    int vehicle5Unlocked = 0;
    // Sum of egg1 to egg5, worked out only when driveVehicle opens the dialog.
    int eggCounter = 0;
    int egg1 = 0;
    int egg2 = 0;
    int egg3 = 0;
    int egg4 = 0;
    int egg5 = 0;
    rv::Ref<rv::UiText> eggText;

    void awake() override;

    void goRight();
    void goLeft();
    void showVehicle();
    void selectVehicle();
    void buyVehicle();
    void driveVehicle();
    void buyDriveLicence();
    void closeDriveCarDialog();
    void closeNoMoneyDialog();
    void ResetScript();

    // Per-position values (position 5: the bonus car).
    int priceOf(int position) const;
    int transportMoneyOf(int position) const;
    bool ownedAt(int position) const;
};

} // namespace rv::game
