// What the vehicles draw beside their bodies: wheels that follow the physics and steer,
// exhaust that thickens with the throttle, skid marks under hard braking only, splashes in
// water, the effects' fixed budget; and the character's stride.
#include "engine/physics/RaycastVehicle.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "game/control/WalkCycle.h"
#include "game/render/ParticleField.h"
#include "game/render/VehicleModel.h"
#include "game/vehicle/VehicleController.h"
#include "game/world/RoadNetwork.h"
#include "game/world/VehicleEffects.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace rv;
using namespace rv::game;

class VehicleEffectsTest : public rv::test::EngineFixture {
protected:
    VehicleEffectsTest() : EngineFixture("Road") {
        step = 0.02f;
        addPhysics();
        addGround();
    }
    VehicleController* vehicle(const std::string& type, const std::string& style) {
        SceneNode* n = scene.createNode("Vehicle");
        n->setPosition({0, 0.3f, 0});
        auto* v = n->addComponent<VehicleController>();
        v->vehicleType = type;
        SceneNode* look = n->createChild("Model");
        look->setActive(false);  // the style is read when the model wakes
        look->addComponent<VehicleModel>()->style = style;
        look->setActive(true);
        effects = n->addComponent<VehicleEffects>();
        runSeconds(1);  // settled on its springs
        return v;
    }
    ParticleField& field() { return ParticleField::fieldFor(scene); }
    // Puffs made over `seconds` (the field's count, summed as they come and go, frame by frame).
    int puffsOver(float seconds) {
        int made = 0;
        std::size_t before = field().puffCount();
        for (int i = 0; i < int(seconds / step); ++i) {
            run();
            const std::size_t now = field().puffCount();
            if (now > before) made += int(now - before);
            before = now;
        }
        return made;
    }
    VehicleEffects* effects = nullptr;
};

TEST_F(VehicleEffectsTest, WheelsFollowThePhysicsAndTheFrontOnesSteer) {
    VehicleController* v = vehicle("truck0", "truck0");
    auto* wheels = v->node().getComponent<RaycastVehicle>();
    ASSERT_EQ(v->wheelModels.size(), wheels->wheelCount());
    v->throttle = 0.5f;
    v->steer = 1;
    runSeconds(2);
    const auto& states = wheels->wheelStates();
    for (std::size_t i = 0; i < states.size(); ++i) {
        SceneNode* w = v->wheelModels[i].get();
        ASSERT_TRUE(w);
        EXPECT_LT(glm::length(w->position() - states[i].position), 1e-3f) << "wheel " << i;
    }
    // Steered front wheels point another way than the rear ones.
    const Vec3 front = v->wheelModels[0]->rotation() * Vec3(0, 0, 1),
               rear = v->wheelModels[2]->rotation() * Vec3(0, 0, 1);
    EXPECT_LT(glm::dot(glm::normalize(Vec3(front.x, 0, front.z)), glm::normalize(Vec3(rear.x, 0, rear.z))), 0.98f);
}

TEST_F(VehicleEffectsTest, ExhaustThickensWithTheThrottleAndStopsWithTheEngine) {
    VehicleController* v = vehicle("lightCar", "sedan");
    const int idle = puffsOver(2);
    EXPECT_GT(idle, 0) << "a running engine smokes a little";
    v->throttle = 1;
    const int full = puffsOver(2);
    EXPECT_GT(full, idle * 3);
    v->throttle = 0;
    v->engineOn = false;
    runSeconds(3);  // the last puffs drift off
    EXPECT_EQ(puffsOver(2), 0);
    EXPECT_EQ(field().puffCount(), 0u);
}

TEST_F(VehicleEffectsTest, SkidMarksOnlyFromAnEmergencyStop) {
    VehicleController* v = vehicle("truck0", "truck0");
    auto speedUp = [&](float kmh) {
        v->brake = 0;
        v->throttle = 1;
        while (v->currentSpeed < kmh) run();
        v->throttle = 0;
    };
    speedUp(25);
    v->brake = 1;  // a full stop from town speed
    while (v->currentSpeed > 1) run();
    EXPECT_EQ(field().markCount(), 0u);
    speedUp(50);
    v->brake = 0.5f;  // firm but not full
    while (v->currentSpeed > 38) run();
    EXPECT_EQ(field().markCount(), 0u);
    v->brake = 1;  // full from speed: marks until it has almost stopped
    while (v->currentSpeed > 1) run();
    EXPECT_GT(field().markCount(), 8u);
}

TEST_F(VehicleEffectsTest, ATurnAtTownSpeedLeavesNoMarks) {
    VehicleController* v = vehicle("truck0", "truck0");
    v->throttle = 1;
    while (v->currentSpeed < 24) run();
    v->throttle = 0.3f;
    v->steer = 1;   // full lock round a junction's corner
    runSeconds(4);  // the last axle scrubs round, as a rigid truck's does, without marking
    EXPECT_EQ(field().markCount(), 0u);
}

TEST_F(VehicleEffectsTest, WheelsSplashInWaterOnly) {
    VehicleController* v = vehicle("lightCar", "sedan");
    v->throttle = 0.6f;
    runSeconds(2);
    const int dry = puffsOver(1);  // the exhaust alone
    effects->waterLevel = 0.3f;    // a ford over the road
    const int wet = puffsOver(1);
    EXPECT_GT(wet, dry + 5);
}

