// The levels' truck with its cargo, built from the level's own scene data, on flat ground: every
// manoeuvre of normal driving keeps each cargo piece on board, a hard crash drops cargo; the
// truck slows under engine braking, leans in turns, and a laden truck is heavier than an empty one.
#include "BuildInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneFile.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "game/level/CargoActivator.h"
#include "game/level/CargoShiftWarning.h"
#include "game/platform/PrefKeys.h"
#include "game/vehicle/VehicleController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using namespace rv;
using namespace rv::game;
using json = nlohmann::json;

constexpr float kDt = 1.0f / 60;  // the harness's frame: physics steps at its own rate between frames
constexpr float kG = 9.81f;

json readScene(const std::string& name) {
    std::ifstream in(std::filesystem::path(ROADVANE_BUILD_ASSET_DIR) / "scenes" / "level" / name);
    return json::parse(in);
}

/// The level's truck node tree and the shared models, with a wide flat ground under the truck.
const std::string& truckSceneText() {
    static const std::string text = [] {
        json truck = readScene("truck.json"), models = readScene("models.json");
        json doc = {{"nodes", json::array()}, {"templates", models["templates"]}};
        doc["nodes"].push_back({{"name", "Ground"},
                                {"position", {-900, -0.5, -150}},
                                {"components", {{{"type", "BoxCollider"}, {"size", {4000, 1, 4000}}}}}});
        for (auto& n : truck["nodes"]) doc["nodes"].push_back(n);
        return doc.dump();
    }();
    return text;
}

class TruckRideTest : public ::testing::Test {
public:
    TruckRideTest() {
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        engine.addSystem(std::make_unique<PhysicsWorld>(engine));
    }

    /// Builds the truck as truck `k` of the garage, with its cargo or without, settled at rest.
    void load(int k, bool laden = true) {
        engine.prefs().setInt(keys::SelectedVehicle, k);
        engine.system<PhysicsWorld>()->setGravity({0, -kG, 0});
        if (scene) engine.scenes().unloadScene(scene->name());  // gone at the end of the next frame
        engine.frame(kDt);
        scene = &engine.scenes().createScene("Ride" + std::to_string(++loads));
        std::string error;
        auto parsed = SceneFile::parseText(truckSceneText(), "truck ride", &error);
        ASSERT_TRUE(parsed) << error;
        ASSERT_TRUE(SceneFile::build(parsed, *scene, &error)) << error;
        activateScene(*scene);
        truck = scene->find("/TruckAndCargo/Truck");
        ASSERT_TRUE(truck);
        car = truck->getComponent<VehicleController>();
        cargo = scene->find("/CargoActivator")->getComponent<CargoActivator>();
        warning = scene->createNode("CargoShiftWarning")->addComponent<CargoShiftWarning>();
        frames = 0, firstWarning = firstLoss = -1;
        engine.frame(kDt);  // the cargo comes on with the first frame
        if (!laden) scene->find("/TruckAndCargo/Truck/Cargo" + std::to_string(k))->setActive(false);
        run(2, [](float) {});
        frames = 0, firstWarning = firstLoss = -1, minOnBoard = 1000;
        warnedLastFrame = warnedBeforeLoss = false;
        ASSERT_EQ(car->vehicleType, "truck" + std::to_string(k));
    }
    /// Runs `seconds` of frames, calling `drive(t)` before each; stops early when `until` holds.
    /// Watches the cargo all the way.
    void run(float seconds, const std::function<void(float)>& drive, const std::function<bool()>& until = {}) {
        for (float t = 0; t < seconds; t += kDt) {
            drive(t);
            engine.frame(kDt);
            ++frames;
            if (warning->shifting && firstWarning < 0) firstWarning = frames;
            if (cargo->cargoPieces() > 0) minOnBoard = std::min(minOnBoard, cargo->cargoOnBoard());
            if (minOnBoard < cargo->cargoPieces() && firstLoss < 0)
                firstLoss = frames, warnedBeforeLoss = warnedLastFrame;
            warnedLastFrame = warning->shifting;
            maxRoll = std::max(maxRoll, std::fabs(rollDegrees()));
            if (until && until()) return;
        }
    }
    void pedals(float throttle, float brake, float steer = 0) {
        car->throttle = throttle;
        car->brake = brake;
        car->steer = steer;
    }
    /// Accelerates at full throttle to `kmh`.
    void speedUpTo(float kmh) {
        run(60, [&](float) { pedals(1, 0); }, [&] { return car->currentSpeed >= kmh; });
    }
    /// Sideways lean of the body, degrees; positive: the left side is up.
    float rollDegrees() const { return glm::degrees(std::asin(std::clamp(truck->right().y, -1.0f, 1.0f))); }
    float yawRate() const { return truck->getComponent<Rigidbody>()->angularVelocity().y; }
    /// Cornering at `g` lateral acceleration (sign: the steering side) at the speed held, for `seconds`.
    void corner(float g, float kmh, float seconds) {
        run(seconds, [&, target = std::fabs(g) * kG, side = g > 0 ? 1.0f : -1.0f](float) {
            float lateral = std::fabs(yawRate()) * car->currentSpeed / 3.6f;
            float steer = std::fabs(car->steer) + (target - lateral) * 0.02f;
            float gas = std::clamp((kmh - car->currentSpeed) * 0.15f, 0.0f, 1.0f);
            pedals(gas, 0, side * std::clamp(steer, 0.0f, 1.0f));
        });
    }
    float totalMass() const {
        float m = 0;
        std::function<void(SceneNode&)> add = [&](SceneNode& n) {
            if (!n.activeInHierarchy()) return;
            if (auto* rb = n.getComponent<Rigidbody>()) m += rb->mass();
            for (auto& c : n.children()) add(*c);
        };
        add(*truck);
        return m;
    }
    void tilt(float grade) {
        float a = std::atan(grade);  // climbing toward +z (the truck's nose) for grade > 0
        engine.system<PhysicsWorld>()->setGravity({0, -kG * std::cos(a), -kG * std::sin(a)});
    }

