// The end screens, the first-level hints and the cargo warning as members of the driving panel's
// state ({"do":"state"} → hud): endReason (the cause the end screen names, null while none
// shows), finish (the finish's breakdown), hint (the hint on screen, null when none),
// cargoShifting, and in the car-transport level transport (the car to drive, its slot, the arrow).
#include "engine/core/Engine.h"
#include "game/control/TransportGuide.h"
#include "game/level/CargoShiftWarning.h"
#include "game/level/FirstLevelHints.h"
#include "game/level/LevelConstants.h"
#include "game/level/RunEndReport.h"
#include "harness/HarnessCommands.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace rv::game {
namespace {

nlohmann::json& hudOf(nlohmann::json& state) {
    nlohmann::json& h = state["hud"];
    if (!h.is_object()) h = nlohmann::json::object();
    return h;
}

[[maybe_unused]] const bool g_ends = addHarnessStateContributor([](nlohmann::json& state) {
    if (RunEndReport* r = RunEndReport::instance.get()) {
        nlohmann::json& h = hudOf(state);
        h["endReason"] = r->endReason.empty() ? nlohmann::json(nullptr) : nlohmann::json(r->endReason);
        h["finish"] = r->endReason != causes::Delivered
                          ? nlohmann::json(nullptr)
                          : nlohmann::json{{"timeTaken", static_cast<int>(r->timeTaken)},
                                           {"timeLimit", static_cast<int>(r->timeLimit)},
                                           {"cargoKept", r->cargoKept},
                                           {"cargoPieces", r->cargoPieces},
                                           {"money", r->moneyEarned},
                                           {"bestTime", r->bestTime},
                                           {"newBest", r->newBest},
                                           {"text", r->breakdownText ? r->breakdownText->text : ""}};
    }
    if (FirstLevelHints* hints = FirstLevelHints::instance.get()) {
        nlohmann::json& h = hudOf(state);
        h["hint"] = hints->current().empty() ? nlohmann::json(nullptr) : nlohmann::json(hints->current());
    }
    if (CargoShiftWarning* w = CargoShiftWarning::instance.get()) hudOf(state)["cargoShifting"] = w->shifting;
    if (TransportGuide* t = TransportGuide::instance.get()) {
        auto text = [](const rv::Ref<rv::UiText>& l) { return l ? nlohmann::json(l->text) : nlohmann::json(nullptr); };
        hudOf(state)["transport"] = {{"car", t->car().empty() ? nlohmann::json(nullptr) : nlohmann::json(t->car())},
                                     {"slot", t->slot().empty() ? nlohmann::json(nullptr) : nlohmann::json(t->slot())},
                                     {"arrow", t->panel && t->panel->activeInHierarchy()},
                                     {"bearing", std::lround(t->bearing())},
                                     {"distance", text(t->distanceText)},
                                     {"line", text(t->hintText)}};
    }
});

}  // namespace
}  // namespace rv::game
