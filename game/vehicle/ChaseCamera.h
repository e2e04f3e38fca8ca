#pragma once
// The level's camera rig: follows the driven vehicle (or the walking character) in one of six
// views. The rig moves its own node; a camera below it keeps whatever offset it was given.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"

#include <string>

namespace rv::game {

class ChaseCamera : public Behaviour {
public:
    enum ViewMode { Chase = 0, Cockpit = 1, Chassis = 2, Wheel = 3, Fixed = 4, OnFoot = 5 };

    Ref<SceneNode> target;         ///< the vehicle followed
    Ref<SceneNode> character;      ///< followed in the OnFoot view
    Ref<SceneNode> chassisCamera;  ///< the camera of the Chassis view (carries a ChasisCamera)
    int viewMode = Chase;
    int viewStep = 0;              ///< position in the NextView cycle, 0..5
    float distance = 7;            ///< Chase view: metres behind the target
    float height = 3;              ///< Chase view: metres above it
    float defaultDistance = 7;
    float defaultHeight = 3;
    float followSharpness = 6;     ///< how fast the rig catches up, 1/s

    /// Follow that node from now on.
    void SetTarget(SceneNode* vehicle);
    /// The same by node path (for bindings and the harness); an unknown path clears the target.
    void SetTargetPath(const std::string& path);
    /// Restart the view cycle and put the rig at the target, pitched down 10 degrees.
    void SnapBehind();
    /// The next of the six views (wrapping from 5 to 0).
    void NextView();

    void lateUpdate() override;
};

} // namespace rv::game
