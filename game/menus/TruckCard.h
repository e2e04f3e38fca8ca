#pragma once
// The garage's figures of the truck shown: pull, mass, top speed, 0-50 km/h, turning circle and
// cargo bonus, each as a number and a bar against the best of the five trucks. The figures come
// from the tuning the truck drives with in a level and the bonus the garage pays.
#include "engine/core/Behaviour.h"
#include "game/menus/VehicleSelection.h"

#include <array>
#include <string>

namespace rv::game {

class TruckCard : public rv::Behaviour {
public:
    static constexpr int Rows = 6;
    enum Row { Pull, Mass, TopSpeed, ZeroTo50, TurningCircle, Cargo };

    rv::Ref<VehicleSelection> garage;
    rv::Ref<rv::SceneNode> panel;  ///< holds Row0 … Row5, each with Name, Fill and Value
    int shown = -1;                ///< the truck the card shows now

    /// Truck k's figure for a row, in the unit the card shows (kN, t, km/h, s, m, $).
    static float figure(int truck, Row row, int cargoBonus);
    /// The figure as the card prints it, e.g. "60 kN", "12.4 s", "+$500".
    static std::string text(Row row, float value);
    static const char* name(Row row);
    /// 0..1 against the best of the five (the lowest for the time and the circle).
    static std::array<float, Rows> bars(int truck, const std::array<int, 5>& cargoBonuses);

    void update() override;

private:
    void show(int truck);
};

}  // namespace rv::game
