#include "game/world/RoadGraph.h"
#include "game/world/TurnAdvisor.h"

#include <gtest/gtest.h>

#include <string>

namespace rv::game {
namespace {

// A crossroads at the origin with 200 m arms, a roundabout (a one-way ring of radius 25 m, driven
// anticlockwise seen from above as right-hand traffic does) 600 m east with arms of its own, and
// a bay off the north arm on its left (west) side.
constexpr const char* kTown = R"({
  "nodes": [{"id": "x", "at": [0, 0, 0]}, {"id": "n", "at": [0, 0, 200]}, {"id": "s", "at": [0, 0, -200]},
            {"id": "w", "at": [-200, 0, 0]}, {"id": "e", "at": [200, 0, 0]},
            {"id": "m", "at": [0, 0, 120], "on": "xn"}, {"id": "p", "at": [-30, 0, 135]},
            {"id": "rw", "at": [575, 0, 0]}, {"id": "rs", "at": [600, 0, -25]}, {"id": "re", "at": [625, 0, 0]},
            {"id": "rn", "at": [600, 0, 25]}, {"id": "as", "at": [600, 0, -200]}, {"id": "ae", "at": [800, 0, 0]},
            {"id": "an", "at": [600, 0, 200]}],
  "edges": [{"id": "xn", "from": "x", "to": "n"}, {"id": "xs", "from": "x", "to": "s"},
            {"id": "xw", "from": "x", "to": "w"}, {"id": "xe", "from": "x", "to": "e"},
            {"id": "bay", "from": "m", "to": "p", "style": "bay", "width": 4},
            {"id": "erw", "from": "e", "to": "rw"},
            {"id": "r1", "from": "rw", "to": "rs", "oneWay": true, "lanes": 1, "via": [[582, 0, -18]]},
            {"id": "r2", "from": "rs", "to": "re", "oneWay": true, "lanes": 1, "via": [[618, 0, -18]]},
            {"id": "r3", "from": "re", "to": "rn", "oneWay": true, "lanes": 1, "via": [[618, 0, 18]]},
            {"id": "r4", "from": "rn", "to": "rw", "oneWay": true, "lanes": 1, "via": [[582, 0, 18]]},
            {"id": "ras", "from": "rs", "to": "as"}, {"id": "rae", "from": "re", "to": "ae"},
            {"id": "ran", "from": "rn", "to": "an"}]
})";

const RoadGraph& town() {
    static const RoadGraph g = [] {
        std::string error;
        auto parsed = RoadGraph::parse(kTown, &error);
        EXPECT_TRUE(parsed) << error;
        return parsed ? *parsed : RoadGraph{};
    }();
    return g;
}

std::vector<Vec3> wayFrom(Vec3 from, Vec3 to, Vec3 heading) {
    RoadPath p = town().shortestPath(from, to, heading);
    EXPECT_TRUE(p.found);
    std::vector<Vec3> way{from};
    way.insert(way.end(), p.points.begin(), p.points.end());
    way.push_back(to);
    return way;
}

TEST(TurnAdvisor, NamesTheTurnAtEachJunctionAndTheArrival) {
    struct Case {
        const char* name;
        Vec3 from, heading, to;
        std::vector<std::string> turns;  // the manoeuvres in order, the arrival last
        float firstMetres;               // to the first one, along the way
    };
    const Case cases[] = {
        {"right at the crossroads", {1.75f, 0, -150}, {0, 0, 1}, {150, 0, -1.75f}, {"right", "arrive"}, 150},
        {"left at the crossroads", {1.75f, 0, -150}, {0, 0, 1}, {-150, 0, 1.75f}, {"left", "arrive"}, 150},
        {"straight over it", {1.75f, 0, -150}, {0, 0, 1}, {1.75f, 0, 190}, {"straight", "arrive"}, 150},
        {"the bay on the left after the crossroads",
         {1.75f, 0, -150},
         {0, 0, 1},
         {-30, 0, 135},
         {"straight", "arrive"},
         150},
        {"the roundabout's third exit", {300, 0, -1.75f}, {1, 0, 0}, {601.75f, 0, 150}, {"roundabout", "arrive"}, 275},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Manoeuvre> ms = TurnAdvisor::along(&town(), wayFrom(c.from, c.to, c.heading), c.heading);
        std::vector<std::string> turns;
        turns.reserve(ms.size());
        for (const Manoeuvre& m : ms) turns.push_back(m.turn);
        EXPECT_EQ(turns, c.turns);
        ASSERT_FALSE(ms.empty());
        EXPECT_NEAR(ms.front().metres, c.firstMetres, 12);
    }
}

TEST(TurnAdvisor, ReadsTheSideOfTheArrivalAndTheRoundaboutsExit) {
    // Into the bay on the left: the last turn becomes "arrive on the left".
    auto bay = TurnAdvisor::along(&town(), wayFrom({1.75f, 0, 30}, {-30, 0, 135}, {0, 0, 1}), {0, 0, 1});
    ASSERT_EQ(bay.size(), 1u);
    EXPECT_EQ(bay[0].turn, "arrive");
    EXPECT_EQ(bay[0].side, "left");
    EXPECT_EQ(TurnAdvisor::caption(bay[0]), "ARRIVE ON THE LEFT");
    EXPECT_NEAR(bay[0].metres, 90, 12);  // at the turn into the bay, not at its far end
    // Entered from the west: north is the third exit after the entry (south, east, north).
    auto ring = TurnAdvisor::along(&town(), wayFrom({300, 0, -1.75f}, {601.75f, 0, 150}, {1, 0, 0}), {1, 0, 0});
    ASSERT_FALSE(ring.empty());
    EXPECT_EQ(ring[0].exit, 3);
    EXPECT_EQ(TurnAdvisor::caption(ring[0]), "ROUNDABOUT: 3RD EXIT");
    // A junction behind the start is not announced again.
    auto past = TurnAdvisor::along(&town(), wayFrom({6, 0, 1.75f}, {150, 0, -1.75f}, {1, 0, 0}), {1, 0, 0});
    ASSERT_EQ(past.size(), 1u);
    EXPECT_EQ(past[0].turn, "arrive");
}

TEST(TurnAdvisor, ClassifiesTurnsBySharpnessAndSide) {
    EXPECT_EQ(TurnAdvisor::classify(5), "straight");
    EXPECT_EQ(TurnAdvisor::classify(-30), "keep left");
    EXPECT_EQ(TurnAdvisor::classify(30), "keep right");
    EXPECT_EQ(TurnAdvisor::classify(-90), "left");
    EXPECT_EQ(TurnAdvisor::classify(170), "u-turn");
    EXPECT_NEAR(TurnAdvisor::turnDegrees({0, 0, 1}, {1, 0, 0}), 90, 1e-3);  // +x lies to the right of +z
}

}  // namespace
}  // namespace rv::game
