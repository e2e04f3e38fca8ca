// The canvas takes the screen's shape: wider screens widen it (less a side margin beyond 16:9),
// taller ones heighten it, so edge-anchored elements sit at the screen's edges.
#include "engine/core/Engine.h"
#include "engine/device/Device.h"
#include "engine/ui/Canvas.h"
#include "game/menus/CanvasScaler.h"

#include <gtest/gtest.h>

namespace {

using namespace rv;
using namespace rv::game;

TEST(CanvasScalerTest, FitsEveryScreenShape) {
    struct Case {
        int w, h;
        float width, height;
    } cases[] = {
        {1280, 720, 1280, 720},    // the design shape
        {1920, 1080, 1280, 720},   // the same shape, more pixels
        {1024, 768, 1280, 960},    // 4:3 tablet: taller
        {800, 600, 1280, 960},
        {2340, 1080, 1464, 720},   // 19.5:9 phone: wider, 48 units clear at each side
        {2400, 1080, 1504, 720},   // 20:9
        {1300, 720, 1280, 720},    // hardly wider: the margin takes it, never narrower than the design
        {1290, 720, 1290, 720},    // within a hair of 16:9: no margin
        {720, 1280, 1280, 2275.5f},// held upright
        {0, 0, 1280, 720},         // no screen known yet: the design size
    };
    for (const Case& c : cases) {
        Vec2 s = CanvasScaler::fit({1280, 720}, 48, c.w, c.h);
        EXPECT_NEAR(s.x, c.width, 0.5f) << c.w << "x" << c.h;
        EXPECT_NEAR(s.y, c.height, 0.5f) << c.w << "x" << c.h;
    }
}

TEST(CanvasScalerTest, FollowsTheScreenWhenItChanges) {
    Engine engine;
    Scene& scene = engine.scenes().createScene("T");
    auto& device = dynamic_cast<SimDevice&>(engine.device());
    device.screen = {1024, 768};
    SceneNode* n = scene.createNode("Canvas");
    auto* canvas = n->addComponent<Canvas>();
    n->addComponent<CanvasScaler>();
    engine.frame(1.0f / 60);
    EXPECT_FLOAT_EQ(canvas->referenceHeight, 960);
    device.screen = {2340, 1080};  // the window was resized
    engine.frame(1.0f / 60);
    EXPECT_FLOAT_EQ(canvas->referenceWidth, 1464);
    EXPECT_FLOAT_EQ(canvas->referenceHeight, 720);
    // Drawn or touched in that window, the canvas keeps the scaler's shape and its side margins.
    canvas->fitTo(2340, 1080);
    EXPECT_FLOAT_EQ(canvas->rect().w, 1464);
    EXPECT_FLOAT_EQ(canvas->rect().h, 720);
}

} // namespace
