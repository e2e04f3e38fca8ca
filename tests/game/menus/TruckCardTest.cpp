#include "game/menus/TruckCard.h"
#include "game/vehicle/VehicleTuning.h"

#include <gtest/gtest.h>

using namespace rv::game;

// The card reads the same tuning a level gives the truck by its preset name, so the figures
// the garage shows are the ones the truck drives with.
TEST(TruckCard, FiguresAreThoseOfTheTuningALevelDrives) {
    for (int k = 0; k < VehicleTuning::kGarageTrucks; ++k) {
        const VehicleTuning driven = VehicleTuning::byName(VehicleTuning::garageTruckName(k));
        EXPECT_FLOAT_EQ(TruckCard::figure(k, TruckCard::Pull, 0), driven.maxEngineForce / 1000) << k;
        EXPECT_FLOAT_EQ(TruckCard::figure(k, TruckCard::Mass, 0), driven.mass / 1000) << k;
        EXPECT_FLOAT_EQ(TruckCard::figure(k, TruckCard::TopSpeed, 0), driven.topSpeedKmh) << k;
        EXPECT_FLOAT_EQ(TruckCard::figure(k, TruckCard::ZeroTo50, 0), driven.secondsTo(50)) << k;
        EXPECT_FLOAT_EQ(TruckCard::figure(k, TruckCard::TurningCircle, 0), driven.turningCircle()) << k;
        EXPECT_EQ(TruckCard::figure(k, TruckCard::Cargo, 700), 700) << k;
        // Plausible for a laden flatbed: some seconds to 50 km/h, a town street's turning circle.
        EXPECT_GT(driven.secondsTo(50), 3.0f) << k;
        EXPECT_LT(driven.secondsTo(50), 30.0f) << k;
        EXPECT_GT(driven.turningCircle(), 10.0f) << k;
        EXPECT_LT(driven.turningCircle(), 40.0f) << k;
    }
}

TEST(TruckCard, BarsAreSharesOfTheBestTruck) {
    const std::array<int, 5> bonuses{200, 400, 600, 900, 1500};
    const auto strongest = TruckCard::bars(4, bonuses);
    EXPECT_FLOAT_EQ(strongest[TruckCard::Pull], 1.0f);
    EXPECT_FLOAT_EQ(strongest[TruckCard::Cargo], 1.0f);
    const auto first = TruckCard::bars(0, bonuses);
    EXPECT_FLOAT_EQ(first[TruckCard::Cargo], 200.0f / 1500.0f);
    EXPECT_FLOAT_EQ(first[TruckCard::Pull], 30.0f / 60.0f);
    // Lower is better for the time and the circle: the quickest truck fills its bar.
    float bestTime = 0;
    for (int k = 0; k < VehicleTuning::kGarageTrucks; ++k)
        bestTime = std::max(bestTime, TruckCard::bars(k, bonuses)[TruckCard::ZeroTo50]);
    EXPECT_FLOAT_EQ(bestTime, 1.0f);
    EXPECT_EQ(TruckCard::text(TruckCard::ZeroTo50, 8.14f), "8.1 s");
    EXPECT_EQ(TruckCard::text(TruckCard::Cargo, 1500), "+$1500");
}
