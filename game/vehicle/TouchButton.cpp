/*
 * Merges finger and desktop input into one reading by taking the larger, so either source alone
 * can hold the button fully down.
 */
#include "game/vehicle/TouchButton.h"

#include "engine/core/Reflection.h"
#include "game/vehicle/DesktopInput.h"

#include <algorithm>

namespace rv::game {

float TouchButton::refresh() {
    if (!node().activeInHierarchy()) {
        value = 0;
        return value;
    }
    // An empty action means no desktop binding, so only the finger counts.
    float desktop = action.empty() ? 0.0f : DesktopInput::action(action);
    value = std::clamp(std::max(touchValue, desktop), 0.0f, 1.0f);
    return value;
}

void TouchButton::onDisable() {
    // A finger on a button that disappears is lifted.
    touchValue = 0;
    value = 0;
}

RV_REFLECT(TouchButton) {
    c.field("value", &TouchButton::value);
    c.field("touchValue", &TouchButton::touchValue);
    c.field("action", &TouchButton::action);
}

} // namespace rv::game
