// The drive state the panel shows, for each gearbox and what the vehicle is doing.
#include "game/level/DrivingInstruments.h"
#include "game/vehicle/VehicleController.h"

#include <gtest/gtest.h>

namespace {

using namespace rv::game;

TEST(DrivingInstrumentsTest, DriveStateNamesTheGearOrNeutralOrReverse) {
    struct Row {
        bool automatic;
        int gear;
        bool reverseSelected;
        float speed, throttle;
        bool engineOn;
        const char* shown;
    };
    const Row rows[] = {
        {true, 1, false, 0, 0, true, "N"},       // standing, no gas: neutral
        {true, 1, false, 0, 0.5f, true, "D1"},   // pulling away
        {true, 3, false, 48, 0, true, "D3"},     // rolling in third without gas
        {true, -1, false, 4, 0, true, "R"},      // backing up on the brake pedal
        {true, 2, false, 20, 0.8f, false, "N"},  // engine off
        {false, 1, false, 0, 0, true, "D1"},     // semi-automatic: the chosen direction even at rest
        {false, -1, true, 0, 0, true, "R"},
    };
    for (const Row& r : rows) {
        VehicleController v;
        v.gear = r.gear;
        v.reverseSelected = r.reverseSelected;
        v.currentSpeed = r.speed;
        v.throttle = r.throttle;
        v.engineOn = r.engineOn;
        EXPECT_EQ(DrivingInstruments::driveState(v, r.automatic), r.shown)
            << (r.automatic ? "automatic" : "semi-automatic") << " gear " << r.gear << " at " << r.speed << " km/h";
    }
}

} // namespace
