// The harness command "place": puts a node (a vehicle, the character) at a place and heading,
// standing still, so a test can start a manoeuvre somewhere on a long route (docs/harness.md).
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "harness/HarnessCommands.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

namespace rv::game {
namespace {

using json = nlohmann::json;

json placeCommand(const json& cmd) {
    for (auto& [key, _] : cmd.items())
        if (key != "do" && key != "expect" && key != "node" && key != "at" && key != "back")
            throw HarnessError("unknown member \"" + key + "\" of place");
    if (!cmd.contains("node") || !cmd["node"].is_string()) throw HarnessError("missing string member \"node\"");
    if (!cmd.contains("at") || !cmd["at"].is_string()) throw HarnessError("\"at\" must be the path of a node to stand at");
    SceneNode* node = engine().findNode(cmd["node"].get<std::string>());
    if (!node) throw HarnessError("no node at path '" + cmd["node"].get<std::string>() + "'");
    SceneNode* at = engine().findNode(cmd["at"].get<std::string>());
    if (!at) throw HarnessError("no node at path '" + cmd["at"].get<std::string>() + "'");
    float back = 0;
    if (cmd.contains("back")) {
        if (!cmd["back"].is_number() || !std::isfinite(cmd["back"].get<double>()) || std::fabs(cmd["back"].get<double>()) > 1000)
            throw HarnessError("\"back\" must be a number of metres from -1000 to 1000");
        back = cmd["back"].get<float>();
    }
    // On the place's heading (its forward, flat), `back` metres before it.
    Vec3 f = at->forward();
    f.y = 0;
    f = glm::length(f) > 1e-4f ? glm::normalize(f) : Vec3(0, 0, 1);
    node->setPosition(at->position() - f * back);
    node->setRotation(quatFromEuler(Vec3(0, glm::degrees(std::atan2(f.x, f.z)), 0)));
    if (auto* rb = node->getComponent<Rigidbody>()) {
        rb->setVelocity(Vec3(0));
        rb->setAngularVelocity(Vec3(0));
    }
    Vec3 p = node->position();
    return json{{"position", {p.x, p.y, p.z}}, {"heading", {f.x, 0, f.z}}};
}

[[maybe_unused]] const bool g_place = registerHarnessCommand("place", placeCommand);

} // namespace
} // namespace rv::game
