#pragma once
// The order a camera's opaque draws go out in: nearest first, so that a rasteriser's depth
// test throws away what lies behind before shading it.
//
// The picture stays the one the given order draws with a "less or equal" depth test, where a
// later draw wins a pixel at equal depth. The backend draws in this order with a strict "less"
// test instead, where the earlier drawn wins such a pixel: so any two draws whose boxes touch
// (the only ones that can meet at equal depth) go out in reverse of the given order; draws
// whose boxes lie apart can never meet at equal depth and go nearest first. A ground under
// everything thus goes last, after whatever lies on it.
#include "engine/base/Math.h"
#include "engine/render/Bounds.h"

#include <cstdint>
#include <span>
#include <vector>

namespace rv {

class DrawOrder {
public:
    /// Above this many draws only the reverse order is kept (the pair test grows with the square).
    static constexpr std::size_t kMaxSorted = 512;

    /// Fills `order` with the indices of `boxes` (world boxes of the draws, in the given order)
    /// as they are to be drawn with a strict depth test, seen from `eye`.
    void arrange(std::span<const Bounds> boxes, const Vec3& eye, std::vector<std::uint32_t>& order);

private:
    std::vector<std::uint32_t> waiting_;   // per draw: later draws that touch it, not yet out
    std::vector<std::uint32_t> after_;     // per draw, the earlier draws that touch it
    std::vector<std::uint32_t> afterStart_;
    std::vector<float> distance_;
    std::vector<std::uint32_t> ready_;
};

} // namespace rv
