// The physics world: bodies follow Bullet, scripts move bodies, contacts arrive once per
// start (and trigger end), inactive nodes take no part, runs repeat exactly.
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace rv;

/// Records every contact call it gets, as "kind:otherName".
class ContactLog : public Behaviour {
public:
    std::vector<std::string> events;
    void onTriggerEnter(SceneNode& o) override { events.push_back("enter:" + o.name); }
    void onTriggerExit(SceneNode& o) override { events.push_back("exit:" + o.name); }
    void onCollisionEnter(SceneNode& o) override { events.push_back("hit:" + o.name); }
};

using Events = std::vector<std::string>;

class PhysicsTest : public ::testing::Test {
protected:
    // Runs after the member initialisers, so engine and scene already exist.
    PhysicsTest() {
        engine.addSystem(std::make_unique<PhysicsWorld>(engine));
        // Ownership went to the engine in the line before, so the pointer is fetched back from it
        // and must not be deleted here.
        world = engine.system<PhysicsWorld>();
    }
    // The centre at -0.5 and the height of 1 put the top surface at y = 0, which the resting
    // heights below rely on. Without a Rigidbody it stays where it is.
    SceneNode* ground() {
        SceneNode* g = scene.createNode("Ground");
        g->setPosition({0, -0.5f, 0});
        g->addComponent<BoxCollider>()->setSize({100, 1, 100});
        return g;
    }
    // Leaves the collider at its default size, a cube of side 1, so a box at rest has its centre
    // 0.5 above the surface under it.
    SceneNode* box(const std::string& name, Vec3 pos, float mass = 1) {
        SceneNode* n = scene.createNode(name);
        n->setPosition(pos);
        n->addComponent<BoxCollider>();
        n->addComponent<Rigidbody>()->setMass(mass);
        return n;
    }
    // Has no Rigidbody, so it stays in place and the bodies move through it.
    SceneNode* trigger(const std::string& name, Vec3 pos, Vec3 size) {
        SceneNode* n = scene.createNode(name);
        n->setPosition(pos);
        auto* c = n->addComponent<BoxCollider>();
        c->setSize(size);
        c->setTrigger(true);
        return n;
    }
    /// A ball gliding along +x at 5 m/s with no gravity.
    SceneNode* glider(Vec3 pos) {
        SceneNode* n = scene.createNode("Ball");
        n->setPosition(pos);
        n->addComponent<SphereCollider>()->setRadius(0.25f);
        auto* rb = n->addComponent<Rigidbody>();
        rb->setUseGravity(false);
        // Bodies are otherwise built by the next step. Syncing first gives the velocity on the
        // next line a body to act on.
        world->sync();
        rb->setVelocity({5, 0, 0});
        return n;
    }
    // Runs one fixed step per frame. The added 0.5 rounds to the nearest count, so that 0.6 / 0.02
    // gives 30 frames even if the division lands just below 30.
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) engine.frame(0.02f);
    }
    Engine engine;
    // Must stay below engine, which its initialiser uses.
    Scene& scene = engine.scenes().createScene("Physics");
    PhysicsWorld* world = nullptr;
};

TEST_F(PhysicsTest, BoxFallsAndRestsOnGroundWithOneCollisionStart) {
    ground();
    SceneNode* b = box("Box", {0, 3, 0});
    auto* log = b->addComponent<ContactLog>();
    run(3);
    EXPECT_NEAR(b->position().y, 0.5f, 0.05f) << "the pose is written back to the node";
    EXPECT_LT(glm::length(b->getComponent<Rigidbody>()->velocity()), 0.05f);
    EXPECT_EQ(log->events, (Events{"hit:Ground"})) << "a lasting contact does not repeat";

    // Lifted by a script and dropped again: a new contact, a new start.
    b->setPosition({0, 2, 0});
    run(2);
    EXPECT_EQ(log->events, (Events{"hit:Ground", "hit:Ground"}));
}

