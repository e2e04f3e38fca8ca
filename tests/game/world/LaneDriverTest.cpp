// Traffic cars on the lanes of a road graph, on the real vehicle physics: a junction and a tight
// bend are crossed one car at a time, a car gives way to the player's vehicle in one, and it stops
// for a person standing in its lane.
#include "engine/core/Engine.h"
#include "game/control/OnFootController.h"
#include "game/vehicle/VehicleController.h"
#include "game/world/LaneDriver.h"
#include "game/world/RoadGraph.h"
#include "game/world/TrafficSense.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace rv;
using namespace rv::game;

// A crossroads at c(0,0) with arms 120 m long, and a hairpin road h0 → h1 that turns round
// within 30 m (its bend is a zone).
constexpr const char* kRoads = R"({
  "nodes": [{"id": "c", "at": [0, 0, 0]}, {"id": "n", "at": [0, 0, 120]}, {"id": "s", "at": [0, 0, -120]},
            {"id": "e", "at": [120, 0, 0]}, {"id": "w", "at": [-120, 0, 0]},
            {"id": "h0", "at": [300, 0, -100]}, {"id": "h1", "at": [330, 0, -100]}],
  "edges": [{"id": "sc", "from": "s", "to": "c", "width": 7}, {"id": "wc", "from": "w", "to": "c", "width": 7},
            {"id": "cn", "from": "c", "to": "n", "width": 7}, {"id": "ce", "from": "c", "to": "e", "width": 7},
            {"id": "hairpin", "from": "h0", "to": "h1", "width": 7,
             "via": [[300, 0, 0], [315, 0, 18], [330, 0, 0]]}]
})";

class LaneDriverTest : public rv::test::EngineFixture {
protected:
    LaneDriverTest() : EngineFixture("Lanes") {
        addPhysics();
        addGround(800, 800);
        std::string error;
        auto parsed = RoadGraph::parse(kRoads, &error);
        EXPECT_TRUE(parsed) << error;
        graph = *parsed;
    }

    /// A traffic car on `edge`'s forward lane, `s` metres along it.
    LaneDriver* car(const std::string& edge, float s, int seed) {
        LaneRef lane{graph.edgeIndex(edge), true, 0};
        SceneNode* n = scene.createNode("TrafficCar" + std::to_string(seed));
        Vec3 p = graph.lanePoint(lane, s), d = graph.laneDirection(lane, s);
        n->setPosition(p + Vec3(0, 0.3f, 0));
        n->setRotation(quatFromEuler(Vec3(0, glm::degrees(std::atan2(d.x, d.z)), 0)));
        auto* driver = n->addComponent<LaneDriver>();
        driver->seed = seed;
        driver->place(graph, lane, s);
        return driver;
    }

    float flat(const SceneNode& n, const Vec3& p) const { return std::hypot(n.position().x - p.x, n.position().z - p.z); }

    RoadGraph graph;
};

TEST_F(LaneDriverTest, TightBendsAreFoundAndJunctionsHaveABox) {
    const RoadNode& c = graph.nodes()[static_cast<std::size_t>(graph.nodeIndex("c"))];
    EXPECT_TRUE(c.junction());
    EXPECT_NEAR(c.radius, 3.5f + 2, 1e-4f) << "the widest road's half and a margin";
    EXPECT_EQ(graph.nodes()[static_cast<std::size_t>(graph.nodeIndex("n"))].radius, 0.0f) << "a dead end has no box";
    ASSERT_EQ(graph.bends().size(), 1u) << "the straight arms have none, the hairpin one";
    const RoadBend& b = graph.bends()[0];
    const RoadEdge& e = graph.edges()[static_cast<std::size_t>(b.edge)];
    EXPECT_EQ(e.id, "hairpin");
    Vec3 top = e.pointAt((b.s0 + b.s1) / 2);
    EXPECT_GT(top.z, 10.0f) << "round the top of the hairpin";
    EXPECT_GT(b.s1 - b.s0, 30.0f);
    int zone = static_cast<int>(graph.nodes().size());
    EXPECT_TRUE(graph.isZone(zone));
    EXPECT_EQ(graph.zoneDistance(zone, top), 0.0f);
    EXPECT_FALSE(graph.isZone(graph.nodeIndex("n")));
    float enter = 0, leave = 0;
    ASSERT_TRUE(graph.bendOnLane(zone, {b.edge, false, 0}, enter, leave));
    EXPECT_NEAR(enter, e.length() - b.s1, 1e-3f) << "measured along the way back";
    EXPECT_FALSE(graph.bendOnLane(zone, {graph.edgeIndex("sc"), true, 0}, enter, leave));
}

