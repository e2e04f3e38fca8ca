#include "game/world/VehicleEffects.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/physics/RaycastVehicle.h"
#include "game/render/ParticleField.h"
#include "game/render/VehicleModel.h"
#include "game/vehicle/VehicleController.h"
#include "game/world/RoadNetwork.h"

#include <algorithm>
#include <cmath>

namespace rv::game {

namespace {

constexpr float kRoadCheckSeconds = 0.1f;  // how often each wheel's ground is looked up
constexpr float kDustKmh = 8;              // slower than this raises no dust
constexpr float kSkidBrake = 0.9f;         // a full stop begun above kStopKmh leaves marks
constexpr float kStopKmh = 30;             // until the vehicle is down to kStopEndKmh...
constexpr float kStopEndKmh = 8;
constexpr float kSkidSlip = 0.2f;  // ...or a wheel sliding outright at speed (a long truck's
constexpr float kSlideKmh = 35;    // last axle scrubs round every town corner unmarked)
constexpr float kMarkStep = 0.5f;  // metres per strip of skid mark
const Color kExhaust{0.58f, 0.58f, 0.6f, 1};
const Color kSpray{0.78f, 0.82f, 0.86f, 1};

}  // namespace

void VehicleEffects::awake() {
    controller_ = node().getComponent<VehicleController>();
    for (unsigned char ch : node().name) seed_ = seed_ * 31u + ch;
}

float VehicleEffects::random() {
    seed_ = seed_ * 1664525u + 1013904223u;
    return static_cast<float>(seed_ >> 8) / 16777216.0f;
}

VehicleModel* VehicleEffects::model() {
    VehicleModel* m = model_.get();
    if (m && m->node().activeInHierarchy()) return m;
    // The truck's look changes with the chosen cargo: look again now and then, not every frame.
    modelSearch_ -= engine().time.deltaTime;
    if (modelSearch_ > 0) return nullptr;
    modelSearch_ = 1;
    model_ = node().getComponentInChildren<VehicleModel>();
    return model_.get();
}

void VehicleEffects::lookUpGround(const std::vector<WheelState>& wheels, float radius) {
    // One look-up on the road graph for the whole vehicle (it walks every road); each wheel is
    // then off the road by its own distance across it.
    const RoadNetwork* net = RoadNetwork::find();
    const RoadGraph* g = net ? net->roads() : nullptr;
    const RoadPoint q = g ? g->nearest(node().position()) : RoadPoint{};
    if (q.edge < 0) {
        std::fill(offRoad_.begin(), offRoad_.end(), false);
        return;
    }
    const RoadEdge& e = g->edges()[static_cast<std::size_t>(q.edge)];
    const Vec3 along = e.directionAt(q.s);
    const Vec3 across = glm::normalize(Vec3(along.z, 0, -along.x) + Vec3(1e-6f, 0, 0));
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        const float side = std::fabs(glm::dot(wheels[i].position - Vec3(0, radius, 0) - q.position, across));
        // Kerbs and pavements are hard too; the port is paved from fence to quay.
        offRoad_[i] = e.style != "port" && side > e.width / 2 + 1.5f;
    }
}