TEST_F(PhysicsTest, BothSidesOfACollisionHearIt) {
    ground();
    SceneNode* a = box("A", {0, 0.5f, 0});
    // A's top is at 1, so B starts with its underside half a metre above it and lands after A has
    // met the ground.
    SceneNode* b = box("B", {0, 2.0f, 0});
    auto* la = a->addComponent<ContactLog>();
    auto* lb = b->addComponent<ContactLog>();
    run(2);
    // The order is part of the check: A touches the ground from the start, and B arrives later. B
    // itself never reaches the ground.
    EXPECT_EQ(la->events, (Events{"hit:Ground", "hit:B"}));
    EXPECT_EQ(lb->events, (Events{"hit:A"}));
}

TEST_F(PhysicsTest, TriggerReportsEnterAndExitOnceEach) {
    SceneNode* zone = trigger("Zone", {0, 0, 0}, {1, 1, 1});
    auto* zoneLog = zone->addComponent<ContactLog>();
    SceneNode* ball = glider({-3, 0, 0});
    auto* ballLog = ball->addComponent<ContactLog>();
    // At 5 m/s, 0.6 s takes the ball from -3 to 0, the middle of the zone. It entered at about
    // -0.75, half the zone's width plus the ball's radius.
    run(0.6f);
    EXPECT_EQ(ballLog->events, (Events{"enter:Zone"}));
    EXPECT_EQ(zoneLog->events, (Events{"enter:Ball"}));
    // One more second carries it from 0 to 5, well past the far side at 0.75, where the exit
    // belongs.
    run(1.0f);
    EXPECT_EQ(ballLog->events, (Events{"enter:Zone", "exit:Zone"}));
    EXPECT_EQ(zoneLog->events, (Events{"enter:Ball", "exit:Ball"}));
    EXPECT_NEAR(ball->position().x, 5.0f, 0.1f) << "a trigger does not push";
}

TEST_F(PhysicsTest, InactiveTriggerRaisesNothing) {
    SceneNode* zone = trigger("Zone", {0, 0, 0}, {1, 1, 1});
    auto* zoneLog = zone->addComponent<ContactLog>();
    zone->setActive(false);
    SceneNode* ball = glider({-3, 0, 0});
    auto* ballLog = ball->addComponent<ContactLog>();
    // The same 8 m path as in the test above, so the ball does cross the place where the zone
    // would be.
    run(1.6f);
    EXPECT_TRUE(ballLog->events.empty());
    EXPECT_TRUE(zoneLog->events.empty());
}

