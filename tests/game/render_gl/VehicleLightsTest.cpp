// Offscreen pictures (EGL, llvmpipe) of the generated vehicles: each lamp group shows lit
// exactly while its state holds (low beam, brake, reverse, an indicator) and every other lamp
// looks as it does with everything off.
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Renderer.h"
#include "game/render/VehicleModel.h"
#include "game/vehicle/VehicleController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using namespace rv;
using game::LampGroup;

constexpr int kW = 320, kH = 240;

// Fixture run once for each style name. The engine owns the renderer and the nodes own the
// components; the raw pointers here only look into them.
class VehicleLightsTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        std::string error;
        auto gl = GlRenderBackend::createOffscreen(kW, kH, &error);
        // GTEST_SKIP returns from SetUp and the test body is then not run, so the pointers that
        // are still null at this point are not used.
        if (!gl) GTEST_SKIP() << "no offscreen GL here: " << error;
        renderer = new Renderer(engine);
        engine.addSystem(std::unique_ptr<EngineSystem>(renderer));
        renderer->setBackend(std::move(gl));
        camera = scene.createNode("Camera")->addComponent<Camera>();
        camera->backgroundColor = {0.1f, 0.15f, 0.25f, 1};
        camera->fieldOfView = 24;  // the lamps a few pixels across
        SceneNode* root = scene.createNode("Vehicle");
        vehicle = root->addComponent<game::VehicleController>();
        vehicle->engineOn = true;
        vehicle->controlEnabled = true;
        SceneNode* look = root->createChild("Model");
        // The node is inactive while the component is added, so the style is already set when the
        // model becomes active.
        look->setActive(false);
        model = look->addComponent<game::VehicleModel>();
        model->style = GetParam();
        look->setActive(true);
        engine.frame(0.02f);
    }

    // Looks at the vehicle's nose (front) or its tail from a few metres off, a little above.
    void lookFrom(bool front) {
        // Truck styles are seen from further away. From the front the camera stands at z = 14 for
        // a truck and 11 otherwise; from behind, at -15 and -12.
        const float reach = model->builtStyle().rfind("truck", 0) == 0 ? 9.0f : 6.0f;
        const float z = front ? reach + 5 : -reach - 6;
        camera->node().setPosition({0, 1.4f, z});
        camera->node().setEulerAngles({5, front ? 180.0f : 0.0f, 0});
    }

    Image frame() {
        engine.frame(0.02f);
        auto img = renderer->readPixels();
        return img ? std::move(*img) : Image{};
    }

    // Where a world point lands in the picture.
    std::pair<int, int> pixel(Vec3 world) const {
        // Dividing by w gives -1 to 1 on both axes. The vertical axis is flipped because picture
        // rows count down from the top: the middle of the view lands on (160, 120), and a height
        // of 1 on row 0.
        const Mat4 vp = camera->projectionMatrix(float(kW) / float(kH)) * camera->viewMatrix();
        const Vec4 c = vp * Vec4(world, 1);
        return {int(std::lround((c.x / c.w + 1) * 0.5f * kW)), int(std::lround((1 - c.y / c.w) * 0.5f * kH))};
    }

    // The lamps of a group on the end of the vehicle the camera looks at, in pixels.
    std::vector<std::pair<int, int>> facing(LampGroup g, bool front) const {
        std::vector<std::pair<int, int>> out;
        // The sign of z tells the nose (positive) from the tail (negative), so a lamp at exactly 0
        // would belong to neither end.
        for (const Vec3& p : model->lampPositions(g))
            if (front ? p.z > 0 : p.z < 0) out.push_back(pixel(p));
        return out;
    }

    static bool near(const std::uint8_t* p, const Color& c) {
        // Each channel may be off by 3 levels of 255, which leaves room for rounding; alpha is
        // ignored. A channel of 0.5 rounds to 128 and accepts 125 to 131.
        return std::abs(p[0] - int(std::lround(c.r * 255))) <= 3 && std::abs(p[1] - int(std::lround(c.g * 255))) <= 3 &&
               std::abs(p[2] - int(std::lround(c.b * 255))) <= 3;
    }

    // Pixels of a group's lit colours around its lamps.
    int litPixels(const Image& img, LampGroup g, bool front) const {
        // A pixel counts again for each lamp window it lies in and each lit colour it matches. The
        // result is therefore good only for comparing two pictures taken from the same place, not
        // as an area.
        const auto colours = game::litColours(g);
        int n = 0;
        for (auto [cx, cy] : facing(g, front))
            for (int y = std::max(cy - kWindow, 0); y <= std::min(cy + kWindow, kH - 1); ++y)
                for (int x = std::max(cx - kWindow, 0); x <= std::min(cx + kWindow, kW - 1); ++x)
                    for (const Color& c : colours) n += near(&img.rgba[std::size_t(y * kW + x) * 4], c) ? 1 : 0;
        return n;
    }

    // Half the side of the square searched for lit colours, 13 pixels across. Three times this is
    // the reach within which a lit lamp may change the picture.
    static constexpr int kWindow = 6;

    // The speed is the same in every state, so two pictures differ only through the four
    // arguments.
    void setState(bool lowBeam, float brake, int gear, float steer) {
        vehicle->lowBeamOn = lowBeam;
        vehicle->brakeApplied = brake;
        vehicle->gear = gear;
        vehicle->steer = steer;
        vehicle->currentSpeed = 10;
    }

    Engine engine;
    Scene& scene = engine.scenes().createScene("Test");
    Renderer* renderer = nullptr;
    Camera* camera = nullptr;
    game::VehicleController* vehicle = nullptr;
    game::VehicleModel* model = nullptr;
};

