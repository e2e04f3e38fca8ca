// The guidance panels as members of the harness's {"do":"state"}: "hud.next" reads the manoeuvre
// the turn panel shows ({"turn":"left","metres":120,…}, null while it shows none), "hud.parking"
// the parking guide, "hud.reversing" the sensors, "hud.goalMarked" the goal glowing in the world
// "hud.map" whether the map screen is open and "hud.turnChimes" the manoeuvres rung in and the
// chimes heard of them.
#include "engine/core/Engine.h"
#include "game/control/AreaMapScreen.h"
#include "game/control/GoalMarkers.h"
#include "game/control/ParkingGuide.h"
#include "game/control/TurnPanel.h"
#include "game/world/RoadGraph.h"
#include "game/world/RoadNetwork.h"
#include "game/world/TurnAdvisor.h"
#include "harness/HarnessCommands.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace rv::game {
namespace {

nlohmann::json shown(const Manoeuvre& m, int metres) {
    nlohmann::json j{
        {"turn", m.turn}, {"metres", metres}, {"glyph", TurnAdvisor::glyph(m)}, {"caption", TurnAdvisor::caption(m)}};
    if (!m.side.empty()) j["side"] = m.side;
    if (m.turn == "roundabout") j["exit"] = m.exit;
    // The graph's nodes it is made at, for a script to tell junctions apart.
    RoadNetwork* net = RoadNetwork::find();
    if (const RoadGraph* g = net ? net->roads() : nullptr) {
        nlohmann::json ids = nlohmann::json::array();
        for (int n : m.nodes) ids.push_back(g->nodes()[static_cast<std::size_t>(n)].id);
        j["at"] = std::move(ids);
    }
    return j;
}

nlohmann::json text(const Ref<UiText>& t) { return t ? nlohmann::json(t->text) : nlohmann::json(nullptr); }

void contributeAids(nlohmann::json& hud) {
    if (ParkingGuide* pg = ParkingGuide::instance.get()) {
        hud["parking"] = pg->shown() ? nlohmann::json{{"distance", text(pg->distanceText)},
                                                      {"straight", pg->straight()},
                                                      {"text", text(pg->straightText)},
                                                      {"metres", std::round(pg->metres() * 10) / 10}}
                                     : nlohmann::json(nullptr);
        bool sensing = pg->sensorPanel && pg->sensorPanel->activeInHierarchy();
        hud["reversing"] =
            sensing ? nlohmann::json{{"behind", std::round(pg->behind() * 10) / 10}, {"text", text(pg->sensorText)}}
                    : nlohmann::json(nullptr);
    }
    if (GoalMarkers* gm = GoalMarkers::instance.get())
        hud["goalMarked"] = gm->marked().empty() ? nlohmann::json(nullptr) : nlohmann::json(gm->marked());
    if (AreaMapScreen* map = AreaMapScreen::instance.get()) hud["map"] = map->shown();
}

void contribute(nlohmann::json& state) {
    if (!Engine::hasCurrent()) return;
    TurnPanel* tp = TurnPanel::instance.get();
    if (!tp) return;
    if (!state["hud"].is_object()) state["hud"] = nlohmann::json::object();
    contributeAids(state["hud"]);
    nlohmann::json next(nullptr);
    if (tp->next() && tp->panel && tp->panel->activeInHierarchy()) {
        next = shown(*tp->next(), tp->shownMetres());
        next["then"] = tp->then() ? shown(*tp->then(), tp->thenMetres()) : nlohmann::json(nullptr);
    }
    if (!state["hud"].is_object()) state["hud"] = nlohmann::json::object();
    state["hud"]["next"] = std::move(next);
    state["hud"]["turnChimes"] = {{"rung", tp->chimes()}, {"heard", tp->chimesPlayed()}};
}

[[maybe_unused]] const bool g_turns = addHarnessStateContributor(contribute);

}  // namespace
}  // namespace rv::game
