#pragma once
// Downloads the restart-interstitial switch (one number) and stores it as "AdSwitch".
#include "engine/core/Behaviour.h"

#include <string>

namespace rv::game {

class AdSwitch : public Behaviour {
public:
    std::string webURL;

    Routine Check();
    void awake() override;
};

} // namespace rv::game
