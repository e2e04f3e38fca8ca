/*
 * Works out a side margin from the screen's shape and applies it to the canvas's direct children.
 * Awake records their placed position and width once; lateUpdate then recomputes the margin each
 * frame and rewrites the layout only when it changes, such as after a rotation.
 */
#include "game/menus/SafeAreaInset.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/device/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

#include <algorithm>

namespace rv::game {

// A 2400 × 1080 screen gives 720 × 2.222 = 1600 units, 320 spare, 160 a side, capped at 48.
// Narrower screens give a negative spare and so 0. The inner max keeps clamp's upper bound from
// falling below its lower one.
float SafeAreaInset::insetFor(Vec2 design, float sideInset, int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0 || design.x <= 0 || design.y <= 0) return 0;
    float aspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
    float spare = design.y * aspect - design.x;  // canvas units beyond the design's width
    return std::clamp(spare / 2, 0.0f, std::max(sideInset, 0.0f));
}

void SafeAreaInset::awake() {
    for (auto& child : node().children()) {
        auto* r = child->getComponent<UiRect>();
        if (!r) continue;
        // A negative width marks a stretched child and is tested first, whatever its anchor.
        int side = r->size.x < 0 ? 0 : r->anchor.x <= 0.0f ? -1 : r->anchor.x >= 1.0f ? 1 : 2;
        if (side == 2) continue;  // centred: clear of the sides already
        placed_.push_back({Ref<SceneNode>(child.get()), child->localPosition().x, r->size.x, side});
    }
    lateUpdate();
}

void SafeAreaInset::lateUpdate() {
    auto* canvas = node().getComponent<Canvas>();
    Vec2 design = canvas ? Vec2(canvas->referenceWidth, canvas->referenceHeight) : Vec2(1280, 720);
    glm::ivec2 screen = engine().device().screenSize();
    float inset = insetFor(design, sideInset, screen.x, screen.y);
    // applied_ starts at -1, which no inset can equal, so the first call always applies.
    if (inset == applied_) return;
    applied_ = inset;
    for (const Placed& p : placed_) {
        SceneNode* n = p.node.get();
        auto* r = n ? n->getComponent<UiRect>() : nullptr;
        if (!r) continue;
        if (p.side == 0) {
            r->size.x = p.width - 2 * inset;
        } else {
            Vec3 at = n->localPosition();
            // Offsets start from the recorded x, so repeated changes never add up: with inset 48,
            // a left child at 20 goes to 68 and a right one at -20 to -68.
            at.x = p.x - static_cast<float>(p.side) * inset;
            n->setLocalPosition(at);
        }
    }
}

RV_REFLECT(SafeAreaInset) { c.field("sideInset", &SafeAreaInset::sideInset); }

} // namespace rv::game
