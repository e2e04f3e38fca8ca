#pragma once
// The instruments of the driving panel: the speed in km/h, the drive state (D with the gear, N,
// R), which way the semi-automatic gear button will drive, and the cargo still on the truck.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"
#include "engine/ui/UiText.h"

#include <string>

namespace rv::game {

class VehicleController;

class DrivingInstruments : public rv::Behaviour {
public:
    static rv::Ref<DrivingInstruments> instance;

    rv::Ref<rv::UiText> speedText;       ///< "42"
    rv::Ref<rv::UiText> gearText;        ///< "D3", "N", "R"
    rv::Ref<rv::UiText> gearButtonText;  ///< the gear button's label: "D" or "R", where it will drive
    rv::Ref<rv::UiText> cargoText;       ///< "2/2"
    rv::Ref<rv::SceneNode> cargoDisplay; ///< shown only while the driven vehicle carries cargo

    /// The vehicle the panel reads: the one the level's camera follows (null on foot).
    static VehicleController* drivenVehicle();
    /// The drive state as the panel shows it.
    static std::string driveState(const VehicleController& v, bool automatic);

    void awake() override;
    void onDestroy() override;
    void lateUpdate() override;
};

} // namespace rv::game
