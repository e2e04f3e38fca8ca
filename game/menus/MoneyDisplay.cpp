/*
 * Rereads the stored money when the label is enabled and again whenever enough time has built up,
 * so it needs no notice from code that changes the amount.
 */
#include "game/menus/MoneyDisplay.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "game/platform/PrefKeys.h"

#include <string>

namespace rv::game {

void MoneyDisplay::Refresh() {
    sinceRefresh_ = 0;
    if (rv::UiText* t = moneyText.get()) t->text = "$" + std::to_string(rv::engine().prefs().getInt(keys::Money));
}

void MoneyDisplay::onEnable() { Refresh(); }

// Unscaled time keeps the label current while game time is stopped.
void MoneyDisplay::update() {
    sinceRefresh_ += rv::engine().time.unscaledDeltaTime;
    if (sinceRefresh_ >= refreshSeconds) Refresh();
}

RV_REFLECT(MoneyDisplay) {
    c.field("moneyText", &MoneyDisplay::moneyText);
    c.field("refreshSeconds", &MoneyDisplay::refreshSeconds);
    c.op("Refresh", &MoneyDisplay::Refresh);
}

} // namespace rv::game
