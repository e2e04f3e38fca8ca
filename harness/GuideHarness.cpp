// The turn panel as members of the harness's {"do":"state"}: "hud.next" reads the manoeuvre the
// panel shows ({"turn":"left","metres":120,…}, null while it shows none).
#include "engine/core/Engine.h"
#include "game/control/TurnPanel.h"
#include "game/world/TurnAdvisor.h"
#include "harness/HarnessCommands.h"

#include <nlohmann/json.hpp>

namespace rv::game {
namespace {

nlohmann::json shown(const Manoeuvre& m, int metres) {
    nlohmann::json j{{"turn", m.turn}, {"metres", metres}, {"glyph", TurnAdvisor::glyph(m)}, {"caption", TurnAdvisor::caption(m)}};
    if (!m.side.empty()) j["side"] = m.side;
    if (m.turn == "roundabout") j["exit"] = m.exit;
    return j;
}

void contribute(nlohmann::json& state) {
    if (!Engine::hasCurrent()) return;
    TurnPanel* tp = TurnPanel::instance.get();
    if (!tp) return;
    nlohmann::json next(nullptr);
    if (tp->next() && tp->panel && tp->panel->activeInHierarchy()) {
        next = shown(*tp->next(), tp->shownMetres());
        next["then"] = tp->then() ? shown(*tp->then(), tp->thenMetres()) : nlohmann::json(nullptr);
    }
    if (!state["hud"].is_object()) state["hud"] = nlohmann::json::object();
    state["hud"]["next"] = std::move(next);
}

[[maybe_unused]] const bool g_turns = addHarnessStateContributor(contribute);

} // namespace
} // namespace rv::game
