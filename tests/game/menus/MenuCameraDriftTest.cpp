// The menu camera's slow swing: it moves, smoothly, and both menu trucks stay whole in the view
// the whole time (a swing about the wrong point, or a turn of the position without the view,
// would carry them off the screen).
#include "MenusFixture.h"

#include "engine/render/Camera.h"
#include "game/menus/MenuCameraDrift.h"

#include <algorithm>
#include <cmath>

namespace rv::game::test {
namespace {

class MenuCameraDriftTest : public MenusTest {};

TEST_F(MenuCameraDriftTest, SwingsSmoothlyAndKeepsBothTrucksInView) {
    loadMainMenu();
    SceneNode* cameraNode = node("/Main Camera");
    ASSERT_NE(cameraNode->getComponent<MenuCameraDrift>(), nullptr);
    auto* camera = cameraNode->getComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    // Cab front and trailer end of each display, at wheel and cargo height.
    std::vector<Vec3> corners;
    for (const char* truck : {"/MainVehicle", "/SelectionVehicle/Truck0"})
        for (float z : {4.7f, -6.4f})
            for (float y : {0.0f, 3.4f}) corners.push_back(node(truck)->transformPoint({0, y, z}));

    const Vec3 placed = cameraNode->position();
    Vec3 last = placed;
    Quat lastTurn = cameraNode->rotation();
    float farthest = 0, longestStep = 0, widestTurn = 0;
    const float dt = 1.0f / 60;
    for (int i = 0; i < 60 * 40; ++i) {  // longer than a swing and a rise
        frames(1, dt);
        const Vec3 at = cameraNode->position();
        farthest = std::max(farthest, glm::length(at - placed));
        longestStep = std::max(longestStep, glm::length(at - last));
        widestTurn = std::max(widestTurn, glm::degrees(glm::angle(cameraNode->rotation() * glm::inverse(lastTurn))));
        last = at;
        lastTurn = cameraNode->rotation();
        const Mat4 toScreen = camera->projectionMatrix(16.0f / 9.0f) * camera->viewMatrix();
        for (const Vec3& p : corners) {
            const Vec4 clip = toScreen * Vec4(p, 1);
            ASSERT_GT(clip.w, 0) << "frame " << i;
            EXPECT_LE(std::fabs(clip.x / clip.w), 0.97f) << "frame " << i;
            EXPECT_LE(std::fabs(clip.y / clip.w), 0.97f) << "frame " << i;
        }
    }
    EXPECT_GT(farthest, 0.3f) << "the view moves";
    EXPECT_LT(farthest, 2.0f) << "but only a little";
    EXPECT_LT(longestStep, 0.01f) << "no jumps at 60 frames a second";
    EXPECT_LT(widestTurn, 0.05f);
}

} // namespace
} // namespace rv::game::test
