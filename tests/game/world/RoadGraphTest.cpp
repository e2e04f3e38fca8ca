#include "game/world/RoadGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace rv::game {
namespace {

// A 100 m square: a(0,0) b(100,0) c(100,100) d(0,100) in x/z; the edge c → d is one-way.
constexpr const char* kSquare = R"({
  "laneWidth": 3.5,
  "nodes": [{"id": "a", "at": [0, 0, 0]}, {"id": "b", "at": [100, 0, 0]},
            {"id": "c", "at": [100, 5, 100]}, {"id": "d", "at": [0, 0, 100]}],
  "edges": [{"id": "ab", "from": "a", "to": "b", "lanes": 2, "width": 7},
            {"id": "bc", "from": "b", "to": "c", "lanes": 2, "width": 7},
            {"id": "cd", "from": "c", "to": "d", "lanes": 1, "width": 4, "oneWay": true},
            {"id": "da", "from": "d", "to": "a", "lanes": 2, "width": 7}]
})";

RoadGraph square() {
    std::string error;
    auto g = RoadGraph::parse(kSquare, &error);
    EXPECT_TRUE(g) << error;
    return *g;
}

TEST(RoadGraph, ReadsNodesEdgesAndJunctions) {
    RoadGraph g = square();
    ASSERT_EQ(g.nodes().size(), 4u);
    ASSERT_EQ(g.edges().size(), 4u);
    EXPECT_NEAR(g.totalLength(), 400, 1.0f);
    EXPECT_FALSE(g.nodes()[0].junction());
    const RoadEdge& bc = g.edges()[static_cast<std::size_t>(g.edgeIndex("bc"))];
    EXPECT_NEAR(bc.pointAt(bc.length() / 2).y, 2.5f, 0.01f);  // heights follow the nodes
    EXPECT_EQ(g.lanes(g.edgeIndex("cd"), true), 1);
    EXPECT_EQ(g.lanes(g.edgeIndex("cd"), false), 0);
    EXPECT_EQ(g.lanes(g.edgeIndex("ab"), false), 1);
}

TEST(RoadGraph, LanesRunOnTheRightOfTheirTravel) {
    RoadGraph g = square();
    int ab = g.edgeIndex("ab");  // along +x: the right of travel is -z
    Vec3 there = g.lanePoint({ab, true, 0}, 50);
    EXPECT_NEAR(there.x, 50, 0.01f);
    EXPECT_NEAR(there.z, -1.75f, 0.01f);
    Vec3 back = g.lanePoint({ab, false, 0}, 50);  // the way back runs on +z
    EXPECT_NEAR(back.z, 1.75f, 0.01f);
    EXPECT_NEAR(g.laneDirection({ab, false, 0}, 10).x, -1, 1e-4f);
    int cd = g.edgeIndex("cd");  // one lane, one way: on the centre line
    EXPECT_NEAR(g.lanePoint({cd, true, 0}, 50).z, 100, 0.01f);
}

TEST(RoadGraph, NearestPointOnACentreLine) {
    RoadGraph g = square();
    RoadPoint p = g.nearest({30, 0, -8});
    EXPECT_EQ(p.edge, g.edgeIndex("ab"));
    EXPECT_NEAR(p.s, 30, 0.01f);
    EXPECT_NEAR(p.distance, 8, 0.01f);
    EXPECT_EQ(RoadGraph::parse(R"({"nodes": [], "edges": []})")->nearest({0, 0, 0}).edge, -1);
}

TEST(RoadGraph, ShortestPathKeepsToOneWayRoadsAndTheHeading) {
    RoadGraph g = square();
    struct Case {
        const char* what;
        Vec3 from, to, heading;
        float length;
    };
    const Case cases[] = {
        {"along one edge", {10, 0, 0}, {60, 0, 0}, {0, 0, 0}, 50},
        {"round a corner", {50, 0, 0}, {100, 0, 50}, {0, 0, 0}, 100},
        // d → c is against the one-way edge: round the other three sides instead.
        {"not against a one-way road", {0, 0, 90}, {100, 0, 90}, {0, 0, 0}, 90 + 100 + 90},
        {"with a one-way road", {100, 0, 90}, {0, 0, 90}, {0, 0, 0}, 10 + 100 + 10},
        // Facing +x at (10, 0): forward round b rather than 10 m back through a.
        {"the way the vehicle faces", {10, 0, 0}, {0, 0, 50}, {1, 0, 0}, 90 + 100 + 100 + 50},
        {"the short way without a heading", {10, 0, 0}, {0, 0, 50}, {0, 0, 0}, 10 + 50},
    };
    for (const Case& c : cases) {
        RoadPath p = g.shortestPath(c.from, c.to, c.heading);
        ASSERT_TRUE(p.found) << c.what;
        EXPECT_NEAR(p.length, c.length, 1.5f) << c.what;
        ASSERT_GE(p.points.size(), 2u) << c.what;
        EXPECT_LT(std::hypot(p.points.back().x - c.to.x, p.points.back().z - c.to.z), 3.0f) << c.what;
        for (std::size_t i = 1; i < p.points.size(); ++i)  // no jumps across the map
            EXPECT_LT(glm::length(p.points[i] - p.points[i - 1]), 8.0f) << c.what << " at " << i;
    }
}

