/*
 * Builds a vehicle's visible parts from a named shape and keeps them in step with its controller.
 * awake makes the Look and Body nodes and builds at once, except for the traffic style, which
 * waits for start to pick a shape from the vehicle's name. build creates the cab, wheels and lamps
 * and hands the wheels to the controller. From then on lateUpdate swaps near and far meshes by
 * camera distance and switches the lamps; before a build it does nothing. Without a controller the
 * lamps stay off.
 */
#include "game/render/VehicleModel.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/vehicle/VehicleController.h"

#include <cmath>

namespace rv::game {

namespace {

// Indexed by lamp group, like lamps_ and lampCentres_, so the order must follow LampGroup.
constexpr const char* kLampNames[kLampGroups] = {"LowBeam", "Brake", "Reverse", "IndicatorLeft", "IndicatorRight"};

// The pedal share above which the brake lights come on, and the steering beyond which the
// indicators blink below kIndicatorKmh (turning at a junction, not a lane's bend at speed).
constexpr float kBrakeLightShare = 0.05f;
constexpr float kIndicatorSteer = 0.35f;
constexpr float kIndicatorKmh = 30.0f;

std::shared_ptr<Material> standard(Color colour, float gloss) {
    auto m = std::make_shared<Material>("standard");
    m->color = colour;
    m->gloss = gloss;
    return m;
}

// A node drawing `mesh` with the body's three materials (paint, trim, glass).
void drawBody(SceneNode& n, std::shared_ptr<Mesh> mesh, const std::shared_ptr<Material>& paint,
              const std::shared_ptr<Material>& trim, const std::shared_ptr<Material>& glass) {
    // Components already present are reused: the body has both since awake, and a cabin node set
    // in the scene may have its own.
    auto* filter = n.getComponent<MeshFilter>();
    if (!filter) filter = n.addComponent<MeshFilter>();
    filter->mesh = std::move(mesh);
    auto* r = n.getComponent<MeshRenderer>();
    if (!r) r = n.addComponent<MeshRenderer>();
    r->material = paint;
    // The first entry is null because the paint is the renderer's main material.
    r->subMeshMaterials = {nullptr, trim, glass};
}

// FNV-1a, written out so that a name gives the same number on every platform and in every run,
// which std::hash does not promise. The multiplication is meant to wrap at 32 bits.
std::uint32_t nameHash(const std::string& s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

}  // namespace

// The controller's node if there is one above, else the parent, else this node itself.
SceneNode* VehicleModel::vehicleRoot() const {
    if (auto* v = node().getComponentInParent<VehicleController>()) return &v->node();
    return node().parent() ? node().parent() : &node();
}

void VehicleModel::awake() {
    controller_ = node().getComponentInParent<VehicleController>();
    SceneNode* look = node().createChild("Look");
    look->setLocalPosition(offset);
    look_ = look;
    // The body's renderer exists from the start, so that whoever paints the car finds it.
    SceneNode* body = look->createChild("Body");
    body_ = body;
    // An alpha of zero or less means that no paint was chosen; grey then stands in until build may
    // take the shape's own colour.
    paintMaterial_ = standard(paint.a > 0 ? paint : Color{0.8f, 0.8f, 0.8f, 1}, 0.35f);
    body->addComponent<MeshFilter>();
    body->addComponent<MeshRenderer>()->material = paintMaterial_;
    if (style != "traffic") build(style);
}

void VehicleModel::start() {
    // Already built in awake, where every style but traffic is handled.
    if (!built_.empty()) return;
    // The traffic names its cars once they are made ("TrafficCar3"): the pick follows the name.
    const auto& styles = trafficStyles();
    // The remainder keeps the index inside the list, which must not be empty.
    build(styles[nameHash(vehicleRoot()->name) % styles.size()]);
}

void VehicleModel::build(const std::string& name) {
    // Set before the call to lateUpdate at the end, which returns at once while this is empty.
    built_ = name;
    VehicleShape shape = buildVehicleShape(name);
    // Traffic keeps the colour its material has by now, so paint applied between awake and start
    // is not overwritten.
    if (paint.a <= 0 && style != "traffic") paintMaterial_->color = shape.paint;
    auto trim = standard({1, 1, 1, 1}, 0.05f);
    auto glass = standard({0.1f, 0.13f, 0.17f, 1}, 0.75f);
    // The shape is a local whose meshes are moved out one by one, so each part of it can be used
    // only once.
    nearBody_ = std::make_shared<Mesh>(std::move(shape.body));
    drawBody(*body_, nearBody_, paintMaterial_, trim, glass);
    if (shape.cab.vertexCount() > 0) {
        SceneNode* cab = cabin.get();
        if (!cab) cab = look_->createChild("Cab");
        drawBody(*cab, std::make_shared<Mesh>(std::move(shape.cab)), paintMaterial_, trim, glass);
    }
    // Shapes without a far body leave farBody_ null, and that alone turns the distance switch off
    // in updateDetail.
    if (shape.farBody.vertexCount() > 0) {
        farBody_ = std::make_shared<Mesh>(std::move(shape.farBody));
        farWheel_ = std::make_shared<Mesh>(std::move(shape.farWheel));
    }

    // The wheels share one mesh and one material: drawn together in one call.
    auto wheelMesh = std::make_shared<Mesh>(std::move(shape.wheel));
    nearWheel_ = wheelMesh;
    auto wheelMaterial = standard({1, 1, 1, 1}, 0.05f);
    wheelMaterial->enableInstancing = true;
    wheelMaterial->castShadows = false;  // under the body's own shadow anyway
    std::vector<Ref<SceneNode>> wheels;
    for (std::size_t i = 0; i < shape.wheelPositions.size(); ++i) {
        SceneNode* w = look_->createChild("Wheel" + std::to_string(i));
        w->setLocalPosition(shape.wheelPositions[i]);
        w->addComponent<MeshFilter>()->mesh = wheelMesh;
        w->addComponent<MeshRenderer>()->material = wheelMaterial;
        wheels.emplace_back(w);
    }
    // Copied before the list is moved to the controller: updateDetail empties the controller's
    // list when far and refills it from this one.
    wheels_ = wheels;
    if (VehicleController* v = controller_.get()) v->wheelModels = std::move(wheels);

    auto lampMaterial = std::make_shared<Material>("standard");
    lampMaterial->setShaderKeywords({"UNLIT"});
    lampMaterial->castShadows = false;
    for (int g = 0; g < kLampGroups; ++g) {
        const auto gi = static_cast<std::size_t>(g);
        SceneNode* n = look_->createChild(kLampNames[g]);
        n->addComponent<MeshFilter>()->mesh = std::make_shared<Mesh>(std::move(shape.lamps[gi]));
        n->addComponent<MeshRenderer>()->material = lampMaterial;
        // Starts dark; the lateUpdate call below lights whatever the controller's state asks for.
        n->setActive(false);
        lamps_[gi] = n;
        lampCentres_[gi] = std::move(shape.lampCentres[gi]);
    }
    exhausts_ = std::move(shape.exhausts);
    exhaustDirection_ = shape.exhaustDirection;
    lateUpdate();
}

// The points are stored in the Look node's space and converted at each call, so they follow the
// moving vehicle; before the build the result is empty.
std::vector<Vec3> VehicleModel::exhaustPositions() const {
    std::vector<Vec3> out;
    if (SceneNode* look = look_.get())
        for (const Vec3& p : exhausts_) out.push_back(look->transformPoint(p));
    return out;
}

Vec3 VehicleModel::exhaustDirection() const {
    SceneNode* look = look_.get();
    // The 3 x 3 part leaves out the translation, which must not affect a direction, and normalize
    // removes any scale.
    return look ? glm::normalize(glm::mat3(look->localToWorld()) * exhaustDirection_) : exhaustDirection_;
}

void VehicleModel::updateDetail() {
    if (!farBody_) return;
    const Camera* cam = Camera::main();
    if (!cam) return;
    // A near vehicle turns far beyond kFarMetres, and a far one turns near again only at
    // kFarMetres - 5 or closer; in between it keeps what it has.
    const float d = glm::length(cam->node().position() - node().position());
    // A few metres between the two switches, so a car at the edge does not flicker.
    const bool far = far_ ? d > kFarMetres - 5 : d > kFarMetres;
    // Everything below runs only on a switch, not each frame.
    if (far == far_) return;
    far_ = far;
    if (auto* f = body_->getComponent<MeshFilter>()) f->mesh = far ? farBody_ : nearBody_;
    for (const auto& w : wheels_)
        if (SceneNode* n = w.get())
            if (auto* f = n->getComponent<MeshFilter>()) f->mesh = far ? farWheel_ : nearWheel_;
    // Far off the plain wheels ride with the body where they last were: the controller need not
    // place them every frame.
    if (VehicleController* v = controller_.get()) {
        // Only the controller's list is emptied; the wheel nodes stay under Look and are still
        // drawn, now with the far mesh.
        if (far) v->wheelModels.clear();
        else v->wheelModels = wheels_;
    }
}

void VehicleModel::lateUpdate() {
    if (built_.empty()) return;
    updateDetail();
    // All groups start off, so a controller that has gone leaves every lamp dark.
    std::array<bool, kLampGroups> on{};
    if (const VehicleController* v = controller_.get()) {
        on[static_cast<int>(LampGroup::LowBeam)] = v->lowBeamOn;
        on[static_cast<int>(LampGroup::Brake)] = v->brakeApplied > kBrakeLightShare;
        on[static_cast<int>(LampGroup::Reverse)] = v->gear < 0;
        // At speed 20 and steer -0.5 the left side blinks if the engine is on and someone drives;
        // at speed 40, or with steer -0.3, neither does.
        const bool turning = v->engineOn && (v->controlEnabled || v->aiDriven) && v->currentSpeed < kIndicatorKmh &&
                             std::fabs(v->steer) > kIndicatorSteer;
        // Lit for the first half of each period. The phase comes from the engine's clock, not from
        // the start of the turn, so vehicles blink together.
        const bool blinkOn = std::fmod(engine().time.time, double(kBlinkPeriod)) < kBlinkPeriod / 2;
        on[static_cast<int>(LampGroup::IndicatorLeft)] = turning && blinkOn && v->steer < 0;
        on[static_cast<int>(LampGroup::IndicatorRight)] = turning && blinkOn && v->steer > 0;
    }
    // The active state is compared first, so setActive is called only when a lamp changes.
    for (std::size_t g = 0; g < on.size(); ++g)
        if (SceneNode* n = lamps_[g].get(); n && n->activeSelf() != on[g]) n->setActive(on[g]);
}

SceneNode* VehicleModel::lamps(LampGroup g) const { return lamps_[static_cast<std::size_t>(g)].get(); }

// Gives the lamp centres in world space whether or not the group is lit; lit tells which.
std::vector<Vec3> VehicleModel::lampPositions(LampGroup g) const {
    std::vector<Vec3> out;
    if (SceneNode* look = look_.get())
        for (const Vec3& c : lampCentres_[static_cast<std::size_t>(g)]) out.push_back(look->transformPoint(c));
    return out;
}

// False before the build, when the node is null, and for an indicator also during the dark half of
// its blink.
bool VehicleModel::lit(LampGroup g) const {
    SceneNode* n = lamps(g);
    return n && n->activeSelf();
}

RV_REFLECT(VehicleModel) {
    c.field("style", &VehicleModel::style);
    c.field("paint", &VehicleModel::paint);
    c.field("cabin", &VehicleModel::cabin);
    c.field("offset", &VehicleModel::offset);
}

}  // namespace rv::game
