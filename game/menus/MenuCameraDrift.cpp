/*
 * Computes each frame's camera pose afresh from the placed pose and the elapsed time, never from
 * the previous frame's pose, so rounding errors do not pile up. The placed pose has to be recorded
 * in awake, before update first moves the node.
 */
#include "game/menus/MenuCameraDrift.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneNode.h"
#include "engine/prefs/PrefStore.h"
#include "game/platform/PrefKeys.h"

#include <cmath>
#include <numbers>

namespace rv::game {

namespace {
// A sine from -1 to 1 that starts at 0. With a period of 26 s it peaks at 6.5 s, where yawAt gives
// the full 3.5 degrees. A period of 0 or less switches the motion off instead of dividing by zero.
float wave(double seconds, float period) {
    if (period <= 0) return 0;
    return static_cast<float>(std::sin(2.0 * std::numbers::pi * seconds / period));
}
} // namespace

MenuCameraDrift::Pose MenuCameraDrift::turned(const Pose& placed, Vec3 pivot, float yawDegrees, float rise) {
    const Quat yaw = glm::angleAxis(glm::radians(yawDegrees), Vec3(0, 1, 0));
    Pose p;
    // Turns the offset from the pivot, then adds the rise along the world's vertical.
    p.position = pivot + yaw * (placed.position - pivot) + Vec3(0, rise, 0);
    // Multiplied from the left, so the turn is about the world's vertical and not the camera's own
    // tilted axis.
    p.rotation = yaw * placed.rotation;
    return p;
}

float MenuCameraDrift::yawAt(double seconds) const { return swingDegrees * wave(seconds, swingSeconds); }
float MenuCameraDrift::riseAt(double seconds) const { return riseMetres * wave(seconds, riseSeconds); }

void MenuCameraDrift::awake() {
    placed_ = {node().position(), node().rotation()};
    seconds_ = 0;
    // Read once; a later change of the preference takes effect only if `still` is set too.
    still = engine().prefs().getInt(keys::ReduceMotion) == 1;
}

void MenuCameraDrift::update() {
    // Real time: the swing goes on at the same pace whatever the game's time scale.
    seconds_ += engine().time.unscaledDeltaTime;
    // Written every frame, so setting `still` midway puts the camera back at once. The clock above
    // keeps running meanwhile.
    if (still) {
        node().setPosition(placed_.position);
        node().setRotation(placed_.rotation);
        return;
    }
    const Pose p = turned(placed_, pivot, yawAt(seconds_), riseAt(seconds_));
    node().setPosition(p.position);
    node().setRotation(p.rotation);
}

RV_REFLECT(MenuCameraDrift) {
    c.field("pivot", &MenuCameraDrift::pivot);
    c.field("swingDegrees", &MenuCameraDrift::swingDegrees);
    c.field("swingSeconds", &MenuCameraDrift::swingSeconds);
    c.field("riseMetres", &MenuCameraDrift::riseMetres);
    c.field("riseSeconds", &MenuCameraDrift::riseSeconds);
    c.field("still", &MenuCameraDrift::still);
}

} // namespace rv::game
