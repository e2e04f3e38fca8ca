#pragma once
// The instruments of the driving panel: the speed in km/h, the drive state (D with the gear, N,
// R), which way the semi-automatic gear button will drive, and the cargo still on the truck.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"
#include "engine/ui/UiText.h"

#include <string>
#include <vector>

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
    /// Metres a piece of cargo may move from its place on the truck and still count as kept.
    float cargoKeptMetres = 1.5f;

    /// The drive state as the panel shows it.
    static std::string driveState(const VehicleController& v, bool automatic);
    /// Pieces of the truck's selected cargo still in their place, and how many it started with.
    int cargoKept() const;
    int cargoTotal() const { return static_cast<int>(pieces_.size()); }

    void awake() override;
    void onDestroy() override;
    void lateUpdate() override;

private:
    VehicleController* driven() const;
    void collectCargo();
    bool collected_ = false;
    struct Piece {
        rv::Ref<rv::SceneNode> node;
        rv::Ref<rv::SceneNode> truck;
        rv::Vec3 localStart;
    };
    std::vector<Piece> pieces_;
};

} // namespace rv::game
