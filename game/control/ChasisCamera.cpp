/*
 * Settles camera shake by switching the physics body's interpolation off for one fixed step and
 * then on again. This runs at start and each time a chase camera that names this node enters its
 * chassis view.
 */
#include "game/control/ChasisCamera.h"

#include "engine/base/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneNode.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/ChaseCamera.h"
#include "game/vehicle/VehicleEvents.h"

namespace rv::game {

void ChasisCamera::awake() {
    // Entering the chassis view of the camera that names this node settles the shake.
    vehicleEvents().viewStepped.subscribe(*this, [this](ChaseCamera& camera, int viewMode) {
        if (viewMode == ChaseCamera::Chassis && camera.chassisCamera.get() == &node()) FixShake();
    });
}

void ChasisCamera::start() { FixShake(); }

// The name must match the routine registered in the reflection block below.
void ChasisCamera::FixShake() { startRoutine("FixShakeDelayed"); }

Routine ChasisCamera::FixShakeDelayed() {
    // A body that is not there yet gets one more frame to appear before the fix is given up.
    if (!node().getComponent<Rigidbody>()) co_await nextFrame();
    co_await nextFixedStep();
    Rigidbody* body = node().getComponent<Rigidbody>();
    if (!body) {
        // Nothing to settle: the camera works without the fix.
        if (!warned_) log("ChasisCamera on " + node().path() + " has no physics body; the shake fix is skipped");
        warned_ = true;
        co_return;
    }
    body->setInterpolation(Interpolation::None);
    co_await nextFixedStep();
    // The body is looked up again because it may have been removed during the wait. It ends on
    // Interpolate whatever its mode was before.
    if ((body = node().getComponent<Rigidbody>())) body->setInterpolation(Interpolation::Interpolate);
}

RV_REFLECT(ChasisCamera) {
    c.op("FixShake", &ChasisCamera::FixShake);
    c.routine("FixShakeDelayed", &ChasisCamera::FixShakeDelayed);
}

} // namespace rv::game
