#pragma once
// Sits on the chassis-view camera, which carries a physics body. Entering that view makes the
// picture shake for a moment; switching the body's interpolation off for one physics step and
// on again settles it.
#include "engine/core/Behaviour.h"

namespace rv::game {

// "Chasis" (sic) is the name scene files and the camera rig use: keep it.
class ChasisCamera : public Behaviour {
public:
    /// Starts FixShakeDelayed (by name).
    void FixShake();
    Routine FixShakeDelayed();

    void awake() override;
    void start() override;

private:
    bool warned_ = false;  // "no body" is logged once, not on every view change
};

} // namespace rv::game
