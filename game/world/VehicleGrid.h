#pragma once
// The vehicles under way, sorted into square cells of the ground by where they stand, so that a
// driver looking round reads the few near it instead of every vehicle of the level. Sorted
// again when a vehicle comes or goes or anything has moved since: within one step's scripts
// nothing moves, so one sorting serves every driver of the step.
#include "engine/base/Math.h"

#include <cstdint>
#include <vector>

namespace rv::game {

class VehicleController;

class VehicleGrid {
public:
    static constexpr float kCell = 32.0f;  // metres

    /// The grid of the running engine.
    static VehicleGrid& current();

    /// The live vehicles standing within `radius` metres of `at` across the ground, and perhaps
    /// a few more (whole cells are taken), in the order of the engine's live list. The radius
    /// grows by `longestHalves` times half the length of the longest live vehicle and `widths`
    /// times the width of the widest (what another vehicle's size adds to a driver's look).
    std::vector<VehicleController*> near(Vec3 at, float radius, float longestHalves = 0, float widths = 0);

private:
    void refresh();

    struct Entry {
        std::int64_t cell;
        std::uint32_t order;  // in the live list
    };
    std::vector<VehicleController*> live_, scratch_;
    std::vector<Entry> entries_;            // sorted by cell, then order
    std::vector<std::uint32_t> anywhere_;   // where no cell can be told (not a finite place)
    std::vector<std::uint32_t> picked_;
    std::uint64_t movedAt_ = ~std::uint64_t(0);
    float longestHalf_ = 0, widest_ = 0;
};

} // namespace rv::game
