// The renderer system on the null backend: per-camera visibility, the notifications on the
// node's behaviours, will-render per drawing camera, draw-call counts and instancing.
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

namespace {

using namespace rv;

class Watcher : public Behaviour {
public:
    std::vector<std::string> calls;
    int willRender = 0;
    void onBecameVisible() override { calls.push_back("visible"); }
    void onBecameInvisible() override { calls.push_back("invisible"); }
    void onWillRender() override { ++willRender; }
};

class VisibilityTest : public ::testing::Test {
protected:
    void SetUp() override { engine.addSystem(std::make_unique<Renderer>(engine)); }

    Camera* camera(Vec3 pos, Vec3 euler = Vec3(0.0f)) {
        SceneNode* n = scene.createNode("Camera");
        n->setPosition(pos);
        n->setEulerAngles(euler);
        return n->addComponent<Camera>();
    }
    SceneNode* thing(Vec3 pos, std::shared_ptr<Material> mat = std::make_shared<Material>()) {
        SceneNode* n = scene.createNode("Thing");
        n->setPosition(pos);
        n->addComponent<MeshFilter>()->mesh = PrimitiveMesh::box();
        n->addComponent<MeshRenderer>()->material = std::move(mat);
        return n;
    }
    Renderer& renderer() { return *engine.system<Renderer>(); }

    Engine engine;
    Scene& scene = engine.scenes().createScene("Test");
};

TEST_F(VisibilityTest, NotificationsFollowTheSetOfSeeingCameras) {
    Camera* front = camera({0, 0, -10});                // looks along +z at the thing
    Camera* side = camera({-10, 0, 0}, {0, 90, 0});     // looks along +x at it too
    SceneNode* t = thing({0, 0, 0});
    auto* w = t->addComponent<Watcher>();
    auto* r = t->getComponent<MeshRenderer>();

    engine.frame(0.02f);
    EXPECT_EQ(w->calls, std::vector<std::string>{"visible"});
    EXPECT_EQ(w->willRender, 2) << "once per camera that draws it";
    EXPECT_EQ(r->visibleCameras().size(), 2u);

    front->setEnabled(false);
    engine.frame(0.02f);
    EXPECT_EQ(w->calls.size(), 1u) << "still seen by one camera";
    EXPECT_EQ(w->willRender, 3);

    side->node().setEulerAngles({0, -90, 0});  // looks away
    engine.frame(0.02f);
    EXPECT_EQ(w->calls, (std::vector<std::string>{"visible", "invisible"}));
    EXPECT_EQ(w->willRender, 3);

    side->node().setEulerAngles({0, 90, 0});
    engine.frame(0.02f);
    r->setEnabled(false);  // switching the renderer off loses every camera at once
    EXPECT_EQ(w->calls, (std::vector<std::string>{"visible", "invisible", "visible", "invisible"}));
    EXPECT_FALSE(r->isVisible());
    engine.frame(0.02f);
    EXPECT_EQ(w->calls.size(), 4u);
}

TEST_F(VisibilityTest, CullingAndDrawCallsOnTheNullBackend) {
    camera({0, 0, -10});
    for (int i = 0; i < 5; ++i) thing({float(i) - 2, 0, 0});
    SceneNode* behind = thing({0, 0, -30});
    SceneNode* far = thing({0, 0, 2000});
    SceneNode* off = thing({0, 1, 0});
    off->setActive(false);
    SceneNode* noMesh = thing({0, 0, 0});
    noMesh->getComponent<MeshFilter>()->mesh.reset();

    engine.frame(0.02f);
    const FrameStats& s = renderer().lastFrame();
    EXPECT_EQ(s.cameras, 1u);
    EXPECT_EQ(s.renderers, 7u);
    EXPECT_EQ(s.visibleRenderers, 5u);
    EXPECT_EQ(s.drawCalls, 5u);
    EXPECT_EQ(s.triangles, 5 * PrimitiveMesh::box()->indexCount() / 3);
    EXPECT_FALSE(behind->getComponent<MeshRenderer>()->isVisible());
    EXPECT_FALSE(far->getComponent<MeshRenderer>()->isVisible());
    EXPECT_FALSE(renderer().readPixels()) << "the null backend has no pixels";
    std::string error;
    EXPECT_FALSE(renderer().saveScreenshot("/nonexistent/x.png", &error));
    EXPECT_NE(error.find("null"), std::string::npos);
}

TEST_F(VisibilityTest, NoCameraSeesNothingAndInstancingMergesDraws) {
    SceneNode* t = thing({0, 0, 0});
    auto* w = t->addComponent<Watcher>();
    engine.frame(0.02f);
    EXPECT_TRUE(w->calls.empty());
    EXPECT_EQ(renderer().lastFrame().drawCalls, 0u);

    camera({0, 0, -20});
    auto shared = std::make_shared<Material>();
    shared->enableInstancing = true;
    for (int i = 0; i < 10; ++i) thing({float(i) - 5, 2, 0}, shared);
    engine.frame(0.02f);
    EXPECT_EQ(w->calls, std::vector<std::string>{"visible"});
    EXPECT_EQ(renderer().lastFrame().drawCalls, 1u + 1u) << "ten instanced boxes in one draw, plus the other";
}

TEST_F(VisibilityTest, SceneFileFormOfTheComponents) {
    SceneNode* n = scene.createNode("FromFile");
    n->setActive(false);
    auto* f = n->addComponent<MeshFilter>();
    auto* r = n->addComponent<MeshRenderer>();
    f->setMeshName("Sphere");
    f->setMeshName("Teapot");  // refused, keeps the sphere
    r->setShaderName("standard");
    r->setColor({1, 0, 0, 1});
    r->setKeywords({"UNLIT"});
    r->setTexturePath("../../etc/passwd");  // outside the asset folder: refused
    EXPECT_EQ(f->meshName(), "Sphere");
    ASSERT_TRUE(r->material);
    EXPECT_EQ(r->material->color, (Color{1, 0, 0, 1}));
    EXPECT_TRUE(r->material->isKeywordEnabled("UNLIT"));
    EXPECT_FALSE(r->material->mainTexture);
}

} // namespace
