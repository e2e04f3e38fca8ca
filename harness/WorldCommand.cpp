// The harness command "world": where every vehicle and the character stand and which way they
// face (bodies at their last physics step), so two runs of a level (the window's and the
// harness's) can be compared body by body.
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "game/control/OnFootController.h"
#include "game/platform/Tags.h"
#include "game/vehicle/VehicleController.h"
#include "harness/HarnessCommands.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <set>
#include <string>
#include <typeindex>

namespace rv::game {
namespace {

using json = nlohmann::json;

json body(const SceneNode& n) {
    // A body as the simulation has it at its last step: the node may be drawn between two
    // steps, and where between them depends on the frame lengths, not on the game.
    Vec3 p = n.position();
    Quat q = n.rotation();
    if (const Rigidbody* rb = n.getComponent<Rigidbody>()) rb->stepPose(p, q);
    const Vec3 f = q * Vec3(0, 0, 1);
    // Heading in degrees about the vertical, 0 along +z, positive turning towards +x.
    const double heading = std::hypot(f.x, f.z) > 1e-6f ? glm::degrees(std::atan2(f.x, f.z)) : 0.0;
    return json{
        {"path", n.path()}, {"position", {p.x, p.y, p.z}}, {"heading", heading}, {"active", n.activeInHierarchy()}};
}

json worldCommand(const json& cmd) {
    for (auto& [key, _] : cmd.items())
        if (key != "do" && key != "expect") throw HarnessError("unknown member \"" + key + "\" of world");
    json vehicles = json::array();
    std::set<const SceneNode*> seen;
    // Driven vehicles (the player's, traffic under way), then the cars parked by the road.
    for (Component* c : engine().findObjectsOfClass(*Registry::find(std::type_index(typeid(VehicleController))), true))
        if (seen.insert(&c->node()).second) vehicles.push_back(body(c->node()));
    engine().forEachScene([&](Scene& s) {
        s.forEachNode([&](SceneNode& n) {
            if (n.tag == tags::TrafficCar && seen.insert(&n).second) vehicles.push_back(body(n));
        });
    });
    json character = nullptr;
    for (Component* c : engine().findObjectsOfClass(*Registry::find(std::type_index(typeid(OnFootController))), true)) {
        character = body(c->node());
        break;
    }
    return json{{"vehicles", std::move(vehicles)}, {"character", std::move(character)}};
}

[[maybe_unused]] const bool g_world = registerHarnessCommand("world", worldCommand);

}  // namespace
}  // namespace rv::game
