// The order of a camera's opaque draws: nearest first, except that draws whose boxes touch keep
// the reverse of their given order (drawn under a strict depth test, the later given one still
// wins where they meet at equal depth).
#include "engine/render/DrawOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace rv;

Bounds box(Vec3 centre, Vec3 size) { return Bounds(centre, size); }

std::vector<std::uint32_t> arranged(const std::vector<Bounds>& boxes, Vec3 eye = Vec3(0.0f)) {
    DrawOrder order;
    std::vector<std::uint32_t> out;
    order.arrange(boxes, eye, out);
    return out;
}

// Every touching pair goes out in reverse of its given order.
void expectTouchingPairsReversed(const std::vector<Bounds>& boxes, const std::vector<std::uint32_t>& order,
                                 const std::string& name) {
    std::vector<std::size_t> position(boxes.size());
    for (std::size_t k = 0; k < order.size(); ++k) position[order[k]] = k;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const Vec3 gap = glm::abs(boxes[i].center - boxes[j].center) - (boxes[i].extents + boxes[j].extents);
            if (gap.x <= 0 && gap.y <= 0 && gap.z <= 0) {
                EXPECT_LT(position[j], position[i]) << name << ": draws " << i << " and " << j << " touch";
            }
        }
}

TEST(DrawOrderTest, NearestFirstUnlessTouchingDrawsMustStayReversed) {
    struct Case {
        const char* name;
        std::vector<Bounds> boxes;
        std::vector<std::uint32_t> expected;
    };
    const Vec3 small{1, 1, 1};
    const Case cases[] = {
        {"apart, given far to near", {box({0, 0, 30}, small), box({0, 0, 20}, small), box({0, 0, 10}, small)}, {2, 1, 0}},
        {"apart, given near to far", {box({0, 0, 10}, small), box({0, 0, 20}, small), box({0, 0, 30}, small)}, {0, 1, 2}},
        // A ground given first under three boxes standing on it: the boxes nearest first, the ground last.
        {"ground under boxes",
         {box({0, -0.5f, 0}, {1000, 1, 1000}), box({0, 0.5f, 30}, small), box({0, 0.5f, 10}, small), box({0, 0.5f, 20}, small)},
         {2, 3, 1, 0}},
        // Two coplanar decals on one spot, the later given one nearer or farther: always the later first.
        {"coplanar, later nearer", {box({0, 0, 10}, {4, 0, 4}), box({0, 0, 9}, {2, 0, 2})}, {1, 0}},
        {"coplanar, later farther", {box({0, 0, 9}, {2, 0, 2}), box({0, 0, 10}, {4, 0, 4})}, {1, 0}},
        // A chain: 0 touches 1, 1 touches 2, 0 and 2 apart; 0 is nearest but must wait for 1.
        {"chain", {box({0, 0, 5}, {2, 2, 2}), box({0, 0, 7}, {2, 2, 2}), box({0, 0, 9}, {2, 2, 2})}, {2, 1, 0}},
        {"one", {box({0, 0, 5}, small)}, {0}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        const auto order = arranged(c.boxes);
        EXPECT_EQ(order, c.expected) << c.name;
        expectTouchingPairsReversed(c.boxes, order, c.name);
    }
}

TEST(DrawOrderTest, ManyDrawsAreAllPlacedAndAboveTheLimitOnlyReversed) {
    // A grid of boxes in rows, neighbours in a row touching; given in a shuffled-looking order.
    for (const std::size_t n : {std::size_t(300), DrawOrder::kMaxSorted + 1}) {
        std::vector<Bounds> boxes;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t k = (i * 37) % n;
            boxes.push_back(box({float(k % 20) * 2.0f, 0, float(k / 20) * 3.0f + 5}, {2, 1, 1}));
        }
        const auto order = arranged(boxes, {19, 0, 0});
        std::vector<std::uint32_t> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        std::vector<std::uint32_t> all(n);
        std::iota(all.begin(), all.end(), 0u);
        EXPECT_EQ(sorted, all) << n << " draws: each once";
        expectTouchingPairsReversed(boxes, order, std::to_string(n) + " draws");
        if (n > DrawOrder::kMaxSorted) {
            std::vector<std::uint32_t> reverse(all.rbegin(), all.rend());
            EXPECT_EQ(order, reverse);
        } else {
            // Rows lie apart: the nearest row (z = 5) comes out before the farthest (z = 5 + 3 * 14).
            std::size_t nearRow = n, farRow = 0;
            for (std::size_t k = 0; k < order.size(); ++k) {
                const float z = boxes[order[k]].center.z;
                if (z < 6) nearRow = std::min(nearRow, k);
                if (z > 40) farRow = std::max(farRow, k);
            }
            EXPECT_LT(nearRow, farRow);
        }
    }
}

} // namespace