TEST(RoadGraph, AVehicleJustPastAJunctionKeepsToTheRoadItDrivesAlong) {
    // A crossroads at o with a road round from the north arm to the east arm: the goal on it is
    // nearer going right at o, but a vehicle already past o's middle going north drives on north.
    auto g = RoadGraph::parse(R"({
      "nodes": [{"id": "o", "at": [0, 0, 0]}, {"id": "n", "at": [0, 0, 100]}, {"id": "s", "at": [0, 0, -100]},
                {"id": "e", "at": [100, 0, 0]}, {"id": "w", "at": [-100, 0, 0]}, {"id": "ne", "at": [100, 0, 100]}],
      "edges": [{"id": "on", "from": "o", "to": "n"}, {"id": "os", "from": "o", "to": "s"},
                {"id": "oe", "from": "o", "to": "e"}, {"id": "ow", "from": "o", "to": "w"},
                {"id": "nne", "from": "n", "to": "ne"}, {"id": "ene", "from": "e", "to": "ne"}]
    })");
    ASSERT_TRUE(g);
    struct Case {
        const char* what;
        Vec3 at, heading;
        bool turns;  // whether the first 20 m of the way go east, round the corner
    };
    const Case cases[] = {
        {"past the middle, facing north", {1.8f, 0, 0.5f}, {0, 0, 1}, false},
        {"on the middle, facing north", {1.8f, 0, 0}, {0, 0, 1}, false},
        {"short of it, facing north: the right turn", {1.75f, 0, -6}, {0, 0, 1}, true},
    };
    for (const Case& c : cases) {
        RoadPath p = g->shortestPath(c.at, {100, 0, 60}, c.heading);
        ASSERT_TRUE(p.found) << c.what;
        float walked = 0, east = -1e9f;
        for (std::size_t i = 1; i < p.points.size() && walked < 20; ++i) {
            walked += glm::length(p.points[i] - p.points[i - 1]);
            east = std::max(east, p.points[i].x);
        }
        if (c.turns) EXPECT_GT(east, 8) << c.what;
        else EXPECT_LT(east, 3) << c.what;
    }
    EXPECT_EQ(g->nearest({1.8f, 0, 0.5f}).edge, g->edgeIndex("oe")) << "without a heading, the nearest line";
}

TEST(RoadGraph, SharpCornersAreZonesGentleOnesAreNot) {
    // Two roads meeting: at b the way turns 90 degrees, at c it runs straight on, at d it bends 45.
    auto g = RoadGraph::parse(R"({
      "nodes": [{"id": "a", "at": [0, 0, 0]}, {"id": "b", "at": [100, 0, 0]}, {"id": "c", "at": [100, 0, 100]},
                {"id": "d", "at": [100, 0, 200]}, {"id": "e", "at": [200, 0, 300]}],
      "edges": [{"id": "ab", "from": "a", "to": "b"}, {"id": "bc", "from": "b", "to": "c"},
                {"id": "cd", "from": "c", "to": "d"}, {"id": "de", "from": "d", "to": "e"}]
    })");
    ASSERT_TRUE(g);
    struct Case {
        const char* node;
        bool zone;
    };
    for (const Case& c : {Case{"b", true}, Case{"c", false}, Case{"d", false}, Case{"a", false}}) {
        int n = g->nodeIndex(c.node);
        EXPECT_EQ(g->isZone(n), c.zone) << c.node;
        EXPECT_EQ(g->nodes()[static_cast<std::size_t>(n)].radius > 0, c.zone) << c.node;
    }
    EXPECT_EQ(g->zoneDistance(g->nodeIndex("b"), {100, 0, 3}), 0.0f) << "in the corner's box";
}

TEST(RoadGraph, ExitsLeaveOutTheWayBackUnlessItIsTheOnlyOne) {
    RoadGraph g = square();
    int b = g.nodeIndex("b");
    auto out = g.exits(b, {g.edgeIndex("ab"), true, 0});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].edge, g.edgeIndex("bc"));
    EXPECT_TRUE(out[0].forward);
    // At d, coming along the one-way edge: on to a only (cd cannot be driven back).
    auto fromD = g.exits(g.nodeIndex("d"), {g.edgeIndex("cd"), true, 0});
    ASSERT_EQ(fromD.size(), 1u);
    EXPECT_EQ(fromD[0].edge, g.edgeIndex("da"));
}

