#pragma once
// The walking character: an upright capsule body that walks forward and back and turns, from
// the on-foot panel's buttons, or the keys and pad when a button is absent.
#include "engine/core/Behaviour.h"
#include "game/vehicle/TouchButton.h"

namespace rv {
class Rigidbody;
}

namespace rv::game {

class OnFootController : public Behaviour {
public:
    Ref<TouchButton> forwardButton;
    Ref<TouchButton> backButton;
    Ref<TouchButton> leftButton;
    Ref<TouchButton> rightButton;
    float walkSpeed = 3.5f;    ///< m/s
    float turnSpeed = 120;     ///< degrees per second
    float mass = 75;           ///< kg
    float height = 1.8f;       ///< metres, feet at the node's origin
    float radius = 0.3f;

    void awake() override;
    void fixedUpdate() override;

private:
    float input(const Ref<TouchButton>& button, const char* action) const;
    Rigidbody* body_ = nullptr;
};

} // namespace rv::game
