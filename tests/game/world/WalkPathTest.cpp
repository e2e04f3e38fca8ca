// The way on foot over the physics world: round a parked truck of each size, through a gap in
// a wall, up the low side of a raised yard; and the character really walks it with the
// on-foot buttons.
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/control/OnFootController.h"
#include "game/vehicle/TouchButton.h"
#include "game/vehicle/VehicleTuning.h"
#include "game/world/WalkPath.h"
#include "harness/Autopilot.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace rv;
using namespace rv::game;

class WalkPathTest : public rv::test::EngineFixture {
protected:
    WalkPathTest() : EngineFixture("Walk") {
        addPhysics();
        addGround(200, 200);
    }

    /// A solid box standing on the ground (its base at `base`), turned by `yaw` degrees; a body
    /// when `mass` > 0 (a parked truck), else static scenery.
    SceneNode* block(const std::string& name, Vec3 base, Vec3 size, float yaw = 0, float mass = 0) {
        SceneNode* n = scene.createNode(name);
        n->setPosition(base + Vec3(0, size.y / 2, 0));
        n->setEulerAngles({0, yaw, 0});
        n->addComponent<BoxCollider>()->setSize(size);
        if (mass > 0) n->addComponent<Rigidbody>()->setMass(mass);
        return n;
    }

    /// A ramp `width` wide rising from the ground at z0 to `height` at z1.
    SceneNode* ramp(float x, float z0, float z1, float height, float width) {
        const float thick = 0.4f, angle = std::atan2(height, z1 - z0);
        Vec3 top(x, height / 2, (z0 + z1) / 2), normal(0, std::cos(angle), -std::sin(angle));
        SceneNode* n = scene.createNode("Ramp");
        n->setPosition(top - normal * (thick / 2));
        n->setEulerAngles({-glm::degrees(angle), 0, 0});
        n->addComponent<BoxCollider>()->setSize({width, thick, std::hypot(height, z1 - z0) + 0.3f});
        return n;
    }

    SceneNode* walker(Vec3 at, float yaw = 0) {
        SceneNode* n = scene.createNode("Character");
        n->setPosition(at);
        n->setEulerAngles({0, yaw, 0});
        feet = n->addComponent<OnFootController>();
        for (auto* b : {&feet->forwardButton, &feet->backButton, &feet->leftButton, &feet->rightButton})
            *b = scene.createNode("Button")->addComponent<TouchButton>();
        return n;
    }

    /// Everything but the ground goes.
    void clearScene() {
        std::vector<SceneNode*> gone;
        for (const auto& n : scene.roots())
            if (n->name != "Ground") gone.push_back(n.get());
        for (SceneNode* n : gone) engine.destroyImmediate(n);
        start = Vec3(0);
    }

    Walker shape() const {
        Walker w;
        w.radius = feet->radius;
        w.height = feet->height;
        w.self = feet->node().getComponent<Rigidbody>();
        return w;
    }

    /// Whether the character stands anywhere along the way without touching a solid.
    bool wayIsClear(const std::vector<Vec3>& way) {
        auto* world = engine.system<PhysicsWorld>();
        Walker w = shape();
        for (std::size_t i = 1; i < way.size(); ++i) {
            Vec3 a = way[i - 1], b = way[i];
            float length = std::hypot(b.x - a.x, b.z - a.z);
            for (float s = 0; s <= length; s += 0.1f) {
                Vec3 p = a + (b - a) * (length > 0 ? s / length : 0.0f);
                auto ground = world->raycast({p.x, 10, p.z}, {0, -1, 0}, 20, kAllLayers, w.self);
                if (!ground) return false;
                if (world->overlapsCapsule({p.x, ground->point.y + w.stepUp + 0.02f, p.z}, w.radius, w.height - w.stepUp - 0.02f,
                                           kAllLayers, w.self))
                    return false;
            }
        }
        return true;
    }

