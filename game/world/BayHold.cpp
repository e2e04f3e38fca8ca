#include "game/world/BayHold.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/VehicleController.h"
#include "game/world/RoadNetwork.h"

namespace rv::game {

bool BayHold::inBay(const rv::Vec3& p) const {
    if (const rv::SceneNode* park = parking.get()) {
        rv::Vec3 d = p - park->position();
        if (d.x * d.x + d.z * d.z <= parkingRadius * parkingRadius) return true;
    }
    if (!network_) network_ = RoadNetwork::find();  // once: a scene search each step is dear
    const RoadNetwork* net = network_.get();
    const RoadGraph* g = net ? net->roads() : nullptr;
    if (!g) return false;
    RoadPoint q = g->nearest(p);
    if (q.edge < 0) return false;
    const RoadEdge& e = g->edges()[static_cast<std::size_t>(q.edge)];
    return e.style == "bay" && q.distance <= e.width / 2 + bayMargin;
}

void BayHold::release() {
    if (!held) return;
    held = false;
    if (rv::SceneNode* n = vehicle.get())
        if (auto* body = n->getComponent<rv::Rigidbody>()) {
            body->setKinematic(false);
            body->setVelocity(rv::Vec3(0));
            body->setAngularVelocity(rv::Vec3(0));
        }
}

void BayHold::onDisable() { release(); }

void BayHold::fixedUpdate() {
    rv::SceneNode* n = vehicle.get();
    auto* car = n && n->activeInHierarchy() ? n->getComponent<VehicleController>() : nullptr;
    auto* body = car ? n->getComponent<rv::Rigidbody>() : nullptr;
    if (!body) {
        still_ = 0;
        return;
    }
    // Asked to move: gas, or the brake held a moment (with the automatic gearbox it backs up
    // from a standstill); a brake that stops a roll asks for nothing. A truck left with its
    // controls off is never asked.
    braking_ = car->controlEnabled && car->brake > 0.1f ? braking_ + rv::engine().time.fixedDeltaTime : 0.0f;
    bool asked = car->controlEnabled && (car->throttle > 0.05f || braking_ >= reverseAfter);
    if (held) {
        drift = glm::length(n->position() - heldAt_);
        if (asked || !inBay(n->position())) release();  // driven off, or put somewhere else
        return;
    }
    bool still = !body->isKinematic() && glm::length(body->velocity()) < stillSpeed;
    still_ = still && !asked ? still_ + rv::engine().time.fixedDeltaTime : 0.0f;
    if (still_ < settleSeconds || !inBay(n->position())) return;
    held = true;
    drift = 0;
    heldAt_ = n->position();
    body->setVelocity(rv::Vec3(0));
    body->setAngularVelocity(rv::Vec3(0));
    body->setKinematic(true);
}

RV_REFLECT(BayHold) {
    c.field("vehicle", &BayHold::vehicle);
    c.field("parking", &BayHold::parking);
    c.field("parkingRadius", &BayHold::parkingRadius);
    c.field("bayMargin", &BayHold::bayMargin);
    c.field("stillSpeed", &BayHold::stillSpeed);
    c.field("settleSeconds", &BayHold::settleSeconds);
    c.field("reverseAfter", &BayHold::reverseAfter);
    c.field("held", &BayHold::held);
    c.field("drift", &BayHold::drift);
}

}  // namespace rv::game
