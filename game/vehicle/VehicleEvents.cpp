/*
 * Supplies each engine's vehicle events as a default service, looked up on every call.
 */
#include "game/vehicle/VehicleEvents.h"

#include "engine/core/Engine.h"

#include <memory>

namespace rv::game {
namespace {
// The constant exists so that its initialiser performs the registration.
const bool registered = rv::registerDefaultService<VehicleEvents>([](rv::Engine&) {
    return std::make_shared<VehicleEvents>();
});
} // namespace

VehicleEvents& vehicleEvents() { return *rv::engine().service<VehicleEvents>(); }

} // namespace rv::game
