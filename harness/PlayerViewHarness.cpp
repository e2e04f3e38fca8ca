// What the player sees, as members of the harness's {"do":"state"}: the camera's view, whether
// its line of sight to what it follows is clear, the driving panel's instruments and the
// guidance arrow and minimap, and the dialog on screen with those waiting their turn.
#include "engine/core/Engine.h"
#include "game/control/GuidanceDisplay.h"
#include "game/level/DrivingInstruments.h"
#include "game/menus/DialogQueue.h"
#include "game/vehicle/ChaseCamera.h"
#include "harness/HarnessCommands.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace rv::game {
namespace {

[[maybe_unused]] const bool g_camera = addHarnessStateContributor([](nlohmann::json& state) {
    ChaseCamera* cam = engine().findObjectOfType<ChaseCamera>();
    state["cameraView"] = cam ? nlohmann::json(cam->viewName()) : nlohmann::json(nullptr);
    state["cameraLineOfSight"] = cam ? nlohmann::json(cam->lineOfSightClear) : nlohmann::json(nullptr);
    DrivingInstruments* hud = DrivingInstruments::instance.get();
    auto text = [](const rv::Ref<rv::UiText>& t) { return t ? nlohmann::json(t->text) : nlohmann::json(nullptr); };
    // Other contributors add their own members to the panel's object: add to it, never replace it.
    if (hud) {
        nlohmann::json& h = state["hud"];
        if (!h.is_object()) h = nlohmann::json::object();
        h["speed"] = text(hud->speedText);
        h["gear"] = text(hud->gearText);
        h["gearButton"] = text(hud->gearButtonText);
        h["cargo"] = text(hud->cargoText);
    } else if (!state.contains("hud")) {
        state["hud"] = nullptr;
    }
    if (GuidanceDisplay* g = GuidanceDisplay::instance.get()) {
        nlohmann::json guidance{{"target", g->target().empty() ? nlohmann::json(nullptr) : nlohmann::json(g->target())},
                                {"bearing", std::lround(g->bearing())},
                                {"distance", text(g->distanceText)},
                                {"arrow", g->compass && g->compass->activeInHierarchy()},
                                {"minimap", g->minimapShown()}};
        if (state["hud"].is_null()) state["hud"] = nlohmann::json::object();
        state["hud"]["guidance"] = std::move(guidance);
    }
    DialogQueue* dq = DialogQueue::instance.get();
    std::string shown = dq ? dq->active() : "";
    state["dialog"] = shown.empty() ? nlohmann::json(nullptr) : nlohmann::json(shown);
    state["dialogsWaiting"] = dq ? nlohmann::json(dq->waiting()) : nlohmann::json::array();
});

} // namespace
} // namespace rv::game
