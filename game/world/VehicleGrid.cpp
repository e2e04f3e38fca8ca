/*
 * Finds the vehicles near a place without walking the whole live list, using square cells in plan.
 * Each query first calls refresh(), which rebuilds the index only when needed, then collects the
 * cells its square touches. The entries hold positions in live_, so the two must be rebuilt
 * together. Results are candidates by cell, and callers still have to measure.
 */
#include "game/world/VehicleGrid.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneNode.h"
#include "game/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

namespace rv::game {

namespace {
// Registration happens as this constant is initialized; its value is not needed afterwards.
[[maybe_unused]] const bool registered =
    rv::registerDefaultService<VehicleGrid>([](rv::Engine&) { return std::make_shared<VehicleGrid>(); });

std::int64_t cellKey(std::int64_t x, std::int64_t z) {
    // The mask keeps a negative z, whose upper bits are all ones, from flipping the x half of the
    // key.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(x) << 32) ^ (static_cast<std::uint64_t>(z) & 0xFFFFFFFFu));
}
} // namespace

VehicleGrid& VehicleGrid::current() { return *engine().service<VehicleGrid>(); }

void VehicleGrid::refresh() {
    engine().liveComponents(scratch_);
    const std::uint64_t moved = SceneNode::anyTransformVersion();
    // Any transform change or a different vehicle list forces a rebuild; otherwise the queries
    // share one index.
    if (moved == movedAt_ && scratch_ == live_) return;
    live_.swap(scratch_);
    movedAt_ = moved;
    entries_.clear();
    anywhere_.clear();
    longestHalf_ = widest_ = 0;
    for (std::uint32_t i = 0; i < live_.size(); ++i) {
        const VehicleController& v = *live_[i];
        longestHalf_ = std::max(longestHalf_, v.tuning.chassisSize.z / 2);
        widest_ = std::max(widest_, v.tuning.chassisSize.x);
        const Vec3 p = v.node().position();
        const float cx = std::floor(p.x / kCell), cz = std::floor(p.z / kCell);
        // Written as a negated test so that NaN also lands in anywhere_. It also keeps the casts
        // below in range and the cell numbers within the 32 bits each has in the key.
        if (!(std::fabs(cx) < 1e9f && std::fabs(cz) < 1e9f)) {
            anywhere_.push_back(i);
            continue;
        }
        entries_.push_back({cellKey(static_cast<std::int64_t>(cx), static_cast<std::int64_t>(cz)), i});
    }
    // Sorting by cell puts a cell's vehicles side by side, which the binary search in near()
    // relies on.
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.cell != b.cell ? a.cell < b.cell : a.order < b.order; });
}

std::vector<VehicleController*> VehicleGrid::near(Vec3 at, float radius, float longestHalves, float widths) {
    refresh();
    // Vehicles are indexed by their middle, so the caller can widen the search by shares of the
    // longest half and the greatest width.
    radius = std::max(radius + longestHalves * longestHalf_ + widths * widest_, 0.0f);
    const float x0 = std::floor((at.x - radius) / kCell), x1 = std::floor((at.x + radius) / kCell);
    const float z0 = std::floor((at.z - radius) / kCell), z1 = std::floor((at.z + radius) / kCell);
    // Counted in double so that a huge radius cannot overflow. A 3 by 3 block is 9 cells: with 12
    // indexed vehicles it is searched, with 5 the whole list is returned.
    const double cells = (double(x1) - x0 + 1) * (double(z1) - z0 + 1);
    // Looking that far (or from nowhere in particular) sees everyone.
    if (!(cells >= 1 && cells <= double(entries_.size()) + 1)) return live_;
    // Vehicles without a usable cell are candidates in every search.
    picked_.assign(anywhere_.begin(), anywhere_.end());
    for (auto x = static_cast<std::int64_t>(x0); x <= static_cast<std::int64_t>(x1); ++x)
        for (auto z = static_cast<std::int64_t>(z0); z <= static_cast<std::int64_t>(z1); ++z) {
            const std::int64_t key = cellKey(x, z);
            auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                       [](const Entry& e, std::int64_t k) { return e.cell < k; });
            for (; it != entries_.end() && it->cell == key; ++it) picked_.push_back(it->order);
        }
    // Restores the order of live_, so a caller that keeps the first of two equal matches picks the
    // same one as from the full list.
    std::sort(picked_.begin(), picked_.end());
    std::vector<VehicleController*> out;
    out.reserve(picked_.size());
    for (std::uint32_t i : picked_) out.push_back(live_[i]);
    return out;
}

} // namespace rv::game
