#pragma once
// Starts the analytics service and logs the app-open event. Switched on by the consent step.
#include "engine/core/Behaviour.h"

namespace rv::game {

class Analytics : public Behaviour {
public:
    void awake() override;
};

} // namespace rv::game
