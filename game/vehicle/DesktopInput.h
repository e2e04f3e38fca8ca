#pragma once
// Keyboard and game-controller state of a desktop run, as the driving actions the touch
// controls also follow: "gas", "brake", "left", "right", "handbrake", "boost", "horn", and the
// level's commands "enter" (get in or out), "camera" (the next view), "map", "keys" (the key help). The window
// loop feeds it (setKey with SDL-style names, setPadAxis/setPadButton); tests and the harness
// may set it too. The state is the current engine's (a fresh engine starts with all released).
#include <string>
#include <string_view>

namespace rv::game {

class DesktopInput {
public:
    /// A key went down or up: "W", "A", "S", "D", "Up", "Down", "Left", "Right", "Space",
    /// "Left Shift", "Right Shift", "H" (horn), "E", "Return", "Keypad Enter" (get in or out),
    /// "C" (camera), "M" (map), "F1" (the keys) (other keys are ignored).
    static void setKey(std::string_view key, bool down);
    /// A controller axis: "leftx", "lefty" (-1..1, y down positive), "triggerleft",
    /// "triggerright" (0..1).
    static void setPadAxis(std::string_view axis, float value);
    /// A controller button: "a" (handbrake), "b" (boost), "x" (get in or out), "y" (horn).
    static void setPadButton(std::string_view button, bool down);
    /// 0..1 for a driving action; 0 for an unknown one.
    static float action(std::string_view name);
    /// -1 (left) .. 1 (right) from the arrow keys, A/D and the left stick.
    static float steerAxis();
    /// Everything released.
    static void clear();
};

} // namespace rv::game
