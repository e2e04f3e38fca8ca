#pragma once
// Fits a canvas to the screen's shape: the layout is made for 1280 × 720, and on a wider screen
// the canvas grows wider (on a taller one, taller) so that elements anchored to its edges and
// corners sit at the screen's edges instead of in a letterboxed band. On screens wider than
// 16:9 (phones with a notch and round corners) it keeps `sideInset` canvas units clear at each
// side.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace rv::game {

class CanvasScaler : public Behaviour {
public:
    float designWidth = 1280;
    float designHeight = 720;
    float sideInset = 48;

    /// The canvas size for a screen of that many pixels.
    static Vec2 fit(Vec2 design, float sideInset, int screenWidth, int screenHeight);

    void awake() override;
    void lateUpdate() override;

private:
    void apply();
};

} // namespace rv::game
