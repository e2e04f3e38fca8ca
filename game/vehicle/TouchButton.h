#pragma once
// An on-screen pedal or button: `value` 0 (released) to 1 (held). On a desktop it also follows
// the keys and pad buttons of its `action` (see DesktopInput), so one panel drives with a
// finger, keys or a pad. A hidden button reads 0: it cannot be pressed.
#include "engine/core/Behaviour.h"
#include "engine/ui/PointerTarget.h"

#include <string>

namespace rv::game {

class TouchButton : public Behaviour, public PointerTarget {
public:
    float value = 0;          ///< what the panel reads, refreshed every frame and on refresh()
    float touchValue = 0;     ///< how far a finger holds it down, 0..1
    std::string action;       ///< desktop binding: "gas", "brake", "left", "right", "handbrake", "boost"

    /// Recomputes and returns `value` from the touch and the desktop input.
    float refresh();

    void update() override { refresh(); }
    void onDisable() override;
    void onPointerDown(Vec2) override { touchValue = 1; }
    void onPointerUp(Vec2) override { touchValue = 0; }
};

} // namespace rv::game
