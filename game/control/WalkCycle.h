#pragma once
// The walking character's stride: legs swing from the hips and arms from the shoulders, the
// opposite arm with each leg, as far and as fast as the character moves over the ground, and
// the body bobs with each step; standing still eases them back to rest.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"

namespace rv::game {

class WalkCycle : public Behaviour {
public:
    Ref<SceneNode> hipLeft, hipRight, shoulderLeft, shoulderRight;
    float stride = 1.5f;  ///< metres a full cycle (two steps) covers
    float legSwing = 32;  ///< degrees each way at a full walk
    float armSwing = 26;
    float bob = 0.05f;       ///< metres the body rises mid-step
    float walkSpeed = 3.5f;  ///< m/s of a full swing

    void start() override;
    void update() override;

    /// The cycle's angle (radians), for checks.
    float phase() const { return phase_; }
    /// The share of a full swing the limbs make now (0 standing, 1 walking).
    float amount() const { return amount_; }

private:
    Vec3 last_{0};
    Vec3 rest_{0};
    float phase_ = 0;
    float amount_ = 0;
};

}  // namespace rv::game
