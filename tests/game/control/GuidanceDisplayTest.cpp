// The guidance arrow's turn, where it aims along the way, the distance text, and the minimap's
// picture: roads, the way and the goal's marker where they belong, round and see-through
// outside.
#include "game/control/GuidanceDisplay.h"
#include "game/control/MinimapPicture.h"
#include "game/world/RoadGraph.h"

#include <gtest/gtest.h>

namespace {

using namespace rv;
using namespace rv::game;

TEST(GuidanceDisplayTest, BearingIsClockwiseFromTheHeading) {
    struct Case {
        Vec3 heading, to;
        float degrees;
    } cases[] = {
        {{0, 0, 1}, {0, 0, 10}, 0},      // straight ahead
        {{0, 0, 1}, {10, 0, 10}, 45},    // ahead and to the right (+x is right of +z)
        {{0, 0, 1}, {-10, 0, 0}, -90},   // to the left
        {{0, 0, 1}, {0, 0, -10}, 180},   // behind: +180, never -180
        {{1, 0, 0}, {0, 0, -10}, 90},    // heading +x, the goal at -z is to the right
        {{0, 5, 1}, {0, -40, 10}, 0},    // heights play no part
        {{-1, 0, -1}, {-10, 0, 0}, 45},  // heading south-west, west lies ahead-right
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GuidanceDisplay::bearingTo({0, 0, 0}, c.heading, c.to), c.degrees, 1e-3f)
            << "heading " << c.heading.x << "," << c.heading.z << " to " << c.to.x << "," << c.to.z;
    EXPECT_EQ(GuidanceDisplay::bearingTo({1, 0, 1}, {0, 0, 1}, {1, 0, 1}), 0.0f);  // at the place itself
    EXPECT_EQ(GuidanceDisplay::bearingTo({0, 0, 0}, {0, 1, 0}, {5, 0, 5}), 0.0f);  // no flat heading
}

TEST(GuidanceDisplayTest, AimsAlongTheWayNotAcrossIt) {
    // A way that goes 20 m ahead and then 100 m to the right: 30 m along it is round the corner.
    std::vector<Vec3> way{{0, 0, 0}, {0, 0, 20}, {100, 0, 20}};
    Vec3 aim = GuidanceDisplay::pointAlong(way, 30);
    EXPECT_NEAR(aim.x, 10, 1e-4f);
    EXPECT_NEAR(aim.z, 20, 1e-4f);
    EXPECT_NEAR(GuidanceDisplay::bearingTo(way[0], {0, 0, 1}, aim), 26.565f, 1e-2f);
    EXPECT_EQ(GuidanceDisplay::pointAlong(way, 500), way.back());  // shorter than asked: its end
    EXPECT_EQ(GuidanceDisplay::pointAlong({{3, 0, 4}}, 30), Vec3(3, 0, 4));
    EXPECT_EQ(GuidanceDisplay::pointAlong({}, 30), Vec3(0));
}

TEST(GuidanceDisplayTest, DistanceReadsInMetresThenKilometres) {
    struct Case {
        float metres;
        const char* text;
    } cases[] = {{0, "0 m"}, {-3, "0 m"}, {7, "5 m"}, {348, "350 m"}, {994, "995 m"},
                 {995, "1.0 km"}, {1240, "1.2 km"}, {15260, "15.3 km"}};
    for (const Case& c : cases) EXPECT_EQ(GuidanceDisplay::distanceLabel(c.metres), c.text) << c.metres;
}

bool near(glm::u8vec4 p, MinimapPicture::Rgb c, int tolerance = 40) {
    return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
}

TEST(MinimapPictureTest, DrawsRoadsTheWayAndTheGoalWhereTheyLie) {
    // A straight road north through the centre and a crossing one 60 m east of it.
    std::optional<RoadGraph> g = RoadGraph::parse(R"({"nodes":[
        {"id":"s","at":[0,0,-200]},{"id":"n","at":[0,0,200]},
        {"id":"w","at":[60,0,-200]},{"id":"e","at":[60,0,200]}],
      "edges":[{"id":"a","from":"s","to":"n","width":7},{"id":"b","from":"w","to":"e","width":7}]})");
    ASSERT_TRUE(g);
    MinimapPicture pic(192, 110);
    std::vector<Vec3> way{{0, 0, 0}, {0, 0, -50}};
    pic.draw(&*g, {0, 0, 0}, way, Vec3(0, 0, -50), {255, 205, 40});
    auto at = [&](Vec3 world) {
        Vec2 p = pic.toPixel(world);
        return pic.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    EXPECT_TRUE(near(at({0, 0, 50}), MinimapPicture::kRoad)) << "the road ahead, north, above the centre";
    EXPECT_LT(pic.toPixel({0, 0, 50}).y, 96.0f);
    EXPECT_TRUE(near(at({60, 0, 30}), MinimapPicture::kRoad)) << "the road to the east";
    EXPECT_GT(pic.toPixel({60, 0, 30}).x, 96.0f);
    EXPECT_TRUE(near(at({0, 0, -25}), MinimapPicture::kRoute)) << "the way, over the road";
    EXPECT_TRUE(near(at({0, 0, -50}), {255, 205, 40})) << "the goal's marker";
    EXPECT_TRUE(near(at({30, 0, 30}), MinimapPicture::kGround)) << "between the roads";
    EXPECT_GT(at({30, 0, 30}).a, 200);
    EXPECT_EQ(pic.pixel(0, 0).a, 0) << "outside the disc";
    EXPECT_EQ(pic.pixel(191, 191).a, 0);
    EXPECT_TRUE(near(pic.pixel(96, 1), MinimapPicture::kRim)) << "the rim";
}

