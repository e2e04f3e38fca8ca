// The renderer system on the null backend: per-camera visibility, the notifications on the
// node's behaviours, will-render per drawing camera, draw-call counts and instancing.
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/ColorGrading.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Terrain.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace rv;

// Keeps visibility changes as an ordered list, so a repeated or missing notification shows up in a
// comparison. Will-render calls are only counted, since they come once per drawing camera in each
// frame and would swamp the list.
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

    // With zero angles the camera looks along +z, and a yaw of 90 turns it to +x. The tests place
    // their objects by this rule.
    Camera* camera(Vec3 pos, Vec3 euler = Vec3(0.0f)) {
        SceneNode* n = scene.createNode("Camera");
        n->setPosition(pos);
        n->setEulerAngles(euler);
        return n->addComponent<Camera>();
    }
    // The default argument is evaluated anew at each call, so things made without a material get
    // one each and are drawn separately. Pass one shared material to let them be instanced. The
    // box mesh is the same object for each thing.
    SceneNode* thing(Vec3 pos, std::shared_ptr<Material> mat = std::make_shared<Material>()) {
        SceneNode* n = scene.createNode("Thing");
        n->setPosition(pos);
        n->addComponent<MeshFilter>()->mesh = PrimitiveMesh::box();
        n->addComponent<MeshRenderer>()->material = std::move(mat);
        return n;
    }
    // Relies on SetUp having added the renderer, as the result is dereferenced without a check.
    Renderer& renderer() { return *engine.system<Renderer>(); }

    Engine engine;
    // Must stay below engine: members are initialised in order of declaration, and this reference
    // is obtained from the engine.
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
    // Two cameras draw the thing, so one frame gives two calls, while becoming visible is told
    // once however many cameras see it.
    EXPECT_EQ(w->willRender, 2) << "once per camera that draws it";
    EXPECT_EQ(r->visibleCameras().size(), 2u);

    front->setEnabled(false);
    engine.frame(0.02f);
    EXPECT_EQ(w->calls.size(), 1u) << "still seen by one camera";
    // Two calls from the first frame plus one from the camera that is left.
    EXPECT_EQ(w->willRender, 3);

    // From x = -10 a yaw of -90 looks along -x, which puts the thing at the origin behind the
    // camera. The last seeing camera is lost, so only now does the invisible notification come.
    side->node().setEulerAngles({0, -90, 0});  // looks away
    engine.frame(0.02f);
    EXPECT_EQ(w->calls, (std::vector<std::string>{"visible", "invisible"}));
    EXPECT_EQ(w->willRender, 3);

    side->node().setEulerAngles({0, 90, 0});
    engine.frame(0.02f);
    r->setEnabled(false);  // switching the renderer off loses every camera at once
    // Checked before another frame runs: disabling the renderer sends the notification straight
    // away. The frame that follows must not send it a second time.
    EXPECT_EQ(w->calls, (std::vector<std::string>{"visible", "invisible", "visible", "invisible"}));
    EXPECT_FALSE(r->isVisible());
    engine.frame(0.02f);
    EXPECT_EQ(w->calls.size(), 4u);
}

TEST_F(VisibilityTest, CullingAndDrawCallsOnTheNullBackend) {
    camera({0, 0, -10});
    for (int i = 0; i < 5; ++i) thing({float(i) - 2, 0, 0});
    // Behind the camera at z = -10. The next thing lies straight ahead but 2010 away, so only the
    // camera's range can rule it out.
    SceneNode* behind = thing({0, 0, -30});
    SceneNode* far = thing({0, 0, 2000});
    SceneNode* off = thing({0, 1, 0});
    off->setActive(false);
    SceneNode* noMesh = thing({0, 0, 0});
    // Releases this filter's own pointer only; the shared box stays alive for the others.
    noMesh->getComponent<MeshFilter>()->mesh.reset();

    engine.frame(0.02f);
    const FrameStats& s = renderer().lastFrame();
    EXPECT_EQ(s.cameras, 1u);
    // Five in the row plus the one behind and the one far away. The inactive node and the one
    // without a mesh are not counted, even as culled.
    EXPECT_EQ(s.renderers, 7u);
    EXPECT_EQ(s.visibleRenderers, 5u);
    // Each visible box has its own material without instancing, so nothing is merged and draws
    // equal visible renderers.
    EXPECT_EQ(s.drawCalls, 5u);
    EXPECT_EQ(s.triangles, 5 * PrimitiveMesh::box()->indexCount() / 3);
    EXPECT_FALSE(behind->getComponent<MeshRenderer>()->isVisible());
    EXPECT_FALSE(far->getComponent<MeshRenderer>()->isVisible());
    EXPECT_FALSE(renderer().readPixels()) << "the null backend has no pixels";
    std::string error;
    EXPECT_FALSE(renderer().saveScreenshot("/nonexistent/x.png", &error));
    // The path could not be written either, so the text is checked to show that the null backend
    // is the reason given.
    EXPECT_NE(error.find("null"), std::string::npos);
}

