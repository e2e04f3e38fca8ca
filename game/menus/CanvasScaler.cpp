#include "game/menus/CanvasScaler.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/device/Device.h"
#include "engine/ui/Canvas.h"

#include <algorithm>

namespace rv::game {

Vec2 CanvasScaler::fit(Vec2 design, float sideInset, int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0 || design.x <= 0 || design.y <= 0) return design;
    float aspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
    float designAspect = design.x / design.y;
    if (aspect < designAspect) return {design.x, design.x / aspect};  // taller: grow down and up
    float width = design.y * aspect;
    // Narrowing the canvas below the screen's shape leaves the side bands clear of the panel.
    if (aspect > designAspect * 1.01f) width = std::max(design.x, width - 2 * sideInset);
    return {width, design.y};
}

void CanvasScaler::awake() { apply(); }
void CanvasScaler::lateUpdate() { apply(); }

void CanvasScaler::apply() {
    auto* canvas = node().getComponent<Canvas>();
    if (!canvas) return;
    glm::ivec2 screen = engine().device().screenSize();
    Vec2 size = fit({designWidth, designHeight}, sideInset, screen.x, screen.y);
    canvas->referenceWidth = size.x;
    canvas->referenceHeight = size.y;
    canvas->growsToWindow = false;  // this shape, side margins included, is the one to draw
}

RV_REFLECT(CanvasScaler) {
    c.field("designWidth", &CanvasScaler::designWidth);
    c.field("designHeight", &CanvasScaler::designHeight);
    c.field("sideInset", &CanvasScaler::sideInset);
}

} // namespace rv::game
