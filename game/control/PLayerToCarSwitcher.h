#pragma once
// Moves the player between walking and driving: seats the character in the selected vehicle
// and hands it the controls and the camera, and lets the character out again, leaving a
// vehicle that still moves running.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"
#include "game/vehicle/ChaseCamera.h"
#include "game/vehicle/VehicleController.h"

namespace rv::game {

// The odd capitals are the name scene files and bindings use: keep them.
class PLayerToCarSwitcher : public Behaviour {
public:
    Ref<VehicleController> truckController;
    Ref<VehicleController> redCarController;
    Ref<ChaseCamera> chaseCamera;
    Ref<SceneNode> cameraSettings;  ///< the camera node whose local position is switched
    Ref<SceneNode> character;
    Ref<SceneNode> getOutPositionTruck;
    Ref<SceneNode> getOutPositionRedCar;
    Ref<SceneNode> truckWB;
    Ref<SceneNode> truckUI;
    Ref<SceneNode> characterUI;
    int selectedVehicle = 0;

    /// Below these speeds (km/h) a vehicle left behind is switched off.
    static constexpr float kTruckKeepRunningKmh = 5;
    static constexpr float kRedCarKeepRunningKmh = 8;

    void driveTruck();
    void exitFromTruck();
    void TruckWorking(bool state);
    void RedCarWorking(bool state);

    void awake() override;
};

} // namespace rv::game