    Engine engine;
    Scene* scene = nullptr;
    int loads = 0;
    SceneNode* truck = nullptr;
    VehicleController* car = nullptr;
    CargoActivator* cargo = nullptr;
    CargoShiftWarning* warning = nullptr;
    int frames = 0, firstWarning = -1, firstLoss = -1;       ///< frame counts since the load; -1: not yet
    bool warnedLastFrame = false, warnedBeforeLoss = false;  ///< the panel's cargo warning
    int minOnBoard = 1000;
    float maxRoll = 0;
};

TEST_F(TruckRideTest, NormalDrivingKeepsEveryPieceOn) {
    struct Row {
        const char* name;
        std::function<void(TruckRideTest&)> manoeuvre;
    };
    const Row rows[] = {
        {"full throttle from rest", [](TruckRideTest& t) { t.run(15, [&](float) { t.pedals(1, 0); }); }},
        {"full brake from 50 km/h",
         [](TruckRideTest& t) {
             t.speedUpTo(50);
             t.run(12, [&](float) { t.pedals(0, 1); }, [&] { return t.car->currentSpeed < 0.5f; });
         }},
        {"0.4 g turn, left",
         [](TruckRideTest& t) {
             t.speedUpTo(40);
             t.corner(-0.4f, 40, 6);
         }},
        {"0.4 g turn, right",
         [](TruckRideTest& t) {
             t.speedUpTo(40);
             t.corner(0.4f, 40, 6);
         }},
        {"10 % up from rest",
         [](TruckRideTest& t) {
             t.tilt(0.10f);
             t.run(12, [&](float) { t.pedals(1, 0); });
             EXPECT_GT(t.car->currentSpeed, 15.0f) << "it climbs";
         }},
        {"over kerbs at 45 km/h",
         [](TruckRideTest& t) {
             // A 0.25 m step across the road, then one under the right wheels only.
             for (int i = 0; i < 2; ++i) {
                 SceneNode* kerb = t.scene->createNode("Kerb");
                 kerb->setPosition({i ? -899.0f : -900.0f, 0.125f, -70.0f + 30 * i});
                 kerb->addComponent<BoxCollider>()->setSize({i ? 2.0f : 8.0f, 0.25f, 1.0f});
             }
             t.speedUpTo(45);
             t.run(8, [&](float) { t.pedals(t.car->currentSpeed < 45 ? 1.0f : 0.0f, 0); });
             EXPECT_GT(t.truck->position().z, -20.0f) << "drove over them";
         }},
        {"right turn over kerbs at 40 km/h",
         [](TruckRideTest& t) {
             // An ordinary right turn at a junction taken over the corner's kerb: 0.4 g at
             // 40 km/h, the wheels crossing two 0.2 m kerbs at an angle.
             t.speedUpTo(40);
             Vec3 o = t.truck->position();
             float s = t.truck->right().x > 0 ? 1.0f : -1.0f;  // the right side, along x
             float fz = t.truck->forward().z > 0 ? 1.0f : -1.0f;
             const Vec3 at[] = {{o.x + s * 16, 0.1f, o.z + fz * 14}, {o.x + s * 15.5f, 0.1f, o.z + fz * 30}};
             const Vec3 size[] = {{32, 0.2f, 1}, {1, 0.2f, 30}};
             for (int i = 0; i < 2; ++i) {
                 SceneNode* kerb = t.scene->createNode("Kerb");
                 kerb->setPosition(at[i]);
                 kerb->addComponent<BoxCollider>()->setSize(size[i]);
             }
             t.corner(0.4f, 40, 6);
         }},
        {"10 % down, braked to a stop",
         [](TruckRideTest& t) {
             t.tilt(-0.10f);
             t.run(30, [&](float) { t.pedals(0, 0); }, [&] { return t.car->currentSpeed >= 40; });
             t.run(8, [&](float) { t.pedals(0, 1); }, [&] { return t.car->currentSpeed < 0.5f; });
             EXPECT_LT(t.car->currentSpeed, 0.5f) << "stopped on the slope";
         }},
    };
    // Each of the five trucks with its own load.
    for (int k = 0; k < VehicleTuning::kGarageTrucks; ++k) {
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << "truck " << k << ", " << r.name);
            load(k);
            ASSERT_EQ(cargo->cargoPieces(), 2);
            minOnBoard = 1000;
            maxRoll = 0;
            r.manoeuvre(*this);
            EXPECT_EQ(minOnBoard, 2) << "every piece stayed on";
            EXPECT_GT(truck->up().y, 0.95f) << "upright";
        }
    }
}

