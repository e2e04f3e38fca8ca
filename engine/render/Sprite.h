#pragma once
// A sprite: a rectangle of a texture, in pixels, with a pivot (0..1 of the rectangle).
#include "engine/base/Math.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>

namespace rv {

struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

class Sprite {
public:
    /// A sprite over `rect` of `texture` (x, y from the picture's bottom-left corner, as the
    /// usual sprite tools count). A rectangle reaching outside the picture is cut to it, with a
    /// log line, so a smaller picture than expected still shows. nullptr without a texture.
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, PixelRect rect, Vec2 pivot);

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const PixelRect& rect() const { return rect_; }
    const Vec2& pivot() const { return pivot_; }
    /// Texture coordinates of the rectangle: (u0, v0) bottom-left, (u1, v1) top-right, with v
    /// counted from the bottom of the picture.
    Vec4 uvRect() const;

    std::string name;

private:
    std::shared_ptr<Texture> texture_;
    PixelRect rect_;
    Vec2 pivot_{0.5f};
};

} // namespace rv
