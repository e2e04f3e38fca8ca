#pragma once
// Falling rain around a camera: a few hundred thin streaks in one mesh, in two stacked layers
// that the node moves down and wraps every frame, so the rain falls without the mesh being
// rebuilt. Follows `target` (the camera's node) across the ground.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"

namespace rv::game {

class RainDrops : public Behaviour {
public:
    Ref<SceneNode> target;
    int drops = 500;    ///< streaks in each of the two layers
    float speed = 11;   ///< metres a second the rain falls
    float radius = 14;  ///< metres around the target
    float height = 9;   ///< of one layer

    void start() override;
    void lateUpdate() override;

private:
    double fallen_ = 0;
};

}  // namespace rv::game
