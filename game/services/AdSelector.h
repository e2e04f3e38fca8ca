#pragma once
// Downloads the restart-interstitial schedule (one number) and stores it as "AdSelector".
#include "engine/core/Behaviour.h"

#include <string>

namespace rv::game {

class AdSelector : public Behaviour {
public:
    std::string webURL;

    Routine Check();
    void awake() override;
};

} // namespace rv::game