TEST(RoadGraph, ALaneOnToANarrowerOrWiderRoadKeepsItsPlaceWhereThereIsOne) {
    // A four-lane road arrives at a junction whose other roads have two lanes each way, one, and
    // three one way: a car keeps its lane where the next road has it, else takes its outermost.
    auto g = RoadGraph::parse(R"({"nodes": [{"id": "a", "at": [0, 0, -100]}, {"id": "j", "at": [0, 0, 0]},
        {"id": "wide", "at": [0, 0, 100]}, {"id": "narrow", "at": [100, 0, 0]}, {"id": "one", "at": [-100, 0, 0]}],
      "edges": [{"id": "in", "from": "a", "to": "j", "lanes": 4, "width": 14},
                {"id": "w", "from": "j", "to": "wide", "lanes": 4, "width": 14},
                {"id": "n", "from": "j", "to": "narrow", "lanes": 2, "width": 7},
                {"id": "o", "from": "j", "to": "one", "lanes": 3, "width": 10, "oneWay": true}]})");
    ASSERT_TRUE(g);
    const int j = g->nodeIndex("j");
    struct Row {
        int arrivingLane;
        const char* edge;
        int lane;
    };
    const Row rows[] = {{0, "w", 0}, {1, "w", 1}, {0, "n", 0}, {1, "n", 0}, {0, "o", 0}, {1, "o", 1}};
    for (const Row& row : rows) {
        bool found = false;
        for (const LaneRef& exit : g->exits(j, {g->edgeIndex("in"), true, row.arrivingLane})) {
            if (exit.edge != g->edgeIndex(row.edge)) continue;
            found = true;
            EXPECT_EQ(exit.lane, row.lane) << "from lane " << row.arrivingLane << " on to " << row.edge;
            EXPECT_LT(exit.lane, g->lanes(exit.edge, exit.forward)) << "a lane the road has";
        }
        EXPECT_TRUE(found) << row.edge;
    }
}

// A bent road a → b with two bays leaving it at m and n (given a little off its centre line).
constexpr const char* kCutRoad = R"({
  "nodes": [{"id": "a", "at": [0, 0, 0]}, {"id": "b", "at": [100, 0, 60]},
            {"id": "m", "at": [31, 0, -3.4], "on": "ab"}, {"id": "n", "at": [72.4, 0, 23.6], "on": "ab"},
            {"id": "mb", "at": [38, 0, -16]}, {"id": "nb", "at": [60, 0, 34]}],
  "edges": [{"id": "ab", "from": "a", "to": "b", "via": [[50, 0, 0]], "lanes": 2, "width": 7},
            {"id": "bay1", "from": "m", "to": "mb", "lanes": 1, "oneWay": true, "width": 5, "style": "bay"},
            {"id": "bay2", "from": "n", "to": "nb", "lanes": 1, "oneWay": true, "width": 5, "style": "bay"}]
})";

TEST(RoadGraph, ANodeOnARoadCutsItWhereItRunsOn) {
    std::string error;
    auto cut = RoadGraph::parse(kCutRoad, &error);
    ASSERT_TRUE(cut) << error;
    // The same road uncut: the pieces must lie on its very curve.
    auto whole = RoadGraph::parse(R"({"nodes": [{"id": "a", "at": [0, 0, 0]}, {"id": "b", "at": [100, 0, 60]}],
        "edges": [{"id": "ab", "from": "a", "to": "b", "via": [[50, 0, 0]], "lanes": 2, "width": 7}]})");
    ASSERT_TRUE(whole);
    const RoadEdge& road = whole->edges()[0];

    struct Piece {
        const char* id;
        const char* from;
        const char* to;
    };
    const Piece pieces[] = {{"ab", "a", "m"}, {"ab-m", "m", "n"}, {"ab-n", "n", "b"}};
    ASSERT_EQ(cut->roads().size(), 3u);  // the road, then each bay
    ASSERT_EQ(cut->roads()[0].size(), 3u);
    float length = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        const RoadEdge& e = cut->edges()[static_cast<std::size_t>(cut->roads()[0][k])];
        EXPECT_EQ(cut->roads()[0][k], static_cast<int>(k)) << "pieces follow each other";
        EXPECT_EQ(e.id, pieces[k].id);
        EXPECT_EQ(e.from, cut->nodeIndex(pieces[k].from)) << e.id;
        EXPECT_EQ(e.to, cut->nodeIndex(pieces[k].to)) << e.id;
        for (const Vec3& p : e.points) EXPECT_LT(whole->nearest(p).distance, 0.01f) << e.id;
        length += e.length();
    }
    EXPECT_NEAR(length, road.length(), 0.01f);
    for (const char* id : {"m", "n"}) {
        const RoadNode& n = cut->nodes()[static_cast<std::size_t>(cut->nodeIndex(id))];
        EXPECT_LT(whole->nearest(n.position).distance, 0.01f) << id << " moved onto the centre line";
        EXPECT_EQ(n.edges.size(), 3u) << id;
        EXPECT_FALSE(n.junction()) << id << ": the road runs on, nothing crosses";
    }
    // The drive from before the first bay into the second goes along the road and into it.
    RoadPath p = cut->shortestPath(road.pointAt(5), {60, 0, 34});
    ASSERT_TRUE(p.found);
    EXPECT_LT(std::hypot(p.points.back().x - 60, p.points.back().z - 34), 1.0f);
}

