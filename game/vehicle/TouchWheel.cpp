/*
 * Each frame the wheel takes its position from one source: the finger while it is down, otherwise
 * the keys or stick, otherwise a spring back to the centre.
 */
#include "game/vehicle/TouchWheel.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "game/vehicle/DesktopInput.h"

#include <algorithm>
#include <cmath>

namespace rv::game {

void TouchWheel::update() {
    if (touching) {
        value = std::clamp(touchValue, -1.0f, 1.0f);
        return;
    }
    float dt = engine().time.unscaledDeltaTime;  // the wheel turns in a paused game too
    float keys = DesktopInput::steerAxis();
    if (keys != 0) {
        value = std::clamp(value + keys * keySpeed * dt, -1.0f, 1.0f);
    } else {
        float step = returnSpeed * dt;
        // The last step lands exactly on 0 instead of overshooting: with returnSpeed 4 and dt 0.02
        // the step is 0.08, so 0.5 becomes 0.42 and 0.05 becomes 0.
        value = std::fabs(value) <= step ? 0.0f : value - std::copysign(step, value);
    }
}

void TouchWheel::onDisable() {
    touching = false;
    touchValue = 0;
    value = 0;
}

void TouchWheel::onPointerDown(Vec2 p) {
    touching = true;
    pressX_ = p.x;
    // Starting from the current value keeps the wheel where it is until the finger moves.
    touchValue = value;
}

void TouchWheel::onPointerDrag(Vec2 p) {
    if (!touching || maxDrag <= 0) return;
    touchValue = std::clamp((p.x - pressX_) / maxDrag, -1.0f, 1.0f);
}

void TouchWheel::onPointerUp(Vec2) { touching = false; }

RV_REFLECT(TouchWheel) {
    c.field("value", &TouchWheel::value);
    c.field("maxDrag", &TouchWheel::maxDrag);
    c.field("returnSpeed", &TouchWheel::returnSpeed);
    c.field("keySpeed", &TouchWheel::keySpeed);
    c.field("touchValue", &TouchWheel::touchValue);
    c.field("touching", &TouchWheel::touching);
}

} // namespace rv::game
