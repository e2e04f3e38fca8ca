#pragma once
// The on-screen steering wheel: `value` -1 (full left) to 1 (full right). A finger turns it by
// dragging sideways (`maxDrag` canvas units for full lock); let go, it springs back to the
// centre. On a desktop the arrow keys, A/D and the left stick turn it too.
#include "engine/core/Behaviour.h"
#include "engine/ui/PointerTarget.h"

namespace rv::game {

class TouchWheel : public Behaviour, public PointerTarget {
public:
    float value = 0;
    float maxDrag = 150;      ///< canvas units of sideways drag for full lock
    float returnSpeed = 4;    ///< lock per second back to the centre when let go
    float keySpeed = 3;       ///< lock per second while a key is held

    /// Set by the finger (or the harness): -1..1 while `touching`.
    float touchValue = 0;
    bool touching = false;

    void update() override;
    void onDisable() override;
    void onPointerDown(Vec2 p) override;
    void onPointerDrag(Vec2 p) override;
    void onPointerUp(Vec2 p) override;

private:
    float pressX_ = 0;
};

} // namespace rv::game
