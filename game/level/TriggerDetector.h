#pragma once
// On the driven vehicle: finish zone, crash zones, checkpoint and gift eggs by trigger; traffic
// by collision.
#include "engine/core/Behaviour.h"

namespace rv::game {

class TriggerDetector : public rv::Behaviour {
public:
    void onTriggerEnter(rv::SceneNode& other) override;
    void onCollisionEnter(rv::SceneNode& other) override;
};

} // namespace rv::game