TEST(RoadGraph, RefusesBadFilesWithTheReason) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"[1, 2]", "not a JSON object"},
        {"{\"edges\": []}", "missing list \"nodes\""},
        {R"({"nodes": [{"id": "a", "at": [0, 0]}], "edges": []})", "node 'a' needs \"at\""},
        {R"({"nodes": [{"id": "a", "at": [0, 0, 0]}, {"id": "a", "at": [1, 0, 0]}], "edges": []})", "node 'a' is listed twice"},
        {R"({"nodes": [{"id": "a", "at": [0, 0, 0]}], "edges": [{"id": "e", "from": "a", "to": "z"}]})", "edge 'e': \"to\" must name a node"},
        {R"({"nodes": [{"id": "a", "at": [0, 0, 0]}, {"id": "b", "at": [9, 0, 0]}],
             "edges": [{"id": "e", "from": "a", "to": "b", "lanes": 3}]})", "\"lanes\" must be 1 to 8, and even"},
        {R"({"nodes": [{"id": "a", "at": [0, 0, 0]}, {"id": "b", "at": [9, 0, 0]}],
             "edges": [{"id": "e", "from": "a", "to": "b", "via": [[1, "x", 0]]}]})", "\"via\" must be a list"},
        {R"({"nodes": [{"id": "a", "at": [0, 0, 0]}, {"id": "b", "at": [90, 0, 0]}, {"id": "m", "at": [40, 0, 0], "on": "x"}],
             "edges": [{"id": "e", "from": "a", "to": "b"}]})", "node 'm' is on edge 'x', which is not listed"},
        {R"({"nodes": [{"id": "a", "at": [0, 0, 0]}, {"id": "b", "at": [90, 0, 0]}, {"id": "m", "at": [40, 0, 9], "on": "e"}],
             "edges": [{"id": "e", "from": "a", "to": "b"}]})", "node 'm' is not on edge 'e'"},
        {R"({"nodes": [{"id": "a", "at": [0, 0, 0]}, {"id": "b", "at": [90, 0, 0]}, {"id": "m", "at": [40, 0, 0], "on": "e"},
                       {"id": "n", "at": [40, 0, 0.5], "on": "e"}],
             "edges": [{"id": "e", "from": "a", "to": "b"}]})", "cuts it less than a metre from the last cut"},
        {R"({"nodes": [{"id": "a", "at": [0, 0, 0]}, {"id": "b", "at": [90, 0, 0]}, {"id": "m", "at": [40, 0, 0], "on": 3}],
             "edges": [{"id": "e", "from": "a", "to": "b"}]})", "\"on\" must name an edge"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(RoadGraph::parse(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " → " << error;
    }
    std::string error;
    EXPECT_FALSE(RoadGraph::load("roads/none.json", &error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
    EXPECT_FALSE(RoadGraph::load("../secrets.json", &error));
}

} // namespace
} // namespace rv::game

namespace rv::game {
namespace {

// The four map areas' graphs ship with the game: each must load, hold junctions and let a
// vehicle get from any road to any other.
TEST(RoadGraph, EveryMapAreaLoadsWithJunctionsAndNoIsland) {
    for (int area = 1; area <= 4; ++area) {
        std::string file = "roads/area" + std::to_string(area) + ".json", error;
        auto g = RoadGraph::load(file, &error);
        ASSERT_TRUE(g) << error;
        int junctions = 0;
        for (const RoadNode& n : g->nodes()) junctions += n.junction() ? 1 : 0;
        EXPECT_GT(junctions, 0) << file;
        const RoadEdge& first = g->edges().front();
        for (const RoadEdge& e : g->edges()) {
            if (e.style == "bay") continue;  // dead ends by design: driven into, not through
            RoadPath p = g->shortestPath(first.pointAt(first.length() / 2), e.pointAt(e.length() / 2));
            EXPECT_TRUE(p.found) << file << ": no way to " << e.id;
        }
    }
}

} // namespace
} // namespace rv::game
