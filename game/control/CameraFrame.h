#pragma once
// A rim on the panel round a camera's picture (a door mirror, the rear view) while that camera
// is on: without one, a mirror's picture of the road reads as part of the road. The rim follows
// the camera's viewport (fractions of the window) whatever the window's shape.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"

namespace rv::game {

class CameraFrame : public Behaviour {
public:
    Ref<SceneNode> cameraNode;  ///< the node with the Camera whose picture is framed
    Ref<SceneNode> rim;         ///< shown while the camera is on
    float margin = 5;           ///< canvas units the rim reaches beyond the picture

    void lateUpdate() override;
};

}  // namespace rv::game