TEST_F(LaneDriverTest, TwoCarsReachingAJunctionTogetherCrossItOneAtATime) {
    const Vec3 c = graph.nodes()[static_cast<std::size_t>(graph.nodeIndex("c"))].position;
    const float box = graph.nodes()[static_cast<std::size_t>(graph.nodeIndex("c"))].radius;
    LaneDriver* a = car("sc", 70, 1);
    LaneDriver* b = car("wc", 70, 2);
    bool bothIn = false, aIn = false, bIn = false;
    float closest = 1e9f;
    for (int i = 0; i < 60 * 25; ++i) {
        engine.frame(1.0f / 60);
        bool ina = flat(a->node(), c) < box, inb = flat(b->node(), c) < box;
        bothIn = bothIn || (ina && inb);
        aIn = aIn || ina, bIn = bIn || inb;
        closest = std::min(closest, glm::length(a->node().position() - b->node().position()));
    }
    EXPECT_TRUE(aIn && bIn) << "both went through";
    EXPECT_FALSE(bothIn) << "never both in the box";
    EXPECT_GT(closest, 3.0f) << "no touch";
}

TEST_F(LaneDriverTest, ACarWaitsOutsideAZoneThePlayersVehicleIsIn) {
    // Rows: the zone the player's vehicle stands in, and the lane the car comes up to it on.
    struct Row {
        const char* what;
        Vec3 player;
        const char* edge;
        float s;
    };
    const Row rows[] = {{"junction", {0, 0.3f, 0}, "sc", 60}, {"hairpin", {315, 0.3f, 17}, "hairpin", 60}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SceneNode* truck = scene.createNode("Player");
        truck->setPosition(row.player);
        truck->setRotation(quatFromEuler(Vec3(0, 90, 0)));
        auto* player = truck->addComponent<VehicleController>();
        player->handbrake = 1;
        LaneDriver* d = car(row.edge, row.s, 3);
        float closest = 1e9f;
        for (int i = 0; i < 60 * 12; ++i) {
            engine.frame(1.0f / 60);
            closest = std::min(closest, flat(d->node(), truck->position()));
        }
        EXPECT_GT(closest, 8.0f) << "held back short of it";
        EXPECT_TRUE(d->waiting);
        EXPECT_LT(d->node().getComponent<VehicleController>()->currentSpeed, 1.0f);
        // The player drives on (gone from the zone): the car goes through.
        truck->setActive(false);
        Vec3 from = d->node().position();
        for (int i = 0; i < 60 * 8; ++i) engine.frame(1.0f / 60);
        EXPECT_GT(glm::length(d->node().position() - from), 20.0f) << "on its way again";
        engine.destroyImmediate(truck);
        engine.destroyImmediate(&d->node());
    }
}

TEST_F(LaneDriverTest, ACarStopsShortOfAPersonStandingInItsLaneOffTheMiddle) {
    // Rows: how far right of the lane's middle the person stands (the car is 1.8 m wide).
    for (float aside : {0.0f, 0.6f, -0.9f}) {
        SCOPED_TRACE(aside);
        LaneRef lane{graph.edgeIndex("sc"), true, 0};
        Vec3 at = graph.lanePoint(lane, 60), d = graph.laneDirection(lane, 60);
        SceneNode* person = scene.createNode("Person");
        person->setPosition(at + glm::normalize(Vec3(d.z, 0, -d.x)) * aside);
        person->addComponent<OnFootController>();
        LaneDriver* c = car("sc", 20, 5);
        const Vec3 stood = person->position();
        float closest = 1e9f;
        for (int i = 0; i < 60 * 14; ++i) {
            engine.frame(1.0f / 60);
            closest = std::min(closest, flat(c->node(), person->position()));
        }
        EXPECT_LT(flat(*person, stood), 0.2f) << "not pushed along";
        EXPECT_GT(closest, halfLength(*c->node().getComponent<VehicleController>()) + 1.0f)
            << "held back short of the person";
        EXPECT_TRUE(c->waiting);
        engine.destroyImmediate(person);
        engine.destroyImmediate(&c->node());
    }
}