TEST_F(VisibilityTest, NoCameraSeesNothingAndInstancingMergesDraws) {
    // Made before there is a camera: it exists and is enabled, yet gets no notification until a
    // frame in which some camera sees it.
    SceneNode* t = thing({0, 0, 0});
    auto* w = t->addComponent<Watcher>();
    engine.frame(0.02f);
    EXPECT_TRUE(w->calls.empty());
    EXPECT_EQ(renderer().lastFrame().drawCalls, 0u);

    camera({0, 0, -20});
    auto shared = std::make_shared<Material>();
    shared->enableInstancing = true;
    // The ten share both the box mesh and one material with instancing on, which lets them go out
    // in a single draw. The first thing has its own material and adds the second draw.
    for (int i = 0; i < 10; ++i) thing({float(i) - 5, 2, 0}, shared);
    engine.frame(0.02f);
    EXPECT_EQ(w->calls, std::vector<std::string>{"visible"});
    EXPECT_EQ(renderer().lastFrame().drawCalls, 1u + 1u) << "ten instanced boxes in one draw, plus the other";
}

TEST_F(VisibilityTest, TerrainTreeAndDetailDistancesAndDensity) {
    camera({0, 1, -5});
    SceneNode* land = scene.createNode("Terrain");
    auto* terrain = land->addComponent<Terrain>();
    SceneNode* trees = land->createChild("Trees");
    SceneNode* details = land->createChild("Grass");
    terrain->treeRoot = trees;
    terrain->detailRoot = details;
    // The parents are left at the origin, so the z given here is also the world position. Which
    // parent is passed decides whether the item counts as a tree, as detail or as neither.
    auto place = [&](SceneNode* parent, float z) {
        SceneNode* n = parent->createChild("Item");
        n->setPosition({0, 0, z});
        n->addComponent<MeshFilter>()->mesh = PrimitiveMesh::box();
        n->addComponent<MeshRenderer>()->material = std::make_shared<Material>();
        return n->getComponent<MeshRenderer>();
    };
    MeshRenderer* nearTree = place(trees, 10);
    MeshRenderer* farTree = place(trees, 300);
    MeshRenderer* farOther = place(land, 300);  // not a tree: no distance limit
    std::vector<MeshRenderer*> grass;
    // All 200 stand at one spot, 25 along z from the camera and inside the detail distance of 40,
    // so density alone decides which of them are drawn.
    for (int i = 0; i < 200; ++i) grass.push_back(place(details, 20));
    MeshRenderer* farGrass = place(details, 200);
    auto seenGrass = [&] {
        return std::count_if(grass.begin(), grass.end(), [](MeshRenderer* r) { return r->isVisible(); });
    };

    // From the camera at z = -5 the far tree is about 305 away, beyond 230, while the near one is
    // about 15 away. The far grass, at about 205, is beyond its own limit of 40.
    terrain->treeDistance = 230;
    terrain->detailObjectDistance = 40;
    terrain->detailObjectDensity = 0.3f;
    engine.frame(0.02f);
    EXPECT_TRUE(nearTree->isVisible());
    EXPECT_FALSE(farTree->isVisible());
    EXPECT_TRUE(farOther->isVisible());
    EXPECT_FALSE(farGrass->isVisible());
    const auto share = seenGrass();
    // A density of 0.3 would keep about 60 of 200. The wide band from 30 to 90 allows for a choice
    // that is not spread exactly evenly.
    EXPECT_GT(share, 30);
    EXPECT_LT(share, 90);
    engine.frame(0.02f);
    // The choice must not change between frames with the same settings, or the grass would
    // flicker. Equal counts are what is checked here, not that the same items are drawn.
    EXPECT_EQ(seenGrass(), share) << "the same share stays drawn";

    // A distance of 0 means no trees, not an unlimited distance: even the near one disappears.
    terrain->treeDistance = 0;  // the vegetation option off
    terrain->detailObjectDensity = 0;
    engine.frame(0.02f);
    EXPECT_FALSE(nearTree->isVisible());
    EXPECT_EQ(seenGrass(), 0);
}

