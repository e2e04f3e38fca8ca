#pragma once
// A vehicle's effects in its scene's ParticleField: dust behind the wheels off the road (the
// road graph tells asphalt from dirt), exhaust puffs that thicken with the throttle, skid
// marks under wheels braking hard or sliding, and a splash where a wheel runs into water.
// Only looks: nothing here acts on the vehicle.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"
#include <cstdint>
#include <vector>

namespace rv {
class RaycastVehicle;
struct WheelState;
}  // namespace rv

namespace rv::game {

class ParticleField;
class VehicleController;
class VehicleModel;

class VehicleEffects : public Behaviour {
public:
    /// World height of open water (a wheel below it splashes); below the world: none.
    float waterLevel = -1000;
    /// A wet road: the tyres throw spray at speed (set in the rain).
    bool wet = false;
    /// Colour of the ground's dust.
    Color dustColour{0.62f, 0.54f, 0.42f, 1};

    void awake() override;
    void update() override;

private:
    float random();  // 0..1, the effects' own sequence (the game's draws stay as they are)
    void lookUpGround(const std::vector<WheelState>& wheels, float radius);
    VehicleModel* model();
    Ref<VehicleController> controller_;
    Ref<VehicleModel> model_;
    float modelSearch_ = 0;
    std::vector<Vec3> lastContact_;
    std::vector<bool> offRoad_;
    std::vector<float> emitDebt_;  // puffs owed per wheel, carried between frames
    float exhaustDebt_ = 0;
    float roadCheck_ = 0;
    bool stopping_ = false;  // in an emergency stop
    std::uint32_t seed_ = 0x9e3779b9u;
};

}  // namespace rv::game
