/*
 * Fills the garage card with one truck's figures, each as text and as a bar relative to the best
 * truck. update() compares the garage's counter with shown and calls show() on a change. show()
 * collects the bonuses from the garage, gets the bar lengths from bars() and writes both into the
 * panel's row nodes, found by name. figure() is the common source of the printed values and the
 * bars, so the two agree.
 */
#include "game/menus/TruckCard.h"

#include "engine/core/Reflection.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/vehicle/VehicleTuning.h"

#include <algorithm>
#include <cstdio>

namespace rv::game {

namespace {
// Also the loop bound over the five-element bonus arrays, so it can't go above 5 unless those grow
// too.
constexpr int kTrucks = VehicleTuning::kGarageTrucks;
bool lowerIsBetter(TruckCard::Row row) { return row == TruckCard::ZeroTo50 || row == TruckCard::TurningCircle; }
}  // namespace

float TruckCard::figure(int truck, Row row, int cargoBonus) {
    const VehicleTuning t = VehicleTuning::garageTruck(truck);
    switch (row) {
    // Divides by 1000 to reach the card's unit: a force of 60000 gives 60, printed as "60 kN".
    case Pull: return t.maxEngineForce / 1000.0f;
    case Mass: return t.mass / 1000.0f;
    case TopSpeed: return t.topSpeedKmh;
    case ZeroTo50: return t.secondsTo(50);
    case TurningCircle: return t.turningCircle();
    case Cargo: return static_cast<float>(cargoBonus);
    }
    return 0;
}

const char* TruckCard::name(Row row) {
    static const char* names[Rows] = {"PULL", "MASS", "TOP SPEED", "0-50 KM/H", "TURNING CIRCLE", "CARGO BONUS"};
    // Row values index this table directly, so the order must match the enum, and Rows itself is
    // not a valid argument.
    return names[row];
}

std::string TruckCard::text(Row row, float v) {
    char s[32];
    switch (row) {
    case Pull: std::snprintf(s, sizeof s, "%.0f kN", v); break;
    case Mass: std::snprintf(s, sizeof s, "%.1f t", v); break;
    case TopSpeed: std::snprintf(s, sizeof s, "%.0f km/h", v); break;
    case ZeroTo50: std::snprintf(s, sizeof s, "%.1f s", v); break;
    case TurningCircle: std::snprintf(s, sizeof s, "%.0f m", v); break;
    case Cargo: std::snprintf(s, sizeof s, "+$%.0f", v); break;
    }
    return s;
}

std::array<float, TruckCard::Rows> TruckCard::bars(int truck, const std::array<int, 5>& bonuses) {
    std::array<float, Rows> out{};
    for (int r = 0; r < Rows; ++r) {
        const Row row = static_cast<Row>(r);
        float best = 0;
        for (int k = 0; k < kTrucks; ++k) {
            float v = figure(k, row, bonuses[static_cast<std::size_t>(k)]);
            // The first truck seeds best; starting the minimum from 0 would leave it at 0 for
            // positive times and circles.
            best = k == 0 ? v : lowerIsBetter(row) ? std::min(best, v) : std::max(best, v);
        }
        const float v = figure(truck, row, bonuses[static_cast<std::size_t>(truck)]);
        // The ratio is turned over for rows where less is better: 10 s against a best of 8 s gives
        // 0.8, and a pull of 45 against 60 gives 0.75. A zero divisor gives an empty bar.
        float share = lowerIsBetter(row) ? (v > 0 ? best / v : 0) : (best > 0 ? v / best : 0);
        out[static_cast<std::size_t>(r)] = std::clamp(share, 0.0f, 1.0f);
    }
    return out;
}

void TruckCard::show(int truck) {
    // Set before the early return, so update() does not call again each frame for the same truck
    // when the panel is missing.
    shown = truck;
    VehicleSelection* g = garage.get();
    rv::SceneNode* p = panel.get();
    if (!g || !p) return;
    std::array<int, 5> bonuses{};
    for (int k = 0; k < kTrucks; ++k) bonuses[static_cast<std::size_t>(k)] = g->transportMoneyOf(k);
    const auto shares = bars(truck, bonuses);
    for (int r = 0; r < Rows; ++r) {
        rv::SceneNode* rowNode = p->find("Row" + std::to_string(r));
        // A panel without some of the rows or their children is accepted; what is there still gets
        // filled.
        if (!rowNode) continue;
        const Row row = static_cast<Row>(r);
        if (auto* n = rowNode->find("Name"))
            if (auto* t = n->getComponent<rv::UiText>()) t->text = name(row);
        if (auto* n = rowNode->find("Value"))
            if (auto* t = n->getComponent<rv::UiText>())
                t->text = text(row, figure(truck, row, bonuses[static_cast<std::size_t>(truck)]));
        if (auto* n = rowNode->find("Fill"))
            if (auto* img = n->getComponent<rv::UiImage>()) {
                img->filled = true;
                img->fillAmount = shares[static_cast<std::size_t>(r)];
            }
    }
}

void TruckCard::update() {
    // The garage pages by its own buttons; follow the truck it shows.
    VehicleSelection* g = garage.get();
    // shown starts at -1, so the first valid counter fills the card. The range check keeps the
    // index into the bonuses in bounds.
    if (g && g->counter != shown && g->counter >= 0 && g->counter < kTrucks) show(g->counter);
}

RV_REFLECT(TruckCard) {
    c.field("garage", &TruckCard::garage);
    c.field("panel", &TruckCard::panel);
    c.field("shown", &TruckCard::shown);
}

}  // namespace rv::game
