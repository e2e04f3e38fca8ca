/*
 * Registers a factory for the settings and hands them out by reference, so a change by one caller
 * is seen by others on the same engine.
 */
#include "game/vehicle/VehicleControlSettings.h"

#include "engine/core/Engine.h"

#include <memory>

namespace rv::game {
namespace {
[[maybe_unused]] const bool registered = registerDefaultService<VehicleControlSettings>(
    [](Engine&) { return std::make_shared<VehicleControlSettings>(); });
} // namespace

// The service pointer is dereferenced unchecked, so an engine must be current.
VehicleControlSettings& VehicleControlSettings::get() { return *engine().service<VehicleControlSettings>(); }

} // namespace rv::game