TEST_F(TruckRideTest, HardCrashDropsCargoAGentleKnockDoesNot) {
    // A solid wall lower than the bed: the truck's body stops dead, the load carries on. The
    // pieces hold by friction up to about 0.8 g; with every truck a stop from 20 km/h keeps both,
    // one from 22-24 km/h throws the front piece forward off the bed, from 30 km/h both go.
    struct Row {
        float kmh;
        int onBoard;
    };
    const Row rows[] = {{15, 2}, {20, 2}, {30, 0}, {45, 0}};
    for (int k = 0; k < VehicleTuning::kGarageTrucks; ++k) {
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << "truck " << k << " at " << r.kmh << " km/h");
            load(k);
            SceneNode* wall = scene->createNode("Wall");
            wall->setPosition(truck->position() + Vec3(0, 0.75f, 150));
            wall->addComponent<BoxCollider>()->setSize({8, 1.5f, 1});
            speedUpTo(r.kmh);
            float impact = 0;
            run(30, [&](float) { pedals(car->currentSpeed < r.kmh ? 1.0f : 0.0f, 0); },
                [&] {
                    impact = std::max(impact, car->currentSpeed);
                    return car->currentSpeed < impact - 5;  // the wall took the speed
                });
            EXPECT_GT(impact, r.kmh - 2) << "hit at speed";
            run(4, [&](float) { pedals(0, 1); });
            EXPECT_LT(truck->position().z, wall->position().z) << "stopped by the wall";
            EXPECT_EQ(cargo->cargoOnBoard(), r.onBoard);
            if (firstLoss >= 0) { EXPECT_TRUE(warnedBeforeLoss) << "the panel warned before the first piece went"; }
        }
    }
}

TEST_F(TruckRideTest, TruckSlowsUnderEngineBrakingAndLeansInTurns) {
    load(2);
    speedUpTo(30);
    float before = car->currentSpeed;
    run(3, [&](float) { pedals(0, 0); });
    EXPECT_LT(car->currentSpeed, before - 4) << "throttle released: the engine holds it back";
    EXPECT_GT(car->currentSpeed, before - 15) << "but it is not a brake";

    load(2);
    speedUpTo(40);
    corner(-0.4f, 40, 6);
    float left = rollDegrees();
    load(2);
    speedUpTo(40);
    corner(0.4f, 40, 6);
    float right = rollDegrees();
    EXPECT_GT(std::fabs(left), 1.0f) << "the body leans";
    EXPECT_LT(std::fabs(left), 6.0f);
    EXPECT_LT(left * right, 0.0f) << "to the outside of each turn";

    load(4);  // the heaviest load, highest up
    speedUpTo(70);
    float lowest = 1;
    run(4, [&](float) {
        pedals(0, 0, 1);
        lowest = std::min(lowest, truck->up().y);
    });
    EXPECT_GT(lowest, 0.95f) << "full lock at speed: it runs wide, it does not roll over";
}

