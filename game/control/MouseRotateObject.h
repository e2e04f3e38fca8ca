#pragma once
// Turns an object on display about its own up axis while a finger or the mouse drags across
// it sideways.
#include "engine/core/Behaviour.h"
#include "engine/ui/PointerTarget.h"

namespace rv::game {

class MouseRotateObject : public Behaviour, public PointerTarget {
public:
    float rotSpeed = 50;

    /// One frame of dragging: turns by the pointer's horizontal axis of this frame.
    void OnMouseDrag();

    // The press that began on the object drags it every frame until released.
    void onPointerDown(Vec2) override { dragging_ = true; }
    void onPointerUp(Vec2) override { dragging_ = false; }
    void onDisable() override { dragging_ = false; }
    void update() override;

private:
    bool dragging_ = false;
};

} // namespace rv::game
