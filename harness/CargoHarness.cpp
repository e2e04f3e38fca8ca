// What the harness's {"do":"state"} shows of the cargo: the pieces of the active cargo and how
// many of them are still on the vehicle (null outside a level).
#include "engine/core/Engine.h"
#include "game/level/CargoActivator.h"
#include "harness/HarnessCommands.h"

#include <nlohmann/json.hpp>

namespace rv::game {

namespace {
void contribute(nlohmann::json& state) {
    CargoActivator* cargo = Engine::hasCurrent() ? Engine::current().findObjectOfType<CargoActivator>() : nullptr;
    if (!cargo) {
        state["cargo"] = nullptr;
        return;
    }
    state["cargo"] = {{"pieces", cargo->cargoPieces()}, {"onBoard", cargo->cargoOnBoard()}};
}

[[maybe_unused]] const bool registered = addHarnessStateContributor(contribute);
} // namespace

} // namespace rv::game