TEST_P(VehicleLightsTest, EachLampIsLitExactlyInItsState) {
    struct Case {
        const char* name;
        bool lowBeam;
        float brake;
        int gear;
        float steer;
        // Indexed by the numeric value of LampGroup, so the order must follow that enumeration.
        std::array<bool, game::kLampGroups> lit;  // low beam, brake, reverse, left, right
    };
    // The two light brake values bracket the threshold: 0.03 must leave the brake lamps dark and
    // 0.6 must light them. Gear -1 alone lights the reverse lamps; neutral, 0, does not.
    const Case cases[] = {
        {"all off", false, 0, 1, 0, {false, false, false, false, false}},
        {"low beam", true, 0, 1, 0, {true, false, false, false, false}},
        {"a touch of brake", false, 0.03f, 1, 0, {false, false, false, false, false}},
        {"braking", false, 0.6f, 1, 0, {false, true, false, false, false}},
        {"in reverse", false, 0, -1, 0, {false, false, true, false, false}},
        {"neutral", false, 0, 0, 0, {false, false, false, false, false}},
        {"reversing on the brake with the low beam", true, 1, -1, 0, {true, true, true, false, false}},
        {"turning right", false, 0, 1, 0.8f, {false, false, false, false, true}},
        {"turning left", false, 0, 1, -0.8f, {false, false, false, true, false}},
    };
    for (bool front : {true, false}) {
        lookFrom(front);
        setState(false, 0, 1, 0);
        // The reference is taken again for each end, after the camera has moved, because the
        // comparison below is pixel by pixel.
        const Image off = frame();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(GetParam()) + ": " + c.name +
                         (front ? ", seen from the front" : ", seen from behind"));
            setState(c.lowBeam, c.brake, c.gear, c.steer);
            // The indicators blink: wait for the lit half of a blink.
            Image img = frame();
            // The sign of steer picks the side to wait for. The wait ends after 40 more frames,
            // 0.8 seconds, so an indicator that stays dark fails the checks below instead of
            // hanging the test.
            for (int i = 0; i < 40 && c.steer != 0 &&
                            !model->lit(c.steer > 0 ? LampGroup::IndicatorRight : LampGroup::IndicatorLeft);
                 ++i)
                img = frame();
            for (int g = 0; g < game::kLampGroups; ++g) {
                const auto group = static_cast<LampGroup>(g);
                const bool expected = c.lit[std::size_t(g)];
                // The model's own flag is checked from both ends, before groups without a lamp on
                // this end are passed over.
                EXPECT_EQ(model->lit(group), expected) << "group " << g;
                if (facing(group, front).empty()) continue;  // no lamp of it on this end
                // The brake lamps cover the tail lights where they share a place.
                if (group == LampGroup::LowBeam && !front && c.lit[std::size_t(LampGroup::Brake)]) continue;
                // A lit group must add at least 3 matching pixels. An unlit one must match the
                // reference count exactly, since even with everything off some pixels may have a
                // lit colour.
                const int before = litPixels(off, group, front), now = litPixels(img, group, front);
                if (expected) EXPECT_GE(now, before + 3) << "group " << g << " does not show lit";
                else EXPECT_EQ(now, before) << "group " << g << " shows lit";
            }
            // Nothing but the lit lamps changed.
            int stray = 0;
            // Channel differences are summed, and up to 6 is tolerated: 2 + 2 + 2 passes, 3 + 2 +
            // 2 counts. A changed pixel is excused only within 18 pixels, across and down, of a
            // lamp that this case lights.
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const std::uint8_t *a = &off.rgba[std::size_t(y * kW + x) * 4],
                                       *b = &img.rgba[std::size_t(y * kW + x) * 4];
                    if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) <= 6) continue;
                    bool atLitLamp = false;
                    for (int g = 0; g < game::kLampGroups && !atLitLamp; ++g)
                        if (c.lit[std::size_t(g)])
                            for (auto [cx, cy] : facing(static_cast<LampGroup>(g), front))
                                atLitLamp |= std::abs(x - cx) <= 3 * kWindow && std::abs(y - cy) <= 3 * kWindow;
                    stray += atLitLamp ? 0 : 1;
                }
            EXPECT_EQ(stray, 0) << "pixels changed away from the lit lamps";
        }
    }
}

// The low beam stays on in both pictures, so the gain comes from the brake alone. Red is compared
// at each brake lamp's centre: a tail light at 120 needs at least 161 when braking.
TEST_P(VehicleLightsTest, BrakeLightsOutshineTheTailLights) {
    lookFrom(false);
    setState(true, 0, 1, 0);
    const Image tails = frame();
    setState(true, 1, 1, 0);
    const Image braking = frame();
    for (auto [x, y] : facing(LampGroup::Brake, false)) {
        const std::size_t i = std::size_t(y * kW + x) * 4;
        EXPECT_GT(int(braking.rgba[i]), int(tails.rgba[i]) + 40) << "at " << x << "," << y;
    }
}

TEST_P(VehicleLightsTest, AVehicleWithItsEngineOffDoesNotIndicate) {
    setState(false, 0, 1, 1);
    vehicle->engineOn = false;
    for (int i = 0; i < 60; ++i) {
        engine.frame(0.02f);
        ASSERT_FALSE(model->lit(LampGroup::IndicatorRight));
    }
}

// The style also names the test case, so it must hold only letters, digits and underscores, as
// GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Styles, VehicleLightsTest, ::testing::Values("truck0", "truck4", "bonusCar", "sedan", "van"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
