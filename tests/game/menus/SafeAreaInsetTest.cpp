// The sides of a wide phone's screen are kept clear: what is anchored to the left or right edge
// moves in, what is stretched across narrows, by the room the screen adds beyond 16:9 (up to
// the inset), and all of it goes back on a 16:9 or 4:3 screen.
#include "engine/core/Engine.h"
#include "engine/device/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "game/menus/SafeAreaInset.h"

#include <gtest/gtest.h>

namespace {

using namespace rv;
using namespace rv::game;

TEST(SafeAreaInsetTest, KeepsRoomAtTheSidesOfWideScreensOnly) {
    struct Case {
        int w, h;
        float inset;
    } cases[] = {
        {1280, 720, 0},    // the design shape
        {1920, 1080, 0},   // the same shape, more pixels
        {1024, 768, 0},    // 4:3 tablet: taller, nothing at the sides
        {1300, 720, 10},   // a little wider: half the room it adds
        {2340, 1080, 48},  // 19.5:9 phone: the whole inset
        {2400, 1080, 48},  // 20:9
        {0, 0, 0},         // no screen known yet
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SafeAreaInset::insetFor({1280, 720}, 48, c.w, c.h), c.inset, 0.01f) << c.w << "x" << c.h;
}

TEST(SafeAreaInsetTest, MovesEdgeAnchoredChildrenInAndBackWhenTheScreenChanges) {
    Engine engine;
    Scene& scene = engine.scenes().createScene("T");
    auto& device = dynamic_cast<SimDevice&>(engine.device());
    device.screen = {1280, 720};
    SceneNode* root = scene.createNode("Canvas");
    root->setActive(false);
    root->addComponent<Canvas>();
    auto child = [&](const char* name, Vec3 anchor, Vec3 size, float x) {
        SceneNode* n = root->createChild(name);
        auto* r = n->addComponent<UiRect>();
        r->anchor = anchor;
        r->size = size;
        n->setLocalPosition({x, 0, 0});
        return n;
    };
    SceneNode* left = child("Lives", {0, 1, 0}, {200, 60, 0}, 120);
    SceneNode* right = child("Pause", {1, 1, 0}, {76, 76, 0}, -70);
    SceneNode* across = child("Panel", {0.5f, 0.5f, 0}, {-1, -1, 0}, 0);
    SceneNode* centred = child("Timer", {0.5f, 1, 0}, {220, 60, 0}, 0);
    root->addComponent<SafeAreaInset>();
    root->setActive(true);
    engine.frame(1.0f / 60);
    EXPECT_FLOAT_EQ(left->localPosition().x, 120);
    device.screen = {2340, 1080};  // turned onto a tall phone's screen
    engine.frame(1.0f / 60);
    EXPECT_FLOAT_EQ(left->localPosition().x, 168);
    EXPECT_FLOAT_EQ(right->localPosition().x, -118);
    EXPECT_FLOAT_EQ(across->getComponent<UiRect>()->size.x, -97);
    EXPECT_FLOAT_EQ(centred->localPosition().x, 0);
    device.screen = {1024, 768};
    engine.frame(1.0f / 60);
    EXPECT_FLOAT_EQ(left->localPosition().x, 120);
    EXPECT_FLOAT_EQ(right->localPosition().x, -70);
    EXPECT_FLOAT_EQ(across->getComponent<UiRect>()->size.x, -1);
}

} // namespace
