#pragma once
// Lives of a level (one, or three after a continue or with everything unlocked) and the vehicle's
// saved place, captured every 5 s of game time and restored on a continue.
#include "engine/core/Behaviour.h"
#include "engine/ui/UiImage.h"

#include <vector>

namespace rv::game {

// resetLifes and hearth0..2 (sic) are the names scene files and bindings use: keep them.
class LifeManager : public rv::Behaviour {
public:
    static rv::Ref<LifeManager> instance;

    rv::Ref<rv::SceneNode> truck;
    rv::Ref<rv::SceneNode> truckPastLocation;
    std::vector<rv::Ref<rv::SceneNode>> cargo;  ///< two pieces per truck: 2k and 2k+1 for truck k
    rv::Ref<rv::SceneNode> cargo0PastLocation;
    rv::Ref<rv::SceneNode> cargo1PastLocation;
    int pickedCargo = 0;
    bool locationSaved = false;
    rv::Ref<rv::UiImage> hearth0;
    rv::Ref<rv::UiImage> hearth1;
    rv::Ref<rv::UiImage> hearth2;
    int i = 0;
    bool firstPlay = false;

    void awake() override;

    void collisionDetected();
    void resetLifes();
    void setPastLocation();
    void moveToPastLocation();

private:
    rv::SceneNode* cargoPiece(int index) const;
};

} // namespace rv::game
