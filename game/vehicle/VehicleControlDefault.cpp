// The vehicle package's answer to the level scripts' VehicleControl calls.
#include "engine/base/Log.h"
#include "engine/physics/Rigidbody.h"
#include "game/seams/VehicleControl.h"
#include "game/vehicle/ChaseCamera.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleTuning.h"

#include <memory>

namespace rv::game {
namespace {

// Components are looked up on each call, so nothing here can go stale when a node loses its
// controller. A node without the component is left alone.
struct LiveVehicleControl : VehicleControl {
    void setControlEnabled(rv::SceneNode& vehicle, bool enabled) override {
        if (VehicleController* car = vehicle.getComponent<VehicleController>()) car->controlEnabled = enabled;
    }
    void driveAsGarageTruck(rv::SceneNode& vehicle, int k) override {
        // Only the preset's name changes here; the controller notices the difference in its next
        // fixedUpdate() and rebuilds itself then.
        if (VehicleController* car = vehicle.getComponent<VehicleController>())
            car->vehicleType = VehicleTuning::garageTruckName(k);
    }
    void stopLinearVelocity(rv::SceneNode& body) override {
        if (rv::Rigidbody* rb = body.getComponent<rv::Rigidbody>()) rb->setVelocity(rv::Vec3(0.0f));
    }
    void cameraSetTarget(rv::SceneNode& target) override {
        // Searches for a camera anywhere, whereas cameraChaseAndSnap() expects it on the node it
        // is given.
        if (ChaseCamera* camera = rv::engine().findObjectOfType<ChaseCamera>()) camera->SetTarget(&target);
        else rv::log("Level: no ChaseCamera to follow " + target.name);
    }
    void cameraChaseAndSnap(rv::SceneNode& cameraNode) override {
        if (ChaseCamera* camera = cameraNode.getComponent<ChaseCamera>()) {
            camera->viewMode = ChaseCamera::Chase;
            camera->SnapBehind();
        }
    }
};

// Initialising this constant registers the factory, so no other code has to call into this file.
const bool registered =
    rv::registerDefaultService<VehicleControl>([](rv::Engine&) { return std::make_shared<LiveVehicleControl>(); });

} // namespace
} // namespace rv::game