TEST_F(PhysicsTest, LeavingTheWorldWhileInsideEndsTheTrigger) {
    // Rows: how the trigger goes away while the ball sits inside it.
    struct Row {
        const char* how;
        // A plain function pointer is enough because the lambdas capture nothing. The engine is
        // passed for the row that destroys the node.
        void (*remove)(Engine&, SceneNode&);
    };
    const Row rows[] = {
        {"deactivated", [](Engine&, SceneNode& n) { n.setActive(false); }},
        {"collider disabled", [](Engine&, SceneNode& n) { n.getComponent<Collider>()->setEnabled(false); }},
        {"destroyed", [](Engine& e, SceneNode& n) { e.destroy(&n); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        SceneNode* zone = trigger("Zone", {0, 0, 0}, {4, 4, 4});
        // Tells later whether the zone survived its row. After the "destroyed" row the raw pointer
        // must not be touched.
        Ref<SceneNode> zoneRef(zone);
        SceneNode* ball = scene.createNode("Ball");
        ball->addComponent<SphereCollider>()->setRadius(0.25f);
        // Without gravity or velocity the ball stays at the centre, so an exit can only come from
        // the zone going away.
        ball->addComponent<Rigidbody>()->setUseGravity(false);
        auto* ballLog = ball->addComponent<ContactLog>();
        run(0.1f);
        ASSERT_EQ(ballLog->events, (Events{"enter:Zone"}));
        row.remove(engine, *zone);
        run(0.1f);
        EXPECT_EQ(ballLog->events, (Events{"enter:Zone", "exit:Zone"}));
        // A row flips just one of the two switches, so setting both back brings the zone into the
        // world whichever it was.
        if (zoneRef) {
            zone->setActive(true);
            zone->getComponent<Collider>()->setEnabled(true);
        }
        run(0.1f);
        if (zoneRef) {
            EXPECT_EQ(ballLog->events.back(), "enter:Zone") << "back in, entered again";
            engine.destroyImmediate(zone);
        }
        // Removes the ball as well, so the next row starts with an empty scene and a fresh log.
        engine.destroyImmediate(ball);
    }
}

TEST_F(PhysicsTest, DeactivatedBodyInsideTriggerEndsItForTheZone) {
    SceneNode* zone = trigger("Zone", {0, 0, 0}, {4, 4, 4});
    auto* zoneLog = zone->addComponent<ContactLog>();
    SceneNode* ball = scene.createNode("Ball");
    ball->addComponent<SphereCollider>();
    ball->addComponent<Rigidbody>()->setUseGravity(false);
    run(0.1f);
    // The next check follows without a frame, so the exit must be delivered from within this call.
    ball->setActive(false);
    EXPECT_EQ(zoneLog->events, (Events{"enter:Ball", "exit:Ball"})) << "told at once, while the ball still exists";
    ball->setActive(true);
    run(0.1f);
    EXPECT_EQ(zoneLog->events.back(), "enter:Ball");
}

TEST_F(PhysicsTest, ChildCollidersJoinTheirBodyAndContactsNameTheBody) {
    ground();
    SceneNode* car = scene.createNode("Car");
    car->setPosition({0, 2, 0});
    auto* rb = car->addComponent<Rigidbody>();
    rb->setMass(100);
    SceneNode* chassis = car->createChild("Chassis");
    // A box of height 1 raised by 0.5 has its underside at the car's origin, so the car comes to
    // rest at y = 0.
    chassis->setLocalPosition({0, 0.5f, 0});
    chassis->addComponent<BoxCollider>()->setSize({2, 1, 4});
    SceneNode* zone = car->createChild("Boarding");
    auto* zc = zone->addComponent<SphereCollider>();
    // Centred on the car at y = 2, the sphere reaches down to -1 and overlaps the ground from the
    // first step. That is why the trigger entry comes before the hit.
    zc->setRadius(3);
    zc->setTrigger(true);
    auto* groundLog = scene.find("/Ground")->addComponent<ContactLog>();
    auto* carLog = car->addComponent<ContactLog>();
    run(3);
    EXPECT_NEAR(car->position().y, 0.0f, 0.05f) << "the child box carries the body";
    // A trigger is named by its own node, Boarding, while a solid child collider is named by the
    // body it belongs to, Car.
    EXPECT_EQ(groundLog->events, (Events{"enter:Boarding", "hit:Car"}));
    // The events of both child colliders arrive at the node with the Rigidbody, although the
    // children themselves carry no log.
    EXPECT_EQ(carLog->events, (Events{"enter:Ground", "hit:Ground"}));
}

TEST_F(PhysicsTest, ScriptMovesBodyAndKinematicBodyPushes) {
    ground();
    SceneNode* b = box("Box", {0, 0.5f, 0});
    run(0.2f);
    // Writes the node alone. The world has to notice the change and move the body there, or the
    // next step would write the old pose back.
    b->setPosition({10, 0.5f, 0});
    run(0.2f);
    EXPECT_NEAR(b->position().x, 10.0f, 0.01f);

    SceneNode* pusher = scene.createNode("Pusher");
    pusher->setPosition({7, 0.5f, 0});
    pusher->addComponent<BoxCollider>();
    pusher->addComponent<Rigidbody>()->setKinematic(true);
    // 100 frames of 0.04 m add up to 4 m, from 7 to 11.
    for (int i = 0; i < 100; ++i) {  // slides toward +x at 2 m/s
        pusher->setPosition(pusher->position() + Vec3(0.04f, 0, 0));
        engine.frame(0.02f);
    }
    EXPECT_NEAR(pusher->position().x, 11.0f, 1e-3f) << "a kinematic body goes where it is put";
    // The pusher's front face ends at 11.5, so a box still in front of it must have its centre
    // beyond that.
    EXPECT_GT(b->position().x, 11.5f) << "and pushes the box ahead of it";
}

/// Turns its node a little about the vertical every physics step, as a walking script does.
class Turner : public Behaviour {
public:
    void fixedUpdate() override {
        Vec3 e = node().eulerAngles();
        // Sets the rotation and leaves the position alone, so the body's progress along x must
        // survive a write to the node in every step.
        node().setEulerAngles({0, e.y + 1, 0});
    }
};

TEST_F(PhysicsTest, ScriptTurningAnInterpolatedBodyKeepsItsProgress) {
    // The node shows a pose from between two steps when the script turns it (at a frame as
    // long as the step, the pose before the last step): the body must go on from where the
    // physics has it, not from that pose, or it crawls (or, frame = step, stands) at full speed.
    for (float dt : {1.0f / 60, 0.02f}) {
        SCOPED_TRACE(dt);
        SceneNode* ball = glider({0, 0, 0});
        ball->getComponent<Rigidbody>()->setInterpolation(Interpolation::Interpolate);
        ball->addComponent<Turner>();
        // Rounds to whole frames: 120 at 1/60 and 100 at 0.02, both two seconds.
        for (int i = 0, n = static_cast<int>(std::lround(2 / dt)); i < n; ++i) engine.frame(dt);
        // The tolerance allows for the drawn pose trailing the body by up to one step, which is
        // 0.1 m at this speed.
        EXPECT_NEAR(ball->position().x, 10.0f, 0.15f) << "5 m/s for 2 s";
        // Two seconds hold about 100 steps of one degree each.
        EXPECT_GT(ball->eulerAngles().y, 90.0f) << "and the turns were taken";
        engine.destroyImmediate(ball);
    }
}

TEST_F(PhysicsTest, BodyBelowAMovingBodyKeepsItsOwnPose) {
    // A load on a vehicle: both bodies glide at 5 m/s, the load's node a child of the carrier's.
    // The world moving the carrier's node (after a step, or drawing it between steps) must not
    // drag the load back with it; a script placing the carrier still takes the load along.
    struct Row {
        float dt;
        // How the two bodies are drawn between steps. The pairs differ because the carrier's node
        // may show an earlier moment than the load's.
        Interpolation carrier, load;
    };
    const Row rows[] = {
        {1.0f / 60, Interpolation::Interpolate, Interpolation::None},
        {1.0f / 60, Interpolation::Interpolate, Interpolation::Interpolate},
        {1.0f / 60, Interpolation::None, Interpolation::None},
        {0.02f, Interpolation::Interpolate, Interpolation::None},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.dt << " " << int(r.carrier) << int(r.load));
        SceneNode* carrier = glider({0, 0, 0});
        carrier->getComponent<Rigidbody>()->setInterpolation(r.carrier);
        SceneNode* load = carrier->createChild("Load");
        // One metre apart, the two balls of radius 0.25 do not touch, so the load keeps up through
        // its own velocity and not through contact.
        load->setLocalPosition({0, 1, 0});
        load->addComponent<SphereCollider>()->setRadius(0.25f);
        auto* rb = load->addComponent<Rigidbody>();
        rb->setUseGravity(false);
        rb->setInterpolation(r.load);
        // The load's body was added after the sync inside glider, so it needs another one before
        // it can take a velocity.
        world->sync();
        rb->setVelocity({5, 0, 0});
        for (int i = 0, n = static_cast<int>(std::lround(2 / r.dt)); i < n; ++i) engine.frame(r.dt);
        EXPECT_NEAR(carrier->position().x, 10.0f, 0.15f);
        // With only the carrier interpolated, its node can lag by up to one step, 0.1 m, which the
        // tolerance of 0.12 just covers.
        EXPECT_NEAR(load->position().x - carrier->position().x, 0.0f, 0.12f) << "the load kept up";
        carrier->setPosition({50, 0, 0});
        engine.frame(r.dt);
        // A single frame of 1/60 may contain no step. Two together last 0.033 s, so at least one
        // step of 0.02 runs with the new placement.
        engine.frame(r.dt);
        EXPECT_NEAR(load->position().x, 50.0f, 0.5f) << "placed with its carrier";
        engine.destroyImmediate(carrier);
    }
}

TEST_F(PhysicsTest, LayersThatDoNotCollideLetBodiesThrough) {
    ground();
    SceneNode* b = box("Box", {0, 2, 0});
    b->getComponent<Rigidbody>()->setLayer(3);
    // The ground is left on its default layer, 0. The check below asks with the layers swapped, so
    // the rule has to hold in both directions.
    world->setLayerCollision(0, 3, false);
    EXPECT_FALSE(world->layersCollide(3, 0));
    run(1.5f);
    // Coming to rest on the ground would leave the box at 0.5 instead.
    EXPECT_LT(b->position().y, -2.0f);
}

TEST_F(PhysicsTest, RaycastFindsSolidShapesOnly) {
    ground();
    trigger("Zone", {0, 3, 0}, {2, 2, 2});
    SceneNode* b = box("Box", {0, 6, 0});
    // No frame runs in this test, so this puts the new colliders into the world before the rays
    // are cast.
    world->sync();
    auto hit = world->raycast({0, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, b);
    // The ray starts at 10 and the box's top is at 6.5, which leaves 3.5.
    EXPECT_NEAR(hit->distance, 3.5f, 1e-3f);
    // Skipping the box's body sends the ray on through the zone, between 4 and 2, to the ground's
    // top at 0.
    auto below = world->raycast({0, 10, 0}, {0, -1, 0}, 20, kAllLayers, b->getComponent<Rigidbody>());
    ASSERT_TRUE(below);
    EXPECT_EQ(below->node->name, "Ground") << "the ignored body and the trigger are passed through";
    EXPECT_NEAR(below->point.y, 0.0f, 1e-3f);
    EXPECT_FALSE(world->raycast({0, 10, 0}, {0, 1, 0}, 20));
}

TEST_F(PhysicsTest, RaysSeeWhatScriptsMovedSinceTheStep) {
    SceneNode* wall = scene.createNode("Wall");
    wall->setPosition({0, 0, 5});
    wall->addComponent<BoxCollider>()->setSize({4, 4, 1});
    SceneNode* holder = scene.createNode("Holder");
    SceneNode* post = scene.createNode("Post", holder);
    post->setLocalPosition({0, 0, 8});
    post->addComponent<BoxCollider>();
    engine.frame(0.02f);
    // Casts from the origin along +z and gives -1 for a miss, which no real hit can return. There
    // is no frame or sync between the moves and the rays, so the raycast itself has to pick up
    // what has changed.
    auto distance = [&] {
        auto hit = world->raycast({0, 0, 0}, {0, 0, 1}, 50);
        return hit ? hit->distance : -1.0f;
    };
    // The wall is 1 thick and centred at 5, so its near face is at 4.5, in front of the post.
    EXPECT_NEAR(distance(), 4.5f, 1e-3f);
    EXPECT_NEAR(distance(), 4.5f, 1e-3f) << "a second ray with nothing moved";
    wall->setPosition({0, 0, 20});
    // The post's near face is at 8 - 0.5 = 7.5, while the wall's has gone to 19.5.
    EXPECT_NEAR(distance(), 7.5f, 1e-3f) << "the moved wall is left behind, the post is hit";
    holder->setPosition({0, 0, 4});
    // Only the parent was written: 4 + 8 - 0.5 = 11.5.
    EXPECT_NEAR(distance(), 11.5f, 1e-3f) << "a collider moved with its parent";
    wall->setActive(false);
    holder->setPosition({0, 10, 0});
    // The wall is inactive and the post now hangs 10 above the ray, so nothing is left to hit.
    EXPECT_LT(distance(), 0.0f);
}

TEST_F(PhysicsTest, InterpolatedBodyIsDrawnBetweenSteps) {
    SceneNode* ball = glider({0, 0, 0});
    auto* rb = ball->getComponent<Rigidbody>();
    rb->setInterpolation(Interpolation::Interpolate);
    engine.frame(0.02f);  // one step: 0 → 0.1
    engine.frame(0.01f);  // no step: half-way back between the last two step poses
    EXPECT_NEAR(ball->position().x, 0.05f, 1e-3f);
    engine.frame(0.01f);  // a step: 0.1 → 0.2, drawn at its start
    EXPECT_NEAR(ball->position().x, 0.1f, 1e-3f);
    rb->setInterpolation(Interpolation::None);
    // Half a step's time, so no step runs. The position jumps from 0.1 to 0.2 purely because the
    // node now shows the latest step's pose.
    engine.frame(0.01f);
    EXPECT_NEAR(ball->position().x, 0.2f, 1e-3f) << "without interpolation the node shows the last step";

    // A body added between steps is drawn where its node is until the next step builds it.
    SceneNode* late = scene.createNode("Late");
    late->setPosition({0, 5, 0});
    late->addComponent<Rigidbody>()->setInterpolation(Interpolation::Interpolate);
    // Time left over is 0.01 + 0.005 = 0.015, still short of a step, so the new Rigidbody has no
    // body yet to take a pose from.
    engine.frame(0.005f);
    EXPECT_EQ(late->position(), Vec3(0, 5, 0));
}

TEST_F(PhysicsTest, EveryShapeKindCollides) {
    ground();
    SceneNode* capsule = scene.createNode("Capsule");
    capsule->setPosition({-3, 2, 0});
    capsule->addComponent<CapsuleCollider>()->setHeight(2);
    // Keeps the capsule upright. Toppled over, it would not rest at half its height, as the check
    // on 1.0 requires.
    capsule->addComponent<Rigidbody>()->setFreezeRotation(true);
    SceneNode* ramp = scene.createNode("Mesh");
    ramp->setPosition({0, 0, 10});
    // Four corners of a flat square at y = 1 and two triangles. The seventh index, 7, starts a
    // triangle that is never completed and also lies beyond the last vertex.
    ramp->addComponent<MeshCollider>()->setMesh({{-5, 1, -5}, {5, 1, -5}, {5, 1, 5}, {-5, 1, 5}}, {0, 2, 1, 0, 3, 2, 7});
    SceneNode* onMesh = box("OnMesh", {0, 3, 10});
    run(3);
    EXPECT_NEAR(capsule->position().y, 1.0f, 0.05f);
    // The square lies at y = 1, so the box on it rests at 1.5. Falling through it would end at 0.5
    // on the ground.
    EXPECT_NEAR(onMesh->position().y, 1.5f, 0.05f) << "the bad trailing index is dropped, the mesh kept";
}

/// Drops a pile of boxes and returns their final positions.
std::vector<Vec3> pileRun() {
    // Built anew on each call, so two runs share no engine, scene or world.
    Engine engine;
    engine.addSystem(std::make_unique<PhysicsWorld>(engine));
    Scene& scene = engine.scenes().createScene("Pile");
    SceneNode* g = scene.createNode("Ground");
    g->setPosition({0, -0.5f, 0});
    g->addComponent<BoxCollider>()->setSize({50, 1, 50});
    std::vector<SceneNode*> boxes;
    for (int i = 0; i < 30; ++i) {
        SceneNode* n = scene.createNode("B");
        // Sets the boxes 1.1 apart in height, leaving small gaps, and shifts them sideways in
        // cycles of three and two. The many uneven contacts let a tiny difference early on grow
        // into a visible one at the end.
        n->setPosition({0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * static_cast<float>(i), 0.2f * static_cast<float>(i % 2)});
        n->setEulerAngles({0, 13.0f * static_cast<float>(i), 0});
        n->addComponent<BoxCollider>();
        n->addComponent<Rigidbody>();
        boxes.push_back(n);
    }
    for (int i = 0; i < 200; ++i) engine.frame(0.02f);
    std::vector<Vec3> out;
    for (auto* b : boxes) out.push_back(b->position());
    return out;
}

TEST(PhysicsDeterminism, SameInputsGiveTheSameRun) {
    auto a = pileRun();
    auto b = pileRun();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Compared exactly, not within a tolerance, since a run that merely comes close is not a
        // repeat.
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].y, b[i].y);
        EXPECT_EQ(a[i].z, b[i].z);
    }
}

} // namespace

