#pragma once
// Components that want raw pointer presses (touch buttons, a steering wheel, drag to rotate)
// implement this; the UI input routes presses on their node's rectangle to them.
#include "engine/base/Math.h"

namespace rv {

class PointerTarget {
public:
    virtual ~PointerTarget() = default;
    virtual void onPointerDown(Vec2 canvasPoint) { (void)canvasPoint; }
    virtual void onPointerUp(Vec2 canvasPoint) { (void)canvasPoint; }
    virtual void onPointerDrag(Vec2 canvasPoint) { (void)canvasPoint; }
};

} // namespace rv