TEST_F(TruckRideTest, TurnsATownCornerAtTurningSpeedAndKeepsTheRoadLockAtSpeed) {
    // Full lock held at a steady speed: the radius the truck's middle turns on. A right turn from
    // a town lane round a junction's corner needs about 8 m or less; at road speed the lock is the
    // narrower one of the open road.
    struct Row {
        float kmh, minRadius, maxRadius;
    };
    const Row rows[] = {{12, 5, 8}, {20, 5, 8.5f}, {45, 11, 30}};
    for (int k : {0, VehicleTuning::kGarageTrucks - 1}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << "truck " << k << " at " << r.kmh << " km/h");
            load(k);
            minOnBoard = 1000;
            speedUpTo(r.kmh);
            float sum = 0;
            int n = 0;
            run(8, [&](float t) {
                pedals(std::clamp((r.kmh - car->currentSpeed) * 0.5f + 0.3f, 0.0f, 1.0f), 0, 1);
                if (t > 5) sum += car->currentSpeed / 3.6f / std::max(std::fabs(yawRate()), 1e-3f), ++n;
            });
            float radius = sum / static_cast<float>(n);
            EXPECT_GT(radius, r.minRadius);
            EXPECT_LT(radius, r.maxRadius);
            EXPECT_EQ(minOnBoard, 2) << "every piece stayed on";
            EXPECT_GT(truck->up().y, 0.95f) << "upright";
        }
    }
}

TEST_F(TruckRideTest, LadenTrucksAreHeavierAndEachTruckIsItsOwn) {
    std::vector<float> empty, laden, to50Laden;
    for (int k = 0; k < VehicleTuning::kGarageTrucks; ++k) {
        SCOPED_TRACE(k);
        load(k, false);
        empty.push_back(totalMass());
        float t0 = engine.time.time;
        speedUpTo(50);
        float to50Empty = static_cast<float>(engine.time.time - t0);
        load(k, true);
        laden.push_back(totalMass());
        t0 = engine.time.time;
        speedUpTo(50);
        to50Laden.push_back(static_cast<float>(engine.time.time - t0));
        EXPECT_GT(laden.back(), empty.back() + 500) << "the cargo weighs";
        EXPECT_GT(to50Laden.back(), to50Empty) << "and pulls away slower";
        if (k > 0) {
            EXPECT_GT(empty[k], empty[k - 1]) << "a later truck is heavier";
            EXPECT_NE(to50Laden[k], to50Laden[k - 1]) << "and drives its own way";
        }
    }
}

} // namespace

namespace {

// Not run by the suite: the lateral acceleration at which each truck's cargo first slides across
// the bed and first leaves it in a steady turn at 45 km/h, on the flat and with a kerb crossed in
// the turn (the README quotes it).
// Run with --gtest_also_run_disabled_tests --gtest_filter='*SlideMeasure*'.
TEST_F(TruckRideTest, DISABLED_SlideMeasure) {
    for (int k = 0; k < VehicleTuning::kGarageTrucks; ++k) {
        for (bool kerb : {false, true}) {
            float lostAt = 0, reached = 0, slideAt = 0;
            for (float g = 0.3f; g <= 1.21f && lostAt == 0; g += 0.05f) {
                load(k);
                minOnBoard = 1000;
                speedUpTo(45);
                if (kerb) {
                    Vec3 o = truck->position();
                    float s = truck->right().x > 0 ? 1.0f : -1.0f;
                    float fz = truck->forward().z > 0 ? 1.0f : -1.0f;
                    SceneNode* n = scene->createNode("Kerb");
                    n->setPosition({o.x + s * 16, 0.1f, o.z + fz * 14});
                    n->addComponent<BoxCollider>()->setSize({32, 0.2f, 1});
                }
                float peak = 0;
                run(6, [&, g](float) {
                    float lateral = std::fabs(yawRate()) * car->currentSpeed / 3.6f;
                    peak = std::max(peak, lateral / kG);
                    if (warning->slip > 0.3f && slideAt == 0) slideAt = lateral / kG;
                    float steer = std::fabs(car->steer) + (g * kG - lateral) * 0.02f;
                    float gas = std::clamp((45 - car->currentSpeed) * 0.15f, 0.0f, 1.0f);
                    pedals(gas, 0, std::clamp(steer, 0.0f, 1.0f));
                });
                reached = peak;
                if (minOnBoard < 2) lostAt = g;
            }
            std::printf("truck %d %s: first piece slides at %.2f g, off at %.2f g asked (peak reached %.2f g)\n", k,
                        kerb ? "over a kerb" : "flat", slideAt, lostAt, reached);
        }
    }
}

}  // namespace