    /// Walks the character along the way with the buttons; whether it got within 1 m of the end.
    bool walks(SceneNode* character, const std::vector<Vec3>& way, float seconds = 30) {
        auto* pilot = character->addComponent<Autopilot>();
        pilot->reachRadius = 1;
        pilot->engage(way);
        for (float t = 0; t < seconds && !pilot->arrived; t += step) run();
        Vec3 end = way.back(), at = character->position();
        return pilot->arrived && std::hypot(at.x - end.x, at.z - end.z) < 1.0f;
    }

    OnFootController* feet = nullptr;
    Vec3 start{0.0f};  ///< where a case's character starts, when its scenery sets it
};

TEST_F(WalkPathTest, TheWayGoesRoundWhatStandsInItAndTheCharacterWalksIt) {
    // From the driver's door to a house on the far side, past each of the five trucks parked at
    // a slant, and through scenery of other kinds.
    struct Case {
        std::string what;
        std::function<void()> build;
        Vec3 from, to;
        float turn;  // the character's heading at the start
    };
    std::vector<Case> cases{{"open ground", [] {}, {0, 0, 0}, {6, 0, 10}, 0}};
    for (int k = 0; k < VehicleTuning::kGarageTrucks; ++k) {
        // The truck faces +z, its door on its left; the house lies 10 m off its right side.
        VehicleTuning t = VehicleTuning::garageTruck(k);
        for (float yaw : {-15.0f, 0.0f, 20.0f}) {
            cases.push_back({"truck " + std::to_string(k) + " at " + std::to_string(static_cast<int>(yaw)) + " degrees",
                             [this, t, yaw] {
                                 SceneNode* truck = scene.createNode("Truck");
                                 float lift = t.chassisSize.y / 2 - t.chassisCenter.y;  // resting on the ground
                                 truck->setPosition({0, lift, 0});
                                 truck->setEulerAngles({0, yaw, 0});
                                 auto* box = truck->addComponent<BoxCollider>();
                                 box->setSize(t.chassisSize);
                                 box->setCenter(t.chassisCenter);
                                 truck->addComponent<Rigidbody>()->setMass(t.mass);
                                 start = truck->transformPoint({-2.6f, -lift, 3.4f});  // the driver's door
                             },
                             Vec3(0), Vec3(10, 0, 0), 90 + yaw});
        }
    }
    cases.push_back({"a wall with a gap",
                     [this] {
                         block("WallLeft", {-6.5f, 0, 5}, {11, 2, 0.3f});
                         block("WallRight", {6.5f, 0, 5}, {11, 2, 0.3f});
                     },
                     Vec3(-5, 0, 0), Vec3(-5, 0, 10), 0});
    cases.push_back({"a raised yard with one low side",
                     [this] {
                         // The yard stands 0.35 m up, too high a step but on its east side,
                         // where a 0.18 m ledge runs along it.
                         block("Yard", {0, 0, 12}, {12, 0.35f, 12});
                         block("Ledge", {7, 0, 12}, {2, 0.18f, 12});
                     },
                     Vec3(0, 0, 0), Vec3(0, 0.35f, 12), 0});
    cases.push_back({"a terrace up a 30 degree slope",
                     [this] {
                         // A 1.2 m terrace, far too high a step, with a ramp up its front.
                         block("Terrace", {0, 0, 14}, {8, 1.2f, 8});
                         ramp(-2, 10 - 1.2f / std::tan(glm::radians(30.0f)), 10, 1.2f, 2.5f);
                     },
                     Vec3(3, 0, 2), Vec3(2, 1.2f, 14), 0});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearScene();
        start = c.from;
        c.build();
        SceneNode* character = walker(start, c.turn);
        run(2);  // settled on the ground
        WalkWay way = findWalk(*engine.system<PhysicsWorld>(), character->position(), c.to, shape());
        ASSERT_TRUE(way.found);
        ASSERT_GE(way.points.size(), 2u);
        EXPECT_LT(glm::distance(way.points.back(), c.to), 0.01f) << "it ends at the goal";
        EXPECT_TRUE(wayIsClear(way.points)) << "the character fits everywhere along it";
        if (c.what == "open ground") {
            EXPECT_EQ(way.points.size(), 2u) << "straight when nothing is in the way";
        }
        EXPECT_TRUE(walks(character, way.points));
    }
}

