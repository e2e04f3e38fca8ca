#pragma once
// A label that shows the player's money ("$1500") wherever a menu wants it; it follows the
// stored amount, which rewards and purchases change while the menu is open.
#include "engine/core/Behaviour.h"
#include "engine/ui/UiText.h"

namespace rv::game {

class MoneyDisplay : public rv::Behaviour {
public:
    rv::Ref<rv::UiText> moneyText;
    float refreshSeconds = 0.25f;  ///< unscaled seconds between readings of the store

    /// Reads the stored money and shows it now.
    void Refresh();

    void onEnable() override;
    void update() override;

private:
    float sinceRefresh_ = 0;
};

} // namespace rv::game
