// The harness command "guidance" (the next goal and the way there along the roads) and the
// "traffic" member of {"do":"state"} (see docs/harness.md).
#include "engine/core/Engine.h"
#include "game/world/Guidance.h"
#include "game/world/RoadTraffic.h"
#include "harness/HarnessCommands.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace rv::game {
namespace {

using json = nlohmann::json;

json guidanceCommand(const json& cmd) {
    for (auto& [key, _] : cmd.items())
        if (key != "do" && key != "expect") throw HarnessError("unknown member \"" + key + "\" of guidance");
    json out{{"goal", nullptr}, {"distance", 0}, {"path", json::array()}};
    Guidance* g = Guidance::instance.get();
    if (!g) return out;
    Guidance::Plan p = g->plan();
    if (p.goal.empty()) return out;
    out["goal"] = p.goal;
    out["distance"] = std::round(p.distance * 10) / 10;
    for (const Vec3& q : p.path) out["path"].push_back({q.x, q.y, q.z});
    // The whole way still ahead of what the player controls (through the checkpoint to the
    // parking place, or on foot to the house), as the autopilot follows it.
    float route = 0;
    if (SceneNode* body = g->playerBody()) {
        std::vector<Vec3> way = g->route(*body, body == g->character.get());
        for (std::size_t i = 1; i < way.size(); ++i) route += std::hypot(way[i].x - way[i - 1].x, way[i].z - way[i - 1].z);
    }
    out["route"] = std::round(route * 10) / 10;
    return out;
}

void contribute(json& state) {
    if (!Engine::hasCurrent()) return;
    state["traffic"] = {{"cars", RoadTraffic::carCount()}, {"moving", RoadTraffic::movingCount()}};
}

[[maybe_unused]] const bool g_guidance = registerHarnessCommand("guidance", guidanceCommand);
[[maybe_unused]] const bool g_state = addHarnessStateContributor(contribute);

} // namespace
} // namespace rv::game
