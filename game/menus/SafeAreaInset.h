#pragma once
// Keeps the sides of a wide phone's screen clear: the canvases grow to the screen's shape (so
// what is anchored to an edge sits at the screen's edge), and on screens wider than 16:9, where
// a notch and round corners eat into the sides, this moves the canvas's edge-anchored children
// in by up to `sideInset` canvas units and narrows the ones stretched across by twice that.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"

#include <vector>

namespace rv::game {

class SafeAreaInset : public Behaviour {
public:
    float sideInset = 48;

    /// Canvas units kept clear at each side on a screen of that many pixels, for a layout made
    /// for `design` (1280 × 720): the room the screen adds beyond 16:9, up to `sideInset`.
    static float insetFor(Vec2 design, float sideInset, int screenWidth, int screenHeight);

    void awake() override;
    void lateUpdate() override;

private:
    struct Placed {
        Ref<SceneNode> node;
        float x = 0, width = 0;  // as the scene file placed it
        int side = 0;            // -1: anchored left, 1: right, 0: stretched across
    };
    std::vector<Placed> placed_;
    float applied_ = -1;
};

} // namespace rv::game
