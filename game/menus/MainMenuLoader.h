#pragma once
// Leaves the start scene for the main menu on its first frame, without the loading scene.
#include "engine/core/Behaviour.h"

namespace rv::game {

class MainMenuLoader : public rv::Behaviour {
public:
    void start() override;
};

} // namespace rv::game
