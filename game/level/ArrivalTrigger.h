#pragma once
// A trigger volume that raises its event when the driven vehicle (the node carrying the
// TriggerDetector) enters it: the vehicle's arrival at the parking place of an on-foot level.
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

namespace rv::game {

class ArrivalTrigger : public rv::Behaviour {
public:
    rv::Event onArrival;

    void onTriggerEnter(rv::SceneNode& other) override;
};

} // namespace rv::game
