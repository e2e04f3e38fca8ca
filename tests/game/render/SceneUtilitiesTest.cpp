// RoadBugFixer and Rotator.
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneFile.h"
#include "game/render/RoadBugFixer.h"
#include "game/render/Rotator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace rv;

// The roads start the other way round, the standard one active and the other inactive, so both
// checks depend on the component having switched them. The fixer refers to them by their paths in
// the scene.
TEST(RoadBugFixerTest, AlwaysShowsTheAlternativeRoad) {
    // Through a scene file, so the field names are the ones scenes use.
    Engine engine;
    Scene& scene = engine.scenes().createScene("Test");
    std::string error;
    auto parsed = SceneFile::parseText(R"({ "nodes": [
        { "name": "RoadStandard" },
        { "name": "RoadMali400", "active": false },
        { "name": "Fixer", "components": [ { "type": "RoadBugFixer",
            "roadStandard": "/RoadStandard", "roadMali400": "/RoadMali400" } ] } ] })",
                                       "roads.json", &error);
    ASSERT_TRUE(parsed) << error;
    ASSERT_TRUE(SceneFile::build(parsed, scene, &error)) << error;
    activateScene(scene);
    EXPECT_FALSE(scene.find("/RoadStandard")->activeSelf());
    EXPECT_TRUE(scene.find("/RoadMali400")->activeSelf());
}

TEST(RoadBugFixerTest, MissingRoadsAreSkipped) {
    Engine engine;
    Scene& scene = engine.scenes().createScene("Test");
    // Both road fields are left unset here; adding the component must still get through.
    EXPECT_NO_FATAL_FAILURE(scene.createNode("Fixer")->addComponent<game::RoadBugFixer>());
}

// Turning angle about the local z axis, in degrees, of a rotation that is a pure z turn.
float zDegrees(const Quat& q) { return glm::degrees(2.0f * std::atan2(q.z, q.w)); }

TEST(RotatorTest, About32DegreesPerSecondWhateverTheFrameRate) {
    for (int fps : {20, 30, 60, 144}) {
        Engine engine;
        Scene& scene = engine.scenes().createScene("Test");
        SceneNode* n = scene.createNode("Spinner");
        n->addComponent<game::Rotator>();
        // One second is fps frames of 1/fps each: at 20 fps that makes 20 turns of about 1.6
        // degrees, 32 in all.
        const float dt = 1.0f / float(fps);
        for (int i = 0; i < 10; ++i) engine.frame(dt);  // the smoothed frame time settles
        const Quat before = n->localRotation();
        for (int i = 0; i < fps; ++i) engine.frame(dt);
        // The inverse of the earlier rotation leaves the turn made since then, in the object's own
        // axes.
        const Quat turn = glm::inverse(before) * n->localRotation();
        EXPECT_NEAR(zDegrees(turn), 32.0f, 0.05f) << fps << " fps";
        // With x and y at zero this is a pure z turn, which zDegrees() relies on.
        EXPECT_NEAR(turn.x, 0.0f, 1e-5f);
        EXPECT_NEAR(turn.y, 0.0f, 1e-5f);
    }
}

TEST(RotatorTest, TurnsAboutItsOwnAxis) {
    Engine engine;
    Scene& scene = engine.scenes().createScene("Test");
    SceneNode* n = scene.createNode("Spinner");
    n->setLocalEulerAngles({90, 0, 0});  // its own z now points down
    n->addComponent<game::Rotator>();
    const Vec3 axisBefore = n->forward();
    // 40 frames of 0.05 s are 2 seconds, so about 64 degrees of turning.
    for (int i = 0; i < 40; ++i) engine.frame(0.05f);
    const Vec3 axisAfter = n->forward();
    EXPECT_NEAR(glm::length(axisAfter - axisBefore), 0.0f, 1e-5f) << "the own z axis stays put";
    // (0, 0, 1) is where the up axis pointed after the initial 90 degrees about x.
    EXPECT_GT(glm::length(n->up() - Vec3(0, 0, 1)), 0.1f) << "and the object turned about it";
}

} // namespace
