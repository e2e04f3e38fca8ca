#include "game/vehicle/VehicleControlSettings.h"

namespace rv::game {

VehicleControlSettings& VehicleControlSettings::get() {
    static VehicleControlSettings settings;
    return settings;
}

void VehicleControlSettings::reset() { get() = VehicleControlSettings{}; }

} // namespace rv::game