TEST_F(VehicleEffectsTest, AFarCarIsDrawnPlainerAndComesBackWhenNear) {
    SceneNode* eye = scene.createNode("Camera");
    eye->tag = "MainCamera";
    eye->addComponent<Camera>();
    VehicleController* v = vehicle("lightCar", "sedan");
    auto* model = v->node().getComponentInChildren<VehicleModel>();
    SceneNode* body = v->node().find("Model/Look/Body");
    ASSERT_TRUE(model && body);
    const std::size_t detailed = body->getComponent<MeshFilter>()->mesh->vertexCount();
    struct Step {
        float metres;
        bool far;
    };
    // Out past the limit, back in a little (still plain: no flicker at the edge), then near.
    for (Step s : {Step{10, false}, Step{60, true}, Step{VehicleModel::kFarMetres - 2, true}, Step{25, false}}) {
        eye->setPosition(v->node().position() + Vec3(0, 2, s.metres));
        run();
        EXPECT_EQ(model->drawnFar(), s.far) << s.metres << " m";
        const std::size_t n = body->getComponent<MeshFilter>()->mesh->vertexCount();
        if (s.far) EXPECT_LT(n * 5, detailed);
        else EXPECT_EQ(n, detailed);
    }
}

TEST_F(VehicleEffectsTest, DustRisesOffTheRoadOnly) {
    SceneNode* roads = scene.createNode("Roads");
    roads->setActive(false);
    auto* net = roads->addComponent<RoadNetwork>();
    net->graph = "roads/area2.json";
    net->scenery = false;
    roads->setActive(true);
    ASSERT_TRUE(net->roads()) << net->error();
    // A straight stretch of a country road, and the field beside it.
    const RoadEdge* edge = nullptr;
    for (const RoadEdge& e : net->roads()->edges())
        if (!edge || e.length() > edge->length()) edge = &e;
    const float s = edge->length() / 2;
    const Vec3 at = edge->pointAt(s), along = edge->directionAt(s), across(along.z, 0, -along.x);
    VehicleController* v = vehicle("lightCar", "sedan");
    v->engineOn = false;  // no exhaust in the count
    auto driveAt = [&](Vec3 from) {
        v->node().setPosition(from + Vec3(0, 0.3f, 0) - along * 10.0f);
        v->node().setRotation(quatFromEuler(Vec3(0, glm::degrees(std::atan2(along.x, along.z)), 0)));
        v->node().getComponent<Rigidbody>()->setVelocity(along * 12.0f);
        v->handbrake = 0;
        v->controlEnabled = true;
        runSeconds(0.3f);
        return puffsOver(0.8f);
    };
    const float ground = at.y;
    EXPECT_EQ(driveAt(at), 0) << "asphalt raises no dust";
    EXPECT_GT(driveAt(Vec3(at.x, ground, at.z) + glm::normalize(across) * (edge->width / 2 + 12)), 3)
        << "the field beside it does";
}

TEST_F(VehicleEffectsTest, TheFieldKeepsToItsBudget) {
    ParticleField& f = field();
    ParticleField::Puff p;
    p.life = 0.5f;
    for (int i = 0; i < 1000; ++i) f.emit(p);
    for (int i = 0; i < 1000; ++i) f.mark({float(i), 0, 0}, {float(i) + 0.5f, 0, 0}, 0.3f);
    EXPECT_EQ(f.puffCount(), ParticleField::kMaxPuffs);
    EXPECT_EQ(f.markCount(), ParticleField::kMaxMarks);
    run();
    SceneNode* puffs = f.node().find("Puffs");
    ASSERT_TRUE(puffs);
    EXPECT_TRUE(puffs->activeSelf());
    runSeconds(1);
    EXPECT_EQ(f.puffCount(), 0u);
    EXPECT_FALSE(puffs->activeSelf()) << "nothing to draw: no draw";
}

TEST_F(VehicleEffectsTest, TheStrideFollowsTheWalkAndRestsStandingStill) {
    SceneNode* person = scene.createNode("Character");
    SceneNode* model = person->createChild("Model");
    auto* walk = model->addComponent<WalkCycle>();
    SceneNode* hips[2] = {model->createChild("HipLeft"), model->createChild("HipRight")};
    walk->hipLeft = hips[0];
    walk->hipRight = hips[1];
    run();
    auto angle = [](SceneNode* n) {
        return n->localEulerAngles().x > 180 ? n->localEulerAngles().x - 360 : n->localEulerAngles().x;
    };
    float widest = 0;
    for (int i = 0; i < 100; ++i) {  // two seconds at a walk
        person->setPosition(person->position() + person->forward() * (3.5f * step));
        run();
        EXPECT_NEAR(angle(hips[0]), -angle(hips[1]), 1e-3f);
        widest = std::max(widest, std::fabs(angle(hips[0])));
    }
    EXPECT_GT(widest, 20.0f);
    person->setPosition(person->position() + Vec3(40, 0, 0));  // carried off in the truck: no step
    run();
    EXPECT_LT(walk->amount(), 1.0f);
    runSeconds(1);
    EXPECT_NEAR(angle(hips[0]), 0, 0.5f);
    EXPECT_NEAR(model->localPosition().y, 0, 1e-3f);
}

}  // namespace
