#pragma once
// Draws a vehicle with a model generated at load (VehicleShapes): body and glass in one mesh,
// a truck's cab in the node the cabin view hides, the wheels (placed by the vehicle's
// controller when it has one, else at rest) and the lamps, each group lit by the controller's
// state: low beam with its tail lights, brake lights while braking, reversing lights in R and
// the indicators blinking into a turn at low speed. The physics is not touched.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"
#include "game/render/VehicleShapes.h"
#include <array>
#include <memory>
#include <string>

namespace rv {
class Material;
}

namespace rv::game {

class VehicleController;

class VehicleModel : public Behaviour {
public:
    /// "truck0" … "truck4", "bonusCar", "sedan", "hatchback", "van", "pickup", or "traffic":
    /// one of the traffic's bodies, picked by the vehicle's name (the same car, the same body).
    std::string style = "sedan";
    /// The paint; with alpha 0 the style's own. A traffic car's is set by the traffic on the
    /// renderer of the "Body" node.
    Color paint{0, 0, 0, 0};
    /// Takes the outside of a truck's cab (a node with a mesh component and a renderer, the one
    /// the cabin view switches off); without it the cab is a child of this model.
    Ref<SceneNode> cabin;
    /// The vehicle's origin (where its physics has the wheels) seen from this node.
    Vec3 offset{0, 0, 0};

    /// Beyond this many metres from the main camera a car is drawn with its plainer stand-ins.
    static constexpr float kFarMetres = 35.0f;

    /// Seconds a blink of the indicators takes, on and off.
    static constexpr float kBlinkPeriod = 0.7f;

    void awake() override;
    void start() override;
    void lateUpdate() override;

    /// The style as built (a traffic car's pick once started).
    const std::string& builtStyle() const { return built_; }
    /// The lit copy of a lamp group (inactive while off); nullptr before the model is built.
    SceneNode* lamps(LampGroup g) const;
    /// Where the lamps of a group sit, in world space.
    std::vector<Vec3> lampPositions(LampGroup g) const;
    /// Where the exhaust comes out (world space) and the way it blows.
    std::vector<Vec3> exhaustPositions() const;
    Vec3 exhaustDirection() const;
    /// Whether the plainer stand-ins are drawn now.
    bool drawnFar() const { return far_; }
    /// Whether a group is lit now.
    bool lit(LampGroup g) const;

private:
    void build(const std::string& style);
    SceneNode* vehicleRoot() const;
    Ref<SceneNode> look_, body_;
    std::array<Ref<SceneNode>, kLampGroups> lamps_;
    std::array<std::vector<Vec3>, kLampGroups> lampCentres_;
    std::vector<Vec3> exhausts_;
    Vec3 exhaustDirection_{0, 1, 0};
    Ref<VehicleController> controller_;
    std::shared_ptr<Material> paintMaterial_;
    std::string built_;
    void updateDetail();
    std::shared_ptr<Mesh> nearBody_, farBody_, nearWheel_, farWheel_;
    std::vector<Ref<SceneNode>> wheels_;
    bool far_ = false;
};

}  // namespace rv::game
