#pragma once
// The settings a player shapes beyond the game's own options, on a page of their own: for now
// "reduce motion" (the menu's view stays still). Each press stores its key at once.
#include "engine/core/Behaviour.h"
#include "engine/ui/UiText.h"

namespace rv::game {

class PlayerSettings : public rv::Behaviour {
public:
    rv::Ref<rv::UiText> reduceMotionText;  ///< "ON" or "OFF"
    bool reduceMotion = false;

    void awake() override;
    /// Toggles "reduce motion", stores it and stills (or frees) the menu's camera at once.
    void ReduceMotion();

private:
    void showReduceMotion();
};

}  // namespace rv::game
