// The rails where leaving the road ends badly: across the far side of a T, outside a sharp corner,
// across each dead end,
// along the sides of a crash zone a road passes; each one solid where a truck would run into it.
#include "game/world/RoadBarriers.h"

#include "engine/physics/BoxCollider.h"
#include "game/platform/Tags.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace rv::game {
namespace {

// A road west-east through m (0,0,0), and a stem from the south (-z) that ends at it: a T whose
// far side is to the north; the three outer ends are dead ends.
constexpr const char* kTee = R"({
  "laneWidth": 3.5,
  "nodes": [{"id": "w", "at": [-100, 0, 0]}, {"id": "m", "at": [0, 0, 0]},
            {"id": "e", "at": [100, 0, 0]}, {"id": "s", "at": [0, 0, -100]}],
  "edges": [{"id": "wm", "from": "w", "to": "m", "lanes": 2, "width": 7, "style": "country"},
            {"id": "me", "from": "m", "to": "e", "lanes": 2, "width": 7, "style": "country"},
            {"id": "sm", "from": "s", "to": "m", "lanes": 2, "width": 7, "style": "country"}]
})";

class RoadBarriersTest : public test::EngineFixture {
protected:
    RoadBarriersTest() {
        addPhysics();
        addGround();
        std::string error;
        auto g = RoadGraph::parse(kTee, &error);
        EXPECT_TRUE(g) << error;
        graph = *g;
        root = scene.createNode("Roads");
    }
    /// What the first solid a truck's bumper would meet from `from` toward `to`.
    std::optional<RaycastHit> bumper(Vec3 from, Vec3 to) {
        run(1);
        Vec3 d = to - from;
        return engine.system<PhysicsWorld>()->raycast(from + Vec3(0, 0.6f, 0), d, glm::length(d));
    }
    RoadGraph graph;
    SceneNode* root = nullptr;
};

TEST_F(RoadBarriersTest, TheFarSideOfATAndTheDeadEndsAreRailedTheRoadStaysOpen) {
    EXPECT_EQ(buildRoadBarriers(*root, graph, scene), 4) << "the T and three dead ends";
    // Straight on from the stem: a rail just past the far edge of the through road.
    auto hit = bumper({0, 0, -30}, {0, 0, 30});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.z, 3.5f + 2.5f - 0.25f, 0.05f);
    // Along the through road and up the stem: nothing in the way short of the ends.
    EXPECT_FALSE(bumper({-90, 0, 0}, {90, 0, 0}));
    EXPECT_FALSE(bumper({0, 0, -95}, {0, 0, -3}));
    // Past the west end: the rail across it.
    hit = bumper({-80, 0, 0}, {-130, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.x, -101.75f, 0.05f);
}

TEST_F(RoadBarriersTest, ASharpCornerIsRailedOnItsOutside) {
    // From the west to m, then north: straight on from either way runs off the road.
    auto ell = RoadGraph::parse(R"({"laneWidth": 3.5,
      "nodes": [{"id": "w", "at": [-100, 0, 0]}, {"id": "m", "at": [0, 0, 0]}, {"id": "n", "at": [0, 0, 100]}],
      "edges": [{"id": "wm", "from": "w", "to": "m", "lanes": 2, "width": 7, "style": "country"},
                {"id": "mn", "from": "m", "to": "n", "lanes": 2, "width": 7, "style": "country"}]})");
    ASSERT_TRUE(ell);
    EXPECT_EQ(buildRoadBarriers(*root, *ell, scene), 2 + 2) << "two outside the corner, two dead ends";
    auto hit = bumper({-30, 0, 0}, {30, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.x, 3.5f + 2.5f - 0.25f, 0.05f);
    hit = bumper({0, 0, 30}, {0, 0, -30});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.z, -(3.5f + 2.5f - 0.25f), 0.05f);
    EXPECT_FALSE(bumper({-60, 0, 0}, {-2, 0, 0})) << "the road up to the corner is open";
}

TEST_F(RoadBarriersTest, ACrashZoneByTheRoadIsRailedOnItsSides) {
    // Water 30 m wide north of the road, its near edge 20 m from the centre line.
    SceneNode* zone = scene.createNode("River");
    zone->tag = tags::Crash;
    zone->setPosition({0, -1, 35});
    auto* box = zone->addComponent<BoxCollider>();
    box->setSize({200, 4, 30});
    box->setTrigger(true);
    EXPECT_EQ(buildRoadBarriers(*root, graph, scene), 4 + 4) << "every side is within reach of the road";
    // Off the road northward, short of the water: the rail 1.8 m outside its edge.
    auto hit = bumper({50, 0, 0}, {50, 0, 25});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.z, 20 - 1.8f - 0.25f, 0.05f);
}

}  // namespace
}  // namespace rv::game