void VehicleEffects::update() {
    const float dt = engine().time.deltaTime;
    VehicleController* v = controller_.get();
    auto* wheels = node().getComponent<RaycastVehicle>();
    if (dt <= 0 || !v || !wheels || !node().scene()) return;
    ParticleField& field = ParticleField::fieldFor(*node().scene());
    const auto& states = wheels->wheelStates();
    const float kmh = v->currentSpeed;
    const Vec3 velocity = node().forward() * v->forwardSpeed();
    const float radius = v->tuning.wheelRadius;
    if (lastContact_.size() != states.size()) {
        lastContact_.assign(states.size(), Vec3(0));
        offRoad_.assign(states.size(), false);
        emitDebt_.assign(states.size(), 0);
        for (std::size_t i = 0; i < states.size(); ++i) lastContact_[i] = states[i].position - Vec3(0, radius, 0);
    }
    roadCheck_ -= dt;
    if (roadCheck_ <= 0) {
        roadCheck_ = kRoadCheckSeconds;
        if (kmh > kDustKmh || wet) lookUpGround(states, radius);
        else std::fill(offRoad_.begin(), offRoad_.end(), false);  // too slow for dust: no look-up
    }
    // An emergency stop: the pedal to the floor from speed, held.
    if (v->brakeApplied <= kSkidBrake || kmh < kStopEndKmh) stopping_ = false;
    else if (kmh > kStopKmh) stopping_ = true;
    const bool skidding = stopping_;
    for (std::size_t i = 0; i < states.size(); ++i) {
        const WheelState& w = states[i];
        const Vec3 contact = w.position - Vec3(0, radius * 0.98f, 0);
        // Rear wheels throw the most; one puff a wheel now and then keeps the budget small.
        float rate = 0;
        Color colour = dustColour;
        float size = 0.5f;
        const bool inWater = w.position.y < waterLevel + radius * 0.5f;
        if (w.grounded && offRoad_[i] && kmh > kDustKmh) rate = std::min(kmh / 40, 1.0f) * 9;
        if (w.grounded && wet && !offRoad_[i] && kmh > 30)
            rate = std::min(kmh / 80, 1.0f) * 6, colour = kSpray, size = 0.35f;
        if (inWater && kmh > 3) rate = std::min(kmh / 20, 1.0f) * 16, colour = kSpray, size = 0.4f;
        emitDebt_[i] += rate * dt;
        while (emitDebt_[i] >= 1) {
            emitDebt_[i] -= 1;
            ParticleField::Puff p;
            p.position = contact + Vec3(random() - 0.5f, 0.15f, random() - 0.5f) * 0.5f;
            p.velocity =
                velocity * 0.25f + Vec3(random() - 0.5f, 0.8f + random() * (inWater ? 2.5f : 0.8f), random() - 0.5f);
            p.colour = {colour.r * (0.9f + 0.1f * random()), colour.g * (0.9f + 0.1f * random()),
                        colour.b * (0.9f + 0.1f * random()), 1};
            p.size = size;
            p.growth = inWater ? 0.4f : 1.1f;
            p.life = inWater ? 0.6f : 1.1f + random() * 0.6f;
            field.emit(p);
        }
        // Skid marks: strips from where the tyre was to where it is, while it slides.
        const bool marking =
            w.grounded && !offRoad_[i] && !inWater && (skidding || (w.skid < kSkidSlip && kmh > kSlideKmh));
        if (!marking) lastContact_[i] = contact;
        else if (glm::length(contact - lastContact_[i]) >= kMarkStep) {
            field.mark(lastContact_[i] + Vec3(0, 0.03f, 0), contact + Vec3(0, 0.03f, 0), 0.3f);
            lastContact_[i] = contact;
        }
    }
    // Exhaust: a thin trail at idle, thick puffs on the throttle.
    VehicleModel* m = model();
    if (!m || !v->engineOn) return;
    const float throttle = v->controlEnabled ? std::clamp(v->throttle, 0.0f, 1.0f) : 0.0f;
    exhaustDebt_ += (1.5f + 10 * throttle) * dt;
    const Vec3 dir = m->exhaustDirection();
    while (exhaustDebt_ >= 1) {
        exhaustDebt_ -= 1;
        for (const Vec3& at : m->exhaustPositions()) {
            ParticleField::Puff p;
            p.position = at;
            p.velocity =
                velocity * 0.6f + dir * (1.2f + 1.5f * throttle) + Vec3(random() - 0.5f, 0.4f, random() - 0.5f) * 0.3f;
            const float shade = 0.9f + 0.2f * random() - 0.35f * throttle;
            p.colour = {kExhaust.r * shade, kExhaust.g * shade, kExhaust.b * shade, 1};
            p.size = 0.12f + 0.1f * throttle;
            p.growth = 0.5f + 0.5f * throttle;
            p.life = 0.7f + 0.5f * random();
            field.emit(p);
        }
    }
}

RV_REFLECT(VehicleEffects) {
    c.field("waterLevel", &VehicleEffects::waterLevel);
    c.field("wet", &VehicleEffects::wet);
    c.field("dustColour", &VehicleEffects::dustColour);
}

}  // namespace rv::game
