// The harness command "autopilot": drive a vehicle or walk the character to a list of places
// through the controls only (see Autopilot and docs/harness.md).
#include "engine/core/Engine.h"
#include "game/control/OnFootController.h"
#include "harness/Autopilot.h"
#include "harness/HarnessCommands.h"
#include "game/world/Guidance.h"
#include "game/vehicle/VehicleController.h"

#include "harness/TurnWatch.h"

#include <nlohmann/json.hpp>

#include <optional>

#include <cmath>
#include <string>
#include <vector>

namespace rv::game {
namespace {

using json = nlohmann::json;

// An absent member yields the fallback as it stands, without a range check. A present one is
// tested as a double before it is narrowed to float, and a value outside lo to hi throws instead
// of being clamped: a speed of 250 against 1 to 200 is an error, not 200.
float number(const json& cmd, const char* key, float lo, float hi, float fallback) {
    if (!cmd.contains(key)) return fallback;
    const json& v = cmd[key];
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi)
        throw HarnessError(std::string("\"") + key + "\" must be a number from " + std::to_string(static_cast<int>(lo)) +
                           " to " + std::to_string(static_cast<int>(hi)));
    return v.get<float>();
}

// Points and node paths may be mixed in one list and keep their order. One bad entry throws, so
// the caller never gets a partial route.
std::vector<Vec3> places(const json& to) {
    if (!to.is_array() || to.empty()) throw HarnessError("\"to\" must be \"guidance\" or a non-empty list of [x, y, z] or node paths");
    std::vector<Vec3> out;
    for (const json& p : to) {
        if (p.is_string()) {
            SceneNode* n = engine().findNode(p.get<std::string>());
            if (!n) throw HarnessError("no node at path '" + p.get<std::string>() + "'");
            // The node's position is read once, here. If the node moves later, the route still
            // leads to where it stood when the command ran.
            out.push_back(n->position());
        } else if (p.is_array() && p.size() == 3 && p[0].is_number() && p[1].is_number() && p[2].is_number()) {
            Vec3 v(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
            // Tested after the narrowing to float, since a JSON number such as 1e300 is finite as
            // a double but too large for a float.
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
                throw HarnessError("a place must be finite");
            out.push_back(v);
        } else {
            throw HarnessError("\"to\" must be a non-empty list of [x, y, z] or node paths");
        }
    }
    return out;
}

json status(const Autopilot& ap) {
    json s;
    SceneNode& n = ap.node();
    Vec3 p = n.position();
    s["node"] = n.path();
    s["mode"] = ap.mode();
    s["via"] = ap.via();
    s["engaged"] = ap.enabled();
    s["waypoint"] = ap.currentWaypoint;
    s["waypoints"] = ap.waypoints.size();
    s["arrived"] = ap.arrived;
    s["seconds"] = ap.seconds;
    s["steps"] = ap.steps;
    s["distance"] = ap.distanceLeft();
    s["guidance"] = ap.followGuidance;
    s["carsMet"] = ap.carsMet;
    s["metTraffic"] = ap.carsMet > 0;
    s["trafficGap"] = ap.trafficGap;
    s["position"] = json::array({p.x, p.y, p.z});
    if (auto* v = n.getComponent<VehicleController>()) s["speedKmh"] = v->currentSpeed;
    return s;
}

// Without "node" it lists the autopilots. With it, "release" answers at once, "to" engages, and
// "wait" then runs frames, so one command can both start a drive and wait for its end. With none
// of these it only reports the status.
json autopilotCommand(const json& cmd) {
    static const char* const known[] = {"do",   "expect",  "node", "to",      "speed", "radius",
                                        "stop", "release", "wait", "timeout", "turns"};
    for (auto& [key, _] : cmd.items()) {
        bool ok = false;
        for (const char* k : known) ok = ok || key == k;
        if (!ok) throw HarnessError("unknown member \"" + key + "\" of autopilot");
    }
    if (!cmd.contains("node")) {
        // Only "do" and an optional "expect" may stand without a node.
        // {"do":"autopilot","speed":30} has two members where one is allowed, so it is refused
        // instead of being answered with the list.
        if (cmd.size() > (cmd.contains("expect") ? 2u : 1u)) throw HarnessError("missing string member \"node\"");
        json all = json::array();
        for (Autopilot* ap : engine().findObjectsOfType<Autopilot>()) all.push_back(status(*ap));
        return all;
    }
    if (!cmd["node"].is_string()) throw HarnessError("missing string member \"node\"");
    std::string path = cmd["node"].get<std::string>();
    SceneNode* node = engine().findNode(path);
    if (!node) throw HarnessError("no node at path '" + path + "'");
    Autopilot* ap = node->getComponent<Autopilot>();

    if (cmd.contains("release")) {
        if (!ap) throw HarnessError("no autopilot on " + path);
        ap->release();
        ap->setEnabled(false);
        return status(*ap);
    }
    if (cmd.contains("to")) {
        if (!node->getComponent<VehicleController>() && !node->getComponent<OnFootController>())
            throw HarnessError(path + " has neither a VehicleController nor an OnFootController");
        // Any other plain string goes on to places(), which refuses it because it is not a list.
        bool guided = cmd["to"].is_string() && cmd["to"].get<std::string>() == "guidance";
        if (guided && !Guidance::instance) throw HarnessError("this scene has no guidance");
        std::vector<Vec3> to = guided ? std::vector<Vec3>{} : places(cmd["to"]);
        // A node carrying both controllers counts as a vehicle, so the button check and the 1 m
        // radius do not apply to it.
        bool onFoot = !node->getComponent<VehicleController>();
        if (onFoot) {
            // The character walks with its panel's buttons, as a player's finger does.
            auto* walker = node->getComponent<OnFootController>();
            if (!walker->forwardButton || !walker->leftButton || !walker->rightButton)
                throw HarnessError("the OnFootController has no forward, left and right buttons");
        }
        float speed = number(cmd, "speed", 1, 200, 30);
        float radius = number(cmd, "radius", 0.1f, 100, onFoot ? 1.0f : 4.0f);
        if (cmd.contains("stop") && !cmd["stop"].is_boolean()) throw HarnessError("\"stop\" must be true or false");
        // Added only once the places, speed, radius and "stop" have passed, so an error in one of
        // them leaves the node without a new component and a running autopilot with its old
        // settings.
        if (!ap) ap = node->addComponent<Autopilot>();
        ap->speedKmh = speed;
        ap->reachRadius = radius;
        ap->stopAtEnd = !cmd.contains("stop") || cmd["stop"].get<bool>();
        if (guided) ap->engageGuidance();
        else ap->engage(std::move(to));
    } else if (!ap) {
        throw HarnessError("no autopilot on " + path);
    }

    if (cmd.contains("wait")) {
        if (!cmd["wait"].is_boolean()) throw HarnessError("\"wait\" must be true or false");
        if (cmd["wait"].get<bool>()) {
            // Frames at the harness's own frame time, until the place is reached, the game
            // freezes (a level's end), the node goes, or the time is up.
            float dt = engine().time.unscaledDeltaTime;
            // The frame time is the divisor of the frame count below, so it has to be positive.
            if (dt <= 0) throw HarnessError("run a frame before waiting on the autopilot");
            float timeout = number(cmd, "timeout", 0, 3600, 120);
            // A frame can destroy the node and its autopilot, so from here on they are reached
            // through this reference, which is tested again after each frame.
            Ref<Autopilot> ref(ap);
            std::string ended = "timeout";
            if (cmd.contains("turns") && !cmd["turns"].is_boolean())
                throw HarnessError("\"turns\" must be true or false");
            std::optional<TurnWatch> turns;
            if (cmd.value("turns", false)) turns.emplace(ap->node());
            // The timeout is game frames, not real time, rounded up: 1 s at 0.3 s a frame gives 4
            // frames. A timeout of 0 runs none.
            for (int i = 0, n = static_cast<int>(std::ceil(timeout / dt)); i < n; ++i) {
                if (!ref || !ref->node().activeInHierarchy()) { ended = "gone"; break; }
                // Tested before the freeze, so an arrival that also ends the level is reported as
                // "arrived".
                if (ref->arrived) { ended = "arrived"; break; }
                if (engine().time.timeScale == 0) { ended = "frozen"; break; }
                engine().frame(dt);
                if (turns && ref) turns->sample();
            }
            if (!ref) return json{{"node", path}, {"ended", "gone"}};
            json s = status(*ref);
            // The loop tests for arrival before a frame, not after it, so arriving in the very
            // last frame leaves "timeout" behind and is corrected here.
            if (ended == "timeout" && ref->arrived) ended = "arrived";
            s["ended"] = ended;
            if (turns) s["turns"] = turns->result();
            return s;
        }
    }
    return status(*ap);
}

// The initialiser makes the call that registers the command at program start; the bool only gives
// that call a place to stand.
[[maybe_unused]] const bool g_autopilot = registerHarnessCommand("autopilot", autopilotCommand);

} // namespace

} // namespace rv::game