namespace {

namespace fs = std::filesystem;

TEST_F(PhysicsTest, ALevelLoadedAgainPlaysBitForBitAsItsFirstLoad) {
    // Whatever ran before it (another level's bodies, an odd number of frames), a level starts
    // its fixed steps afresh, so its bodies take the very same path.
    fs::path dir = fs::temp_directory_path() / ("rv-physics-reload-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Writes one tilted box of mass 2 as scene text. The tilt makes the landings produce rotation,
    // so the recorded orientations carry information too.
    auto body = [](const char* name, float x, float y, float z) {
        return std::string(R"({"name": ")") + name + R"(", "position": [)" + std::to_string(x) + "," +
               std::to_string(y) + "," + std::to_string(z) +
               R"(], "euler": [10, 20, 30], "components": [{"type": "Rigidbody", "mass": 2}, {"type": "BoxCollider"}]})";
    };
    const std::string ground = R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [100, 1, 100]}]})";
    // The three boxes start close together with small sideways shifts, so they strike each other
    // as well as the ground.
    std::ofstream(dir / "level.json") << R"({"nodes": [)" << ground << "," << body("A", 0, 1, 0) << ","
                                      << body("B", 0.3f, 2.2f, 0.1f) << "," << body("C", -0.2f, 3.4f, 0.2f) << "]}";
    std::ofstream(dir / "other.json") << R"({"nodes": [)" << ground << "," << body("D", 1, 1, 1) << ","
                                      << body("E", 1.2f, 2.5f, 1) << "]}";
    engine.scenes().setScenesFolder(dir);
    engine.scenes().setBuildTable({{0, "Level", "level.json"}, {1, "Other", "other.json"}});

    // Loads the level and records the poses of A, B and C after each of 120 frames. The nodes are
    // looked up by name every time, because a reload replaces them.
    auto play = [&] {
        engine.scenes().loadScene(0);
        std::vector<float> path;
        for (int i = 0; i < 120; ++i) {
            engine.frame(1.0f / 60);
            for (const char* name : {"/A", "/B", "/C"})
                if (SceneNode* n = engine.findNode(name)) {
                    Vec3 p = n->position();
                    Quat q = n->rotation();
                    // Seven numbers per body and frame: three of position and four of rotation.
                    path.insert(path.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
                }
        }
        return path;
    };
    const std::vector<float> first = play();
    // The full count, 2520, is reached only if the bodies were found after every frame, the first
    // included. A load arriving late would make the path shorter.
    ASSERT_EQ(first.size(), 120u * 3 * 7) << "the level arrives at the end of the frame that asked";
    engine.scenes().loadScene(1);
    // 37 frames of 1/60 are about 30.8 steps of 0.02, so part of a step is left over when the
    // level is asked for again. Carried into the reload, that remainder would put the steps on
    // different frames.
    for (int i = 0; i < 37; ++i) engine.frame(1.0f / 60);
    const std::vector<float> again = play();
    // Compares the floats exactly, frame by frame, so a single step taken one frame earlier or
    // later is enough to fail.
    EXPECT_EQ(again, first);
    fs::remove_all(dir);
}

} // namespace
