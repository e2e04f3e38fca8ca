// Offscreen pictures (EGL, llvmpipe) of the sun's shadow map: a box on the ground darkens the
// ground on the side the sunlight travels to and not on the other; with the sun the other
// way round it is the other side; with shadows off both sides are alike. And the sky fills
// what the world leaves.
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

namespace {

using namespace rv;

constexpr int kW = 320, kH = 240;

class ShadowPixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto gl = GlRenderBackend::createOffscreen(kW, kH, &error);
        if (!gl) GTEST_SKIP() << "no offscreen GL here: " << error;
        renderer = new Renderer(engine);
        engine.addSystem(std::unique_ptr<EngineSystem>(renderer));
        renderer->setBackend(std::move(gl));
        engine.scenes().setActiveScene(&scene);
        // Looking straight down on a 40 m ground with a 2 m box standing in its middle.
        camera = scene.createNode("Camera")->addComponent<Camera>();
        camera->node().setPosition({0, 14, 0});
        camera->node().setEulerAngles({90, 0, 0});
        SceneNode* ground = scene.createNode("Ground");
        ground->setLocalScale({4, 1, 4});
        ground->addComponent<MeshFilter>()->mesh = PrimitiveMesh::plane();
        ground->addComponent<MeshRenderer>()->setColor({0.8f, 0.8f, 0.8f, 1});
        ground->getComponent<MeshRenderer>()->material->castShadows = false;
        SceneNode* box = scene.createNode("Box");
        box->setPosition({0, 2, 0});
        box->setLocalScale({2, 4, 2});
        box->addComponent<MeshFilter>()->mesh = PrimitiveMesh::box();
        box->addComponent<MeshRenderer>()->setColor({0.5f, 0.5f, 0.5f, 1});
        settings = &RenderSettings::of(scene);
        settings->fog = false;
        settings->shadows = true;
        settings->shadowDistance = 30;
    }

    // The brightness of the ground's pixel at a world point (on the ground, y = 0).
    int brightnessAt(const Image& img, Vec3 world) {
        const Vec4 clip = camera->projectionMatrix(float(kW) / kH) * camera->viewMatrix() * Vec4(world, 1);
        const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kW);
        const int y = static_cast<int>((1 - (clip.y / clip.w * 0.5f + 0.5f)) * kH);  // rows from the top
        EXPECT_TRUE(x >= 0 && x < kW && y >= 0 && y < kH) << "the point is in the picture";
        const std::uint8_t* p =
            &img.rgba[(static_cast<std::size_t>(std::clamp(y, 0, kH - 1)) * kW + std::clamp(x, 0, kW - 1)) * 4];
        return p[0] + p[1] + p[2];
    }
    Image frame() {
        engine.frame(0.02f);
        auto img = renderer->readPixels();
        return img ? std::move(*img) : Image{};
    }

    Engine engine;
    Scene& scene = engine.scenes().createScene("Test");
    Renderer* renderer = nullptr;
    Camera* camera = nullptr;
    RenderSettings* settings = nullptr;
};

TEST_F(ShadowPixelTest, ABoxShadowsTheGroundOnTheSideTheSunlightTravelsTo) {
    // The sun low in the west: its light travels east (+x) and down.
    const Vec3 east{4, 0, 0}, west{-4, 0, 0};
    settings->sunDirection = glm::normalize(Vec3(1, -0.8f, 0));
    Image img = frame();
    const int shadowed = brightnessAt(img, east), lit = brightnessAt(img, west);
    EXPECT_LT(shadowed + 60, lit) << "east of the box is in its shadow, west is in the sun";

    settings->sunDirection = glm::normalize(Vec3(-1, -0.8f, 0));
    img = frame();
    EXPECT_LT(brightnessAt(img, west) + 60, brightnessAt(img, east)) << "the sun the other way: the other side";
    EXPECT_NEAR(brightnessAt(img, west), shadowed, 12) << "the same shadow, mirrored";

    settings->shadows = false;
    img = frame();
    EXPECT_NEAR(brightnessAt(img, west), brightnessAt(img, east), 6) << "no shadows: both sides alike";
    EXPECT_NEAR(brightnessAt(img, west), lit, 12);
}

TEST_F(ShadowPixelTest, TheSkyFillsWhatTheWorldLeaves) {
    settings->sky = true;
    settings->skyZenith = {0.1f, 0.3f, 0.9f, 1};
    camera->node().setPosition({0, 1.7f, -30});
    camera->node().setEulerAngles({-20, 0, 0});  // looking up over the box
    camera->backgroundColor = {1, 0, 1, 1};
    const Image img = frame();
    const std::uint8_t* top = &img.rgba[(2 * kW + kW / 2) * 4];
    EXPECT_GT(top[2], top[0] + 40) << "blue sky at the top, not the camera's magenta";
}

}  // namespace
