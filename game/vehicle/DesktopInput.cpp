/*
 * Stores the raw state of keys and pad controls per engine and mixes it into action strengths only
 * when someone asks. The setters just record values; action() is the one place where keys, buttons
 * and axes are bound to actions, and steerAxis() is built on it. Results describe what is held
 * now, not presses, so a caller that wants a single press has to compare successive reads. With no
 * current engine, writes are dropped and reads give 0.
 */
#include "game/vehicle/DesktopInput.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace rv::game {
namespace {

struct State {
    bool up = false, down = false, left = false, right = false, space = false, shift = false;
    // Letter keys have flags apart from the arrows, so letting go of one does not cancel the
    // other: with W and Up both down, releasing W still leaves "gas" at 1.
    bool w = false, a = false, s = false, d = false, lshift = false, rshift = false;
    float leftX = 0, leftY = 0, triggerL = 0, triggerR = 0;
    bool padA = false, padB = false, padX = false, padY = false;
    bool h = false;
    bool e = false, enter = false, c = false, m = false, f1 = false;
};

// Each engine keeps its own keys and pad (nullptr without an engine: nothing to drive then).
[[maybe_unused]] const bool registered = registerDefaultService<State>([](Engine&) { return std::make_shared<State>(); });
State* state() { return Engine::hasCurrent() ? engine().service<State>() : nullptr; }

// Small stick movements around the centre are noise.
float deadZone(float v) { return std::fabs(v) < 0.15f ? 0.0f : v; }

} // namespace

void DesktopInput::setKey(std::string_view key, bool down) {
    State* in = state();
    if (!in) return;
    State& s = *in;
    if (key == "W") s.w = down;
    else if (key == "A") s.a = down;
    else if (key == "S") s.s = down;
    else if (key == "D") s.d = down;
    else if (key == "Up") s.up = down;
    else if (key == "Down") s.down = down;
    else if (key == "Left") s.left = down;
    else if (key == "Right") s.right = down;
    else if (key == "Space") s.space = down;
    else if (key == "Left Shift") s.lshift = down;
    else if (key == "Right Shift") s.rshift = down;
    else if (key == "H") s.h = down;
    else if (key == "E") s.e = down;
    else if (key == "Return" || key == "Keypad Enter") s.enter = down;
    else if (key == "C") s.c = down;
    else if (key == "M") s.m = down;
    else if (key == "F1") s.f1 = down;
}

void DesktopInput::setPadAxis(std::string_view axis, float v) {
    State* in = state();
    if (!in) return;
    State& s = *in;
    // A NaN would pass through std::clamp unchanged and spread into steering and throttle, so a
    // non-finite value is dropped and the axis keeps its last one.
    if (!std::isfinite(v)) return;
    if (axis == "leftx") s.leftX = std::clamp(v, -1.0f, 1.0f);
    else if (axis == "lefty") s.leftY = std::clamp(v, -1.0f, 1.0f);
    else if (axis == "triggerleft") s.triggerL = std::clamp(v, 0.0f, 1.0f);
    else if (axis == "triggerright") s.triggerR = std::clamp(v, 0.0f, 1.0f);
}

void DesktopInput::setPadButton(std::string_view button, bool down) {
    State* in = state();
    if (!in) return;
    State& s = *in;
    if (button == "a") s.padA = down;
    else if (button == "b") s.padB = down;
    else if (button == "x") s.padX = down;
    else if (button == "y") s.padY = down;
}

float DesktopInput::action(std::string_view name) {
    const State* in = state();
    if (!in) return 0.0f;
    const State& s = *in;
    auto key = [](bool b) { return b ? 1.0f : 0.0f; };
    float stickY = deadZone(s.leftY), stickX = deadZone(s.leftX);
    // The strongest source wins rather than the sum, which keeps the result within 0..1. Stick y
    // is positive downwards, so a push up to -0.5 gives gas 0.5 and brake 0. The dead zone cuts
    // without rescaling: 0.14 reads 0, while 0.2 stays 0.2.
    if (name == "gas") return std::max({key(s.w || s.up), s.triggerR, std::max(0.0f, -stickY)});
    if (name == "brake") return std::max({key(s.s || s.down), s.triggerL, std::max(0.0f, stickY)});
    if (name == "left") return std::max(key(s.a || s.left), std::max(0.0f, -stickX));
    if (name == "right") return std::max(key(s.d || s.right), std::max(0.0f, stickX));
    if (name == "handbrake") return key(s.space || s.padA);
    if (name == "boost") return key(s.lshift || s.rshift || s.padB);
    if (name == "horn") return key(s.h || s.padY);
    if (name == "enter") return key(s.e || s.enter || s.padX);
    if (name == "camera") return key(s.c);
    if (name == "map") return key(s.m);
    if (name == "keys") return key(s.f1);
    return 0.0f;
}

// Opposite sides cancel: A and D together give 0, and A with the stick 0.4 to the right gives
// -0.6.
float DesktopInput::steerAxis() { return action("right") - action("left"); }

void DesktopInput::clear() {
    if (State* s = state()) *s = State{};
}

} // namespace rv::game
