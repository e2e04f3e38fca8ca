#include "engine/render/DrawOrder.h"

#include <algorithm>
#include <numeric>

namespace rv {

namespace {
// Boxes are widened a little so that rounding in their transforms cannot part two that touch.
constexpr float kTouchMargin = 0.01f;

bool touch(const Bounds& a, const Bounds& b) {
    const Vec3 gap = glm::abs(a.center - b.center) - (a.extents + b.extents);
    return gap.x <= kTouchMargin && gap.y <= kTouchMargin && gap.z <= kTouchMargin;
}

float distanceTo(const Bounds& b, const Vec3& eye) {
    return glm::length(glm::max(glm::abs(eye - b.center) - b.extents, Vec3(0.0f)));
}
} // namespace

void DrawOrder::arrange(std::span<const Bounds> boxes, const Vec3& eye, std::vector<std::uint32_t>& order) {
    const auto n = static_cast<std::uint32_t>(boxes.size());
    order.resize(n);
    std::iota(order.rbegin(), order.rend(), 0u);  // the reverse: right whatever touches what
    if (n < 2 || n > kMaxSorted) return;

    // For each draw j, the earlier draws i < j that touch it: i may go out only once every such
    // later j is out.
    waiting_.assign(n, 0);
    after_.clear();
    afterStart_.assign(n + 1, 0);
    for (std::uint32_t j = 0; j < n; ++j) {
        afterStart_[j] = static_cast<std::uint32_t>(after_.size());
        for (std::uint32_t i = 0; i < j; ++i)
            if (touch(boxes[i], boxes[j])) {
                after_.push_back(i);
                ++waiting_[i];
            }
    }
    afterStart_[n] = static_cast<std::uint32_t>(after_.size());
    distance_.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) distance_[i] = distanceTo(boxes[i], eye);

    // Nearest first among the draws free to go; a tie goes to the later given draw, as in the
    // reverse order.
    auto nearer = [&](std::uint32_t a, std::uint32_t b) {
        return distance_[a] != distance_[b] ? distance_[a] > distance_[b] : a < b;  // a heap's top is its largest
    };
    ready_.clear();
    for (std::uint32_t i = 0; i < n; ++i)
        if (waiting_[i] == 0) ready_.push_back(i);
    std::make_heap(ready_.begin(), ready_.end(), nearer);
    std::size_t out = 0;
    while (!ready_.empty()) {
        std::pop_heap(ready_.begin(), ready_.end(), nearer);
        const std::uint32_t j = ready_.back();
        ready_.pop_back();
        order[out++] = j;
        for (std::uint32_t k = afterStart_[j]; k < afterStart_[j + 1]; ++k)
            if (--waiting_[after_[k]] == 0) {
                ready_.push_back(after_[k]);
                std::push_heap(ready_.begin(), ready_.end(), nearer);
            }
    }
}

} // namespace rv
