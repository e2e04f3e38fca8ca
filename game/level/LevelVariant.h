#pragma once
// The area-4 scene serves both its driving levels and the car-transport level: at creation the
// level id switches on the parts of the one being played and switches off those of the other.
#include "engine/core/Behaviour.h"

#include <vector>

namespace rv::game {

class LevelVariant : public rv::Behaviour {
public:
    std::vector<rv::Ref<rv::SceneNode>> transportLevel;  ///< on only in the transport level
    std::vector<rv::Ref<rv::SceneNode>> drivingLevel;    ///< off in the transport level
    bool transport = false;                              ///< the level id was the transport level's

    void awake() override;
};

} // namespace rv::game
