// What the player sees, as members of the harness's {"do":"state"}: the camera's view and
// whether its line of sight to what it follows is clear.
#include "engine/core/Engine.h"
#include "game/vehicle/ChaseCamera.h"
#include "harness/HarnessCommands.h"

#include <nlohmann/json.hpp>

namespace rv::game {
namespace {

[[maybe_unused]] const bool g_camera = addHarnessStateContributor([](nlohmann::json& state) {
    ChaseCamera* cam = engine().findObjectOfType<ChaseCamera>();
    state["cameraView"] = cam ? nlohmann::json(cam->viewName()) : nlohmann::json(nullptr);
    state["cameraLineOfSight"] = cam ? nlohmann::json(cam->lineOfSightClear) : nlohmann::json(nullptr);
});

} // namespace
} // namespace rv::game
