#pragma once
// Layout of a user-interface element inside its parent's rectangle, in canvas units.
// The element's centre sits at the parent's anchor point plus the node's local x/y.
#include "engine/base/Math.h"
#include "engine/core/Component.h"

namespace rv {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // x/y: the lower-left corner, y grows upwards
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

class UiRect : public Component {
public:
    Vec3 anchor{0.5f, 0.5f, 0};  ///< x, y in 0..1 of the parent rectangle
    Vec3 size{100, 100, 0};      ///< width, height; a negative value stretches to the parent less |value|
    /// The element's rectangle in canvas units, walking the parents up to the canvas.
    Rect canvasRect() const;
};

} // namespace rv
