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
        if (key != "do" && key != "expect" && key != "node" && key != "at" && key != "back" && key != "right" && key != "turn")
            throw HarnessError("unknown member \"" + key + "\" of place");
    if (!cmd.contains("node") || !cmd["node"].is_string()) throw HarnessError("missing string member \"node\"");
    if (!cmd.contains("at") || !cmd["at"].is_string()) throw HarnessError("\"at\" must be the path of a node to stand at");
    SceneNode* node = engine().findNode(cmd["node"].get<std::string>());
    if (!node) throw HarnessError("no node at path '" + cmd["node"].get<std::string>() + "'");
    SceneNode* at = engine().findNode(cmd["at"].get<std::string>());
    if (!at) throw HarnessError("no node at path '" + cmd["at"].get<std::string>() + "'");
    auto number = [&](const char* key, double limit, const char* what) {
        if (!cmd.contains(key)) return 0.0f;
        const json& v = cmd[key];
        if (!v.is_number() || !std::isfinite(v.get<double>()) || std::fabs(v.get<double>()) > limit)
            throw HarnessError(std::string("\"") + key + "\" must be a number of " + what);
        return v.get<float>();
    };
    float back = number("back", 1000, "metres from -1000 to 1000");
    float right = number("right", 1000, "metres from -1000 to 1000");
    float turn = number("turn", 180, "degrees from -180 to 180");
    // On the place's heading (its forward, flat), `back` metres before it and `right` metres to
    // its right, then turned by `turn` degrees.
    Vec3 f = at->forward();
    f.y = 0;
    f = glm::length(f) > 1e-4f ? glm::normalize(f) : Vec3(0, 0, 1);
    Vec3 r(f.z, 0, -f.x);
    node->setPosition(at->position() - f * back + r * right);
    float heading = glm::degrees(std::atan2(f.x, f.z)) + turn;
    node->setRotation(quatFromEuler(Vec3(0, heading, 0)));
    if (auto* rb = node->getComponent<Rigidbody>()) {
        rb->setVelocity(Vec3(0));
        rb->setAngularVelocity(Vec3(0));
    }
    Vec3 p = node->position(), h(std::sin(glm::radians(heading)), 0, std::cos(glm::radians(heading)));
    return json{{"position", {p.x, p.y, p.z}}, {"heading", {h.x, 0, h.z}}};
}

[[maybe_unused]] const bool g_place = registerHarnessCommand("place", placeCommand);

} // namespace
} // namespace rv::game