TEST_F(WalkPathTest, WithNoWayThereItSaysSoAndPointsStraightAtTheGoal) {
    // The goal in a walled pen; and one on top of a block too high to step up.
    for (float wall : {2.0f, 0.5f}) {
        SCOPED_TRACE(wall);
        clearScene();
        if (wall > 1) {
            for (float side : {-1.0f, 1.0f}) {
                block("PenX", {side * 3, 0, 10}, {0.3f, wall, 6.3f});
                block("PenZ", {0, 0, 10 + side * 3}, {6.3f, wall, 0.3f});
            }
        } else {
            block("Plinth", {0, 0, 10}, {6, wall, 6});
        }
        walker({0, 0, 0});
        run(2);
        Vec3 from = feet->node().position(), to(0, wall > 1 ? 0 : wall, 10);
        WalkWay way = findWalk(*engine.system<PhysicsWorld>(), from, to, shape());
        EXPECT_FALSE(way.found);
        ASSERT_EQ(way.points.size(), 2u);
        EXPECT_EQ(way.points.front(), from);
        EXPECT_EQ(way.points.back(), to);
    }
}

TEST_F(WalkPathTest, TheCharacterTakesTheStepsTheWayTakesAndNoHigher) {
    // The way's highest step is one the character walks up; one a little higher stops it.
    const float stepUp = Walker{}.stepUp;
    for (float h : {stepUp * 0.5f, stepUp, stepUp + 0.12f}) {
        SCOPED_TRACE(h);
        clearScene();
        block("Step", {0, 0, 8}, {6, h, 6});
        SceneNode* character = walker({0, 0, 0});
        feet->forwardButton->touchValue = 1;
        runSeconds(3);
        bool up = character->position().z > 6 && character->position().y > h - 0.05f;
        EXPECT_EQ(up, h <= stepUp) << "at z " << character->position().z << ", y " << character->position().y;
    }
}

TEST_F(WalkPathTest, CapsuleOverlapSeesSolidsNotTriggersNorTheIgnoredBody) {
    auto* world = engine.system<PhysicsWorld>();
    SceneNode* post = block("Post", {2, 0, 0}, {1, 3, 1});
    SceneNode* zone = scene.createNode("Zone");
    zone->setPosition({-2, 1, 0});
    auto* trigger = zone->addComponent<BoxCollider>();
    trigger->setSize({1, 2, 1});
    trigger->setTrigger(true);
    SceneNode* crate = block("Crate", {0, 0, 3}, {1, 1, 1}, 0, 50);
    world->sync();
    struct Probe {
        const char* what;
        Vec3 base;
        const Rigidbody* ignore;
        bool hit;
    } probes[] = {
        {"clear of the post by 0.1 m", {1.0f, 0.2f, 0}, nullptr, false},
        {"into the post by 0.1 m", {1.2f, 0.2f, 0}, nullptr, true},
        {"above the post", {2, 3.1f, 0}, nullptr, false},
        {"in the trigger", {-2, 0.2f, 0}, nullptr, false},
        {"in the crate", {0, 0.2f, 3}, nullptr, true},
        {"in the ignored crate", {0, 0.2f, 3}, crate->getComponent<Rigidbody>(), false},
        {"resting on the ground", {5, 0.01f, 5}, nullptr, false},
        {"sunk into the ground", {5, -0.1f, 5}, nullptr, true},
    };
    for (const Probe& p : probes) EXPECT_EQ(world->overlapsCapsule(p.base, 0.4f, 1.6f, kAllLayers, p.ignore), p.hit) << p.what;
    EXPECT_FALSE(world->overlapsCapsule({1.2f, 0.2f, 0}, 0.4f, 1.6f, kAllLayers & ~1u)) << "the post's layer left out";
    (void)post;
}

} // namespace