TEST_F(VisibilityTest, EnvironmentAndColourEffectComeFromTheScene) {
    Camera* cam = camera({0, 0, -5});
    // Set on the renderer itself, as a fallback for scenes without settings. What a frame really
    // used is read back through frameEnvironment.
    renderer().environment.fogDensity = 0.5f;
    engine.frame(0.02f);
    EXPECT_FLOAT_EQ(renderer().frameEnvironment().fogDensity, 0.5f) << "no settings in the scene: the fallback";
    EXPECT_FALSE(renderer().frameColorEffect().enabled);

    RenderSettings& rs = RenderSettings::of(scene);
    // The settings object takes over from the fallback in the next frame. Its modes are text and
    // reach the environment as enum values, and in the flat mode the single ambient light is used
    // for the ground colour too.
    rs.fog = true;
    rs.fogMode = "Linear";
    rs.fogStartDistance = 5;
    rs.fogEndDistance = 90;
    rs.ambientMode = "Flat";
    rs.ambientLight = {1, 1, 1, 1};
    rs.ambientIntensity = 1.05f;
    auto* grading = cam->node().addComponent<ColorGrading>();
    engine.frame(0.02f);
    const Environment& env = renderer().frameEnvironment();
    EXPECT_TRUE(env.fog);
    EXPECT_EQ(env.fogMode, FogMode::Linear);
    EXPECT_FLOAT_EQ(env.fogEnd, 90);
    EXPECT_EQ(env.ambientGround, (Color{1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(env.ambientIntensity, 1.05f);
    EXPECT_TRUE(renderer().frameColorEffect().enabled);
    // Compared with the component's own value, so the check holds whatever its default saturation
    // is.
    EXPECT_FLOAT_EQ(renderer().frameColorEffect().saturation, grading->saturation);

    grading->setEnabled(false);
    // The settings object still exists, so its switched-off fog is what counts.
    rs.fog = false;
    engine.frame(0.02f);
    EXPECT_FALSE(renderer().frameColorEffect().enabled);
    EXPECT_FALSE(renderer().frameEnvironment().fog);

    // A scene-wide grading (on a node without a camera) grades the cameras without their own.
    engine.destroyImmediate(grading);
    // Made only after the camera's own grading is destroyed, so the exposure of 0.5 can come from
    // nowhere but this scene-wide one.
    auto* wide = scene.createNode("ColorGrading")->addComponent<ColorGrading>();
    wide->exposure = 0.5f;
    engine.frame(0.02f);
    EXPECT_TRUE(renderer().frameColorEffect().enabled);
    EXPECT_FLOAT_EQ(renderer().frameColorEffect().exposure, 0.5f);

    // Gone with their scene objects, neither the fog nor the grading lingers.
    engine.destroyImmediate(&rs.node());
    engine.destroyImmediate(&wide->node());
    engine.frame(0.02f);
    EXPECT_FALSE(renderer().frameColorEffect().enabled);
    // With the settings object gone the fallback density set at the start applies again, which
    // shows that the scene's settings did not overwrite it.
    EXPECT_FLOAT_EQ(renderer().frameEnvironment().fogDensity, 0.5f);
}

TEST_F(VisibilityTest, SceneFileFormOfTheComponents) {
    SceneNode* n = scene.createNode("FromFile");
    // The node is inactive while its components are filled in, so the setters must work without
    // the node being active or a frame having run.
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
    // No material was assigned in this test, so the setters had to provide one. The check is fatal
    // because the lines below dereference it.
    ASSERT_TRUE(r->material);
    EXPECT_EQ(r->material->color, (Color{1, 0, 0, 1}));
    EXPECT_TRUE(r->material->isKeywordEnabled("UNLIT"));
    EXPECT_FALSE(r->material->mainTexture);
}

} // namespace
