#pragma once
// The level's camera rig: follows the driven vehicle (or the walking character) in one of six
// views. The rig moves its own node; a camera below it keeps whatever offset it was given.
// Outside views pull in in front of a house or tree between the vehicle and the camera, and
// the chase views swing round to look behind while the vehicle backs up.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"

#include <string>

namespace rv::game {

class ChaseCamera : public Behaviour {
public:
    enum ViewMode { Chase = 0, Cockpit = 1, Chassis = 2, Wheel = 3, Fixed = 4, OnFoot = 5 };
    /// Colliders on this layer only block the camera's view (house walls, tree crowns): they
    /// touch nothing in the physics.
    static constexpr int kViewBlockerLayer = 9;

    Ref<SceneNode> target;         ///< the vehicle followed
    Ref<SceneNode> character;      ///< followed in the OnFoot view
    Ref<SceneNode> chassisCamera;  ///< the camera of the Chassis view (carries a ChasisCamera)
    /// Mirror cameras shown in the Cockpit view (left and right door mirrors, rear view); the
    /// rear view also shows in the other views while the vehicle is in reverse.
    Ref<SceneNode> mirrorLeft;
    Ref<SceneNode> mirrorRight;
    Ref<SceneNode> mirrorRear;
    int viewMode = Chase;
    int viewStep = 0;              ///< position in the NextView cycle, 0..5
    float distance = 7;            ///< Chase view: metres behind the target
    float height = 3;              ///< Chase view: metres above it
    float defaultDistance = 7;
    float defaultHeight = 3;
    float followSharpness = 6;     ///< how fast the rig catches up, 1/s
    bool lineOfSightClear = true;  ///< nothing solid between the followed object and the camera

    /// Follow that node from now on.
    void SetTarget(SceneNode* vehicle);
    /// The same by node path (for bindings and the harness); an unknown path clears the target.
    void SetTargetPath(const std::string& path);
    /// Restart the view cycle and put the rig at the target, pitched down 10 degrees; the next
    /// frame places the camera where the view wants it, without a glide from there.
    void SnapBehind();
    /// The next of the six views (wrapping from 5 to 0).
    void NextView();
    /// The view as a player would name it ("chase", "cabin", "far", "side", "roadside", "high chase", "on foot").
    std::string viewName() const;

    void awake() override;
    void lateUpdate() override;

private:
    void placeMirrors(SceneNode& vehicle, bool shown, bool rearShown);
    Vec3 pullIn(Vec3 pivot, Vec3 want, SceneNode& followed);
    bool snapPending_ = true;
    Ref<SceneNode> lastFollowed_;
    Vec3 lastAt_{0.0f};
    Vec3 heading_{0, 0, 1};
};

} // namespace rv::game