TEST(MinimapPictureTest, AGoalBeyondTheRangeSitsOnTheRimOnItsSide) {
    MinimapPicture pic(192, 110);
    MinimapPicture::Rgb goal{80, 220, 110};
    pic.draw(nullptr, {500, 0, 500}, {}, Vec3(500 + 1000, 0, 500), goal);  // far to the east
    int found = -1;
    for (int x = 96; x < 192; ++x)
        if (near(pic.pixel(x, 96), goal, 20)) found = x;
    EXPECT_GT(found, 150) << "near the east rim";
    EXPECT_LT(found, 189) << "inside it";
    for (int x = 0; x < 96; ++x) EXPECT_FALSE(near(pic.pixel(x, 96), goal, 20)) << x;
}

TEST(MinimapPictureTest, TheMapScreensSquarePictureZoomsAndMarksThePlayerAndGoals) {
    // The map screen: square (its corners drawn too), the range set to the area, markers over it.
    MinimapPicture pic(256, 100, MinimapPicture::Shape::Square);
    pic.draw(nullptr, {0, 0, 0}, {}, std::nullopt, {255, 255, 255});
    EXPECT_GT(pic.pixel(4, 4).a, 200) << "a square's corner is part of the picture";
    Vec2 before = pic.toPixel({50, 0, 0});
    pic.setRange(200);
    EXPECT_NEAR(pic.toPixel({50, 0, 0}).x - 128, (before.x - 128) / 2, 0.5f) << "twice the range, half the scale";
    MinimapPicture::Rgb parking{80, 220, 110};
    pic.draw(nullptr, {0, 0, 0}, {}, std::nullopt, {255, 255, 255});
    pic.marker({100, 0, 0}, parking, 6);
    pic.pointer({-100, 0, 0}, {0, 0, 1}, {255, 255, 255}, 20);
    Vec2 m = pic.toPixel({100, 0, 0}), p = pic.toPixel({-100, 0, -2});
    EXPECT_TRUE(near(pic.pixel(static_cast<int>(m.x), static_cast<int>(m.y)), parking, 20)) << "the goal's marker";
    EXPECT_FALSE(near(pic.pixel(static_cast<int>(p.x), static_cast<int>(p.y)), MinimapPicture::kGround, 10))
        << "the player's arrow";
}

} // namespace