TEST_F(LaneDriverTest, ACarGivesBackAJunctionItHasNotEnteredWhenThePlayersVehicleComesUpToIt) {
    // The car takes the junction while the way is clear; then the player's vehicle comes up to it
    // from the side. Had it kept it, a car held up at the box's edge (by the player's nose) and
    // the player waiting for the car that holds the box would wait for each other for ever.
    const int c = graph.nodeIndex("c");
    const Vec3 centre = graph.nodes()[static_cast<std::size_t>(c)].position;
    const float box = graph.nodes()[static_cast<std::size_t>(c)].radius;
    LaneDriver* d = car("wc", 100, 4);
    for (int i = 0; i < 30; ++i) engine.frame(1.0f / 60);
    ASSERT_EQ(d->holding(), c) << "taken while the way was clear";
    SceneNode* truck = scene.createNode("Player");
    truck->setPosition({1.75f, 0.3f, -12.0f});  // facing the box from 4.4 m
    auto* player = truck->addComponent<VehicleController>();
    player->handbrake = 1;
    engine.frame(1.0f / 60);
    engine.frame(1.0f / 60);
    EXPECT_EQ(d->holding(), -1) << "given back: it can still stop short";
    float closest = 1e9f;
    for (int i = 0; i < 60 * 6; ++i) {
        engine.frame(1.0f / 60);
        closest = std::min(closest, flat(d->node(), centre));
    }
    EXPECT_GT(closest, box) << "it waited outside";
    EXPECT_TRUE(d->waiting);
    truck->setActive(false);
    for (int i = 0; i < 60 * 10; ++i) engine.frame(1.0f / 60);
    EXPECT_GT(d->node().position().x, centre.x + box) << "through once the player has gone";
}

} // namespace

namespace {

// The player's claim on a junction reaches as far as its stopping distance and a margin: a
// table row just inside and one just outside that reach, standing and at speed, so a claim
// that reaches much farther (cars waiting for a player far off) or shorter is caught.
TEST_F(LaneDriverTest, ThePlayersClaimOnAJunctionReachesItsStoppingDistanceAndNoFarther) {
    const int junction = graph.nodeIndex("c");
    ASSERT_TRUE(graph.isZone(junction));
    SceneNode* n = scene.createNode("Truck");
    auto* player = n->addComponent<VehicleController>();
    player->vehicleType = "truck";
    engine.frame(0.0f);
    const float half = halfLength(*player), r = graph.nodes()[static_cast<std::size_t>(junction)].radius;
    struct Row {
        float kmh, beyondReach;  // metres past the reach (negative: inside it)
        bool claims;
    };
    const Row rows[] = {{0, -1, true}, {0, 1, false}, {36, -1, true}, {36, 1, false}, {72, -2, true}, {72, 2, false}};
    for (const Row& row : rows) {
        const float reach = half + 8 + row.kmh / 3.6f * 2.5f;
        n->setPosition({0, 0.3f, -(r + reach + row.beyondReach)});  // on the south arm, facing the junction
        player->currentSpeed = row.kmh;
        EXPECT_EQ(playerClaimsZone(graph, junction), row.claims) << row.kmh << " km/h, " << row.beyondReach << " m";
    }
    n->setPosition({0, 0.3f, -(r + half + 4)});  // near, but driving away from it
    n->setRotation(quatFromEuler(Vec3(0, 180, 0)));
    player->currentSpeed = 20;
    EXPECT_FALSE(playerClaimsZone(graph, junction)) << "behind it: no claim";
}

}  // namespace
