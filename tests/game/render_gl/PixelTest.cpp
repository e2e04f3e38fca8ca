// Offscreen pictures (EGL, llvmpipe): a batch draws what its objects drew separately, a
// billboard region what its billboards drew one by one; fog, the colour effect and the overlay.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Renderer.h"
#include "game/render/BillboardRegion.h"
#include "game/render/DynamicShaderBatcher.h"
#include "support/TestTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using namespace rv;

// Draws small scenes off screen and judges them by their pixels and draw call counts. Apart from
// the window test, each test runs on one fixture that builds an engine, a renderer and a camera;
// it fills the scene, asks for a frame and reads the picture back at once. Most comparisons draw
// the same scene twice by two different paths, keep the pictures in two shared fields and count
// the pixels that differ. The draw count of the last frame shows that the intended path really
// ran, and a coverage check shows that two empty pictures did not merely agree. Pictures left in
// the shared fields are written to disk when a test fails.
constexpr int kW = 320, kH = 240;

struct Diff {
    int maxDiff = 0;
    std::size_t over = 0;  // pixels with a channel off by more than the threshold
    std::size_t differing = 0;
};

// Takes the worst of red, green and blue for each pixel and leaves alpha out. The loop runs by the
// size of a, so b must hold at least as many bytes. An empty a gives an all-zero result that looks
// like a perfect match, which is why callers also check coverage. With a threshold of 8, a pixel
// off by (3, 9, 0) has a worst of 9 and counts in both totals; one off by 8 counts only as
// differing.
Diff compare(const Image& a, const Image& b, int threshold) {
    Diff d;
    for (std::size_t p = 0; p + 3 < a.rgba.size(); p += 4) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a.rgba[p + c]) - int(b.rgba[p + c])));
        d.maxDiff = std::max(d.maxDiff, worst);
        if (worst > threshold) ++d.over;
        if (worst > 0) ++d.differing;
    }
    return d;
}

// Counts the pixels that are not background, by the sum of the three channel differences. The
// fixture's background rounds to (26, 38, 64); the slack of 6 in total absorbs rounding, so a
// pixel of (28, 40, 66) still counts as background and one of (29, 40, 66) does not.
std::size_t coverage(const Image& img, const Color& background) {
    std::size_t n = 0;
    const int br = int(background.r * 255 + 0.5f), bg = int(background.g * 255 + 0.5f), bb = int(background.b * 255 + 0.5f);
    for (std::size_t p = 0; p + 3 < img.rgba.size(); p += 4)
        if (std::abs(img.rgba[p] - br) + std::abs(img.rgba[p + 1] - bg) + std::abs(img.rgba[p + 2] - bb) > 6) ++n;
    return n;
}

// Four coloured quadrants, so a flipped or turned picture shows.
std::shared_ptr<Texture> quadrants() {
    Image img{32, 32, std::vector<std::uint8_t>(32 * 32 * 4, 255)};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            std::uint8_t* p = &img.rgba[(y * 32 + x) * 4];
            // Rows 0 to 15 hold quadrants 0 and 1, the other rows 2 and 3. Texel (20, 3) gives 0 +
            // 1 = 1, the green one; texel (3, 20) gives 2 + 0 = 2, the blue one. Alpha keeps the
            // 255 of the fill, so the picture is opaque throughout.
            const int q = (y < 16 ? 0 : 2) + (x < 16 ? 0 : 1);
            const std::uint8_t colours[4][3] = {{230, 40, 40}, {40, 200, 60}, {50, 70, 230}, {240, 220, 50}};
            p[0] = colours[q][0], p[1] = colours[q][1], p[2] = colours[q][2];
        }
    auto t = std::make_shared<Texture>(std::move(img));
    // Point sampling keeps the borders between quadrants hard, without blended colours that would
    // make small differences in texture coordinates harder to see.
    t->filterMode = TextureFilter::Point;
    return t;
}

class PixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto gl = GlRenderBackend::createOffscreen(kW, kH, &error);
        // A skip here leaves SetUp early and the test body is not run, but gtest still calls
        // TearDown, with the renderer still null.
        if (!gl) GTEST_SKIP() << "no offscreen GL here: " << error;
        // The engine takes ownership on the next line; the raw pointer is kept only for access and
        // must not be deleted here.
        renderer = new Renderer(engine);
        engine.addSystem(std::unique_ptr<EngineSystem>(renderer));
        renderer->setBackend(std::move(gl));
        camera = scene.createNode("Camera")->addComponent<Camera>();
        camera->node().setPosition({0, 0, -11});
        camera->backgroundColor = background;
    }
    void TearDown() override {
        if (HasFailure() && renderer) {
            // Keep the pictures of a failure for a look, in a folder of this run's own.
            rv::test::TestTempDir dir;
            dir.keep = true;
            // Pictures that the test had not yet taken are empty and are left out, so a failure
            // before the second frame gives only a.png.
            if (!first.rgba.empty()) saveImage(first, dir / "a.png");
            if (!second.rgba.empty()) saveImage(second, dir / "b.png");
            std::cerr << "pictures of the failure: " << dir.path() << "\n";
        }
    }
    // Does its best only: if the file can't be opened, nothing is written and the test result
    // stays as it is.
    static void saveImage(const Image& img, const std::filesystem::path& file) {
        auto png = encodePng(img);
        if (FILE* f = std::fopen(file.c_str(), "wb")) {
            std::fwrite(png.data(), 1, png.size(), f);
            std::fclose(f);
        }
    }
    // Advances the engine by one step of 0.02 s and returns what that step drew. If the read back
    // fails the result is an empty image, so a caller has to check size or coverage before it
    // indexes pixels. Each call also replaces the figures in lastFrame(), so a draw count must be
    // checked before the next frame.
    Image frame() {
        engine.frame(0.02f);
        auto img = renderer->readPixels();
        return img ? std::move(*img) : Image{};
    }

    // Must stay above the scene reference, since members are initialised in the order of their
    // declaration and the scene is created through the engine.
    Engine engine;
    Scene& scene = engine.scenes().createScene("Test");
    Renderer* renderer = nullptr;
    Camera* camera = nullptr;
    Color background{0.1f, 0.15f, 0.25f, 1};
    // The two pictures under comparison. Tests store them here rather than in locals so that
    // TearDown can still reach them after a failed assertion has left the test body.
    Image first, second;
};

struct Pose {
    Vec3 position, euler, scale;
};

// Twelve objects are drawn one by one, then again through a batcher, both times after a move from
// the start poses to the moved ones. The batch must therefore follow objects that have moved since
// its first frame.
TEST_F(PixelTest, BatchDrawsWhatItsObjectsDrewSeparately) {
    const char* meshes[] = {"Box", "Sphere", "Cylinder"};
    auto texture = quadrants();
    std::vector<SceneNode*> objects;
    std::vector<Pose> start, moved;
    for (int i = 0; i < 12; ++i) {
        SceneNode* n = scene.createNode("Object" + std::to_string(i));
        n->addComponent<MeshFilter>()->mesh = PrimitiveMesh::byName(meshes[i % 3]);
        auto* r = n->addComponent<MeshRenderer>();
        r->material = std::make_shared<Material>("standard");
        r->material->color = {0.9f, 0.85f, 0.8f, 1};
        r->material->mainTexture = texture;
        objects.push_back(n);
        // Four columns and three rows centred on the camera's axis: object 7 has column 3 and row
        // 1, so x = 3 * 3.2 - 4.8 = 4.8 and y = 3 - 3 = 0.
        const float x = float(i % 4) * 3.2f - 4.8f, y = float(i / 4) * 3.0f - 3.0f;
        start.push_back({{x, y, 0}, {float(i) * 17, float(i) * 29, float(i) * 7}, {1, 1, 1}});
        // The move changes position, turn and scale at once. The scale differs by axis, for object
        // 11 it is (1.35, 1.1, 0.9), so normals need other treatment than positions and a mistake
        // in the lighting would show.
        moved.push_back({{x + 0.3f, y - 0.2f, float(i % 3) - 1}, {float(i) * 17 + 25, float(i) * 31, float(i) * 11},
                         {0.8f + 0.05f * i, 1.1f, 0.9f}});
    }
    auto place = [&](const std::vector<Pose>& poses) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            objects[i]->setPosition(poses[i].position);
            objects[i]->setEulerAngles(poses[i].euler);
            objects[i]->setLocalScale(poses[i].scale);
        }
    };
    place(start);
    // This picture is dropped; the frame only gives the single objects the same sequence of start
    // poses and moved poses that the batch goes through below.
    frame();
    place(moved);
    first = frame();
    ASSERT_EQ(renderer->lastFrame().drawCalls, 12u);

    SceneNode* batchNode = scene.createNode("Batch");
    // Kept inactive until the renderer, the material and the whole object list are in place, so
    // the batcher first becomes active with all twelve objects known.
    batchNode->setActive(false);
    auto* batchRenderer = batchNode->addComponent<MeshRenderer>();
    batchRenderer->material = std::make_shared<Material>("batching");
    // Colour and texture have to equal those of the single objects, or the pictures would differ
    // for a reason other than batching.
    batchRenderer->material->color = {0.9f, 0.85f, 0.8f, 1};
    batchRenderer->material->mainTexture = texture;
    auto* batcher = batchNode->addComponent<game::DynamicShaderBatcher>();
    for (SceneNode* o : objects) batcher->objectList.emplace_back(o);
    place(start);
    batchNode->setActive(true);
    frame();
    place(moved);  // the merged mesh stays; only the matrices follow
    second = frame();
    // One call proves that the twelve objects, still active in the scene, no longer draw
    // themselves. Were they drawn as well, the pictures could match without the batch being right.
    ASSERT_EQ(renderer->lastFrame().drawCalls, 1u);
    ASSERT_TRUE(batcher->Visible());

    // compare() indexes the second picture by the size of the first, so this has to hold before it
    // is called.
    ASSERT_EQ(first.rgba.size(), second.rgba.size());
    ASSERT_GT(coverage(first, background), std::size_t(kW * kH / 20)) << "the objects fill part of the picture";
    const Diff d = compare(first, second, 8);
    RecordProperty("maxChannelDifference", d.maxDiff);
    RecordProperty("differingPixels", static_cast<int>(d.differing));
    // 320 * 240 / 1000 is 76 whole pixels, an allowance for edges that rasterise slightly
    // differently once the vertices have gone through other arithmetic.
    EXPECT_LE(d.over, std::size_t(kW * kH / 1000)) << "max channel difference " << d.maxDiff;
}

// The camera first looks straight along z with no turn, so plain quads in the x/y plane already
// face it and can serve as the model for the merged billboards. A second view from the side then
// tells the two apart.
TEST_F(PixelTest, BillboardRegionDrawsWhatItsBillboardsDrewOneByOne) {
    auto texture = quadrants();
    SceneNode* region = scene.createNode("Region");
    region->setActive(false);
    for (int i = 0; i < 15; ++i) {
        SceneNode* b = region->createChild("Billboard" + std::to_string(i));
        // Five columns, three rows and four depths: billboard 7 lands at x = 2 * 2.6 - 5.2 = 0, y
        // = 0 and z = 3.
        b->setLocalPosition({float(i % 5) * 2.6f - 5.2f, float(i / 5) * 2.6f - 2.6f, float(i % 4)});
        b->setLocalEulerAngles({0, 0, float(i) * 23});  // turned in the picture plane
        b->setLocalScale({0.8f + 0.1f * float(i % 4), 1.4f - 0.1f * float(i % 3), 1});
        b->addComponent<MeshFilter>()->mesh = PrimitiveMesh::quad();
        auto* r = b->addComponent<MeshRenderer>();
        r->material = std::make_shared<Material>("standard");
        r->material->setShaderKeywords({"UNLIT", "ALPHA_TEST"});
        r->material->mainTexture = texture;
    }
    region->setActive(true);  // no region script yet: the billboards draw one by one
    first = frame();
    ASSERT_EQ(renderer->lastFrame().drawCalls, 15u);
    // Looks along +x from x = -25, level with z = 1.5, the middle of the depths 0 to 3, and counts
    // the covered pixels. It puts the camera back to the fixture's pose afterwards, because the
    // next picture must be taken from the front again. It draws a frame, so lastFrame() then
    // describes the side view.
    auto fromTheSide = [&] {
        camera->node().setPosition({-25, 0, 1.5f});
        camera->node().setEulerAngles({0, 90, 0});
        const std::size_t n = coverage(frame(), background);
        camera->node().setPosition({0, 0, -11});
        camera->node().setEulerAngles({0, 0, 0});
        return n;
    };
    // Has to be measured before the region script is added below, as it is the baseline for the
    // plain quads.
    const std::size_t edgeOn = fromTheSide();  // plain quads in the x/y plane, seen edge-on

    auto* own = region->addComponent<MeshRenderer>();
    own->material = std::make_shared<Material>("billboard");
    own->material->mainTexture = texture;
    // The children stay active with their own renderers; the single draw call checked below shows
    // that the region has taken over their drawing.
    region->addComponent<game::BillboardRegion>();
    second = frame();
    ASSERT_EQ(renderer->lastFrame().drawCalls, 1u);

    ASSERT_GT(coverage(first, background), std::size_t(kW * kH / 20));
    const Diff d = compare(first, second, 8);
    RecordProperty("maxChannelDifference", d.maxDiff);
    RecordProperty("differingPixels", static_cast<int>(d.differing));
    EXPECT_LE(d.over, std::size_t(kW * kH / 1000)) << "max channel difference " << d.maxDiff;

    // Seen from the side the merged billboards still face the camera.
    EXPECT_GT(fromTheSide(), edgeOn + std::size_t(kW * kH / 100));
}

// One wall fills the centre of the picture, and one effect after another is switched on and its
// colour predicted there. Settings persist on the renderer and the material, so each step undoes
// what would disturb the next.
TEST_F(PixelTest, FogAmbientColourEffectAndOverlay) {
    SceneNode* wall = scene.createNode("Wall");
    wall->setPosition({0, 0, 9});  // 20 units in front of the camera
    wall->setLocalScale({40, 40, 1});
    wall->addComponent<MeshFilter>()->mesh = PrimitiveMesh::quad();
    auto* r = wall->addComponent<MeshRenderer>();
    r->material = std::make_shared<Material>("standard");
    r->material->color = {1, 0, 0, 1};
    r->material->enableKeyword("UNLIT");
    auto centre = [&](const Image& img) {
        // The pixel at column 160 of row 120, at byte (120 * 320 + 160) * 4 = 154240. An empty
        // image must not be passed in.
        const std::uint8_t* p = &img.rgba[(std::size_t(kH / 2) * kW + kW / 2) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(centre(frame()), (std::array<int, 3>{255, 0, 0}));

    renderer->environment.fog = true;
    renderer->environment.fogMode = FogMode::Linear;
    renderer->environment.fogStart = 0;
    renderer->environment.fogEnd = 40;  // halfway at 20 units
    renderer->environment.fogColor = {0, 0, 1, 1};
    auto fogged = centre(frame());
    // The share of fog is (20 - 0) / (40 - 0) = 0.5, so red falls from 255 to about 127.5 and the
    // blue of the fog rises to the same value.
    EXPECT_NEAR(fogged[0], 128, 3);
    EXPECT_NEAR(fogged[2], 128, 3);
    renderer->environment.fog = false;

    r->material->disableKeyword("UNLIT");  // lit by the ambient light alone, facing away from the sun
    renderer->environment.sunColor = {0, 0, 0, 1};
    // With all three ambient colours white, the direction of the wall's normal makes no
    // difference, and with a black sun only the intensity counts: 1 * 0.5 * 255 is about 128.
    renderer->environment.ambientSky = renderer->environment.ambientEquator = renderer->environment.ambientGround = {1, 1, 1, 1};
    renderer->environment.ambientIntensity = 0.5f;
    EXPECT_NEAR(centre(frame())[0], 128, 2);

    // Back to full ambient light, so the wall is pure red again before the colour effect acts on
    // it.
    renderer->environment.ambientIntensity = 1;
    renderer->colorEffect.enabled = true;
    renderer->colorEffect.saturation = 0;  // grey
    auto grey = centre(frame());
    // Grey takes its value from weighted channels, and red counts for about 0.3 of it: 0.299 * 255
    // is about 76. Equal channels show that no colour is left.
    EXPECT_NEAR(grey[0], 76, 2);
    EXPECT_EQ(grey[0], grey[1]);
    EXPECT_EQ(grey[1], grey[2]);
    renderer->colorEffect.enabled = false;

    renderer->setOverlay([](std::vector<OverlayQuad>& quads) {
        OverlayQuad q;
        // The quad covers the first ten pixels each way from the top left corner, so pixel (2, 2)
        // lies inside it and the centre far outside.
        q.min = {0, 0};
        q.max = {10, 10};
        q.color = {0, 1, 0, 1};
        quads.push_back(q);
    });
    const Image withUi = frame();
    const std::uint8_t* topLeft = &withUi.rgba[(2 * kW + 2) * 4];
    EXPECT_EQ(topLeft[1], 255);
    EXPECT_EQ(topLeft[0], 0);
    EXPECT_EQ(centre(withUi)[0], 255);
    // One call for the wall and one for the overlay.
    EXPECT_EQ(renderer->lastFrame().drawCalls, 2u);

    rv::test::TestTempDir dir;
    const auto shot = dir / "screenshot-test.png";
    std::string error;
    ASSERT_TRUE(renderer->saveScreenshot(shot, &error)) << error;
    // Only checks that a file of some substance was written; its pixels are not decoded.
    EXPECT_GT(std::filesystem::file_size(shot), 100u);
}

// Draws go out nearest first, yet where two meet at equal depth the later given one still
// wins: here a small decal lying on a large quad in the same plane, the large one nearer to the
// camera by its box and given first or second.
TEST_F(PixelTest, CoplanarDrawsKeepTheirGivenOrderWhateverTheirDistance) {
    auto plane = [&](const char* name) {
        SceneNode* n = scene.createNode(name);
        n->addComponent<MeshFilter>()->mesh = PrimitiveMesh::quad();
        auto* r = n->addComponent<MeshRenderer>();
        r->material = std::make_shared<Material>("standard");
        r->material->enableKeyword("UNLIT");
        return n;
    };
    // A braced list is evaluated from left to right, so "First" is surely created before "Second".
    // That order is what the test calls given first and given second.
    SceneNode* given[2] = {plane("First"), plane("Second")};
    // Counts pixels strong in one channel and weak in the next: channel 0 asks for red above 200
    // and green below 50, channel 1 for green above 200 and blue below 50. Neither the background
    // nor a mix of red and green passes.
    auto count = [](const Image& img, int channel) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < img.rgba.size(); i += 4)
            if (img.rgba[i + channel] > 200 && img.rgba[i + (channel + 1) % 3] < 50) ++n;
        return n;
    };
    struct Case {
        const char* name;
        int decal;  // which of the two given draws is the small green decal; the other is large and red
        bool decalShows;
    };
    for (const Case& c : {Case{"decal given second", 1, true}, Case{"decal given first", 0, false}}) {
        // The same two nodes serve both cases with their roles swapped, so position, scale and
        // colour of both are set anew each round. For decal = 0 the large quad is given[1].
        SceneNode* decal = given[c.decal];
        SceneNode* large = given[1 - c.decal];
        decal->setPosition({-2, 0, 0});  // off the camera's axis: its box is farther than the large one's
        decal->setLocalScale({2, 2, 1});
        decal->getComponent<MeshRenderer>()->material->color = {0, 1, 0, 1};
        large->setPosition({0, 0, 0});
        large->setLocalScale({20, 20, 1});
        large->getComponent<MeshRenderer>()->material->color = {1, 0, 0, 1};
        first = frame();
        EXPECT_GT(count(first, 0), std::size_t(kW * kH / 4)) << c.name << ": the large quad shows";
        // When the decal was given first, the large quad must cover it completely, so not a single
        // green pixel is allowed.
        if (c.decalShows) EXPECT_GT(count(first, 1), std::size_t(kW * kH / 200)) << c.name;
        else EXPECT_EQ(count(first, 1), 0u) << c.name;
    }
}

// A large mesh (a whole area's ground in one draw) is drawn by parts, those out of view left
// out: the picture is that of the same triangles as small meshes, each drawn whole, seen from
// views that take in all, part or little of it.
TEST_F(PixelTest, LargeMeshDrawnByPartsLooksAsItsPiecesDo) {
    constexpr int kCells = 40;  // 40 x 40 bumpy squares of 10 m: 3200 triangles over 400 m
    constexpr float kCell = 10;
    auto height = [](int x, int z) { return 3.0f * std::sin(float(x) * 0.7f) * std::cos(float(z) * 0.45f); };
    // The squares [x0, x1) x [z0, z1) as one flat-shaded mesh.
    auto grid = [&](int x0, int x1, int z0, int z1) {
        std::vector<Vec3> v, n;
        std::vector<std::uint32_t> idx;
        for (int z = z0; z < z1; ++z)
            for (int x = x0; x < x1; ++x) {
                auto at = [&](int i, int k) {
                    // Uses cell numbers of the whole area, not of the piece, so a corner shared by
                    // two pieces comes out bit for bit the same: i = 5 gives x = (5 - 20) * 10 =
                    // -150 in both. The comparison without tolerance below depends on this.
                    return Vec3((float(i) - kCells / 2) * kCell, height(i, k), (float(k) - kCells / 2) * kCell);
                };
                const Vec3 corners[2][3] = {{at(x, z), at(x, z + 1), at(x + 1, z + 1)}, {at(x, z), at(x + 1, z + 1), at(x + 1, z)}};
                for (const auto& tri : corners) {
                    const Vec3 normal = glm::normalize(glm::cross(tri[2] - tri[0], tri[1] - tri[0]));
                    for (const Vec3& p : tri) {
                        // The index is the vertex count before the push, so it names the vertex
                        // added on the next line. No vertices are shared between triangles, as
                        // each triangle carries its own normal; the whole grid has 3200 * 3 = 9600
                        // of them.
                        idx.push_back(static_cast<std::uint32_t>(v.size()));
                        v.push_back(p);
                        n.push_back(normal);
                    }
                }
            }
        auto mesh = std::make_shared<Mesh>("Grid");
        mesh->setVertices(std::move(v));
        mesh->setNormals(std::move(n));
        mesh->setTriangles(std::move(idx));
        return mesh;
    };
    auto material = std::make_shared<Material>("standard");
    material->color = {0.6f, 0.8f, 0.5f, 1};
    auto place = [&](std::shared_ptr<Mesh> mesh) {
        SceneNode* node = scene.createNode("Ground");
        node->addComponent<MeshFilter>()->mesh = std::move(mesh);
        node->addComponent<MeshRenderer>()->material = material;
        return node;
    };
    SceneNode* whole = place(grid(0, kCells, 0, kCells));
    // The same ground with its triangles dealt out over three sub-meshes, so each draw's parts are
    // scattered over the whole area.
    auto dealt = grid(0, kCells, 0, kCells);
    {
        // A copy on purpose, since the sub-meshes of the same mesh are rewritten below from these
        // indices.
        const std::vector<std::uint32_t> all = dealt->triangles(0);
        std::vector<std::uint32_t> parts[3];
        // Goes by triangles, three indices at a time: t = 12 is triangle 4 and goes to part 4 % 3
        // = 1. The parts get 1067, 1067 and 1066 triangles, and their order within a part is kept.
        for (std::size_t t = 0; t + 2 < all.size(); t += 3)
            parts[(t / 3) % 3].insert(parts[(t / 3) % 3].end(), all.begin() + long(t), all.begin() + long(t) + 3);
        dealt->setSubMeshCount(3);
        for (std::size_t k = 0; k < 3; ++k) ASSERT_TRUE(dealt->setTriangles(std::move(parts[k]), k));
    }
    SceneNode* split = place(dealt);
    // The three versions of the ground lie in the same place, so only one may be active in a
    // frame.
    split->setActive(false);
    std::vector<SceneNode*> pieces;  // 8 x 8 pieces of 50 m: each small enough to be drawn whole
    for (int z = 0; z < kCells; z += 5)
        for (int x = 0; x < kCells; x += 5) pieces.push_back(place(grid(x, x + 5, z, z + 5)));
    renderer->environment.fog = true;
    renderer->environment.fogMode = FogMode::Linear;
    renderer->environment.fogStart = 20;
    renderer->environment.fogEnd = 300;
    struct View {
        const char* name;
        Vec3 position, euler;
    };
    const View views[] = {
        {"all of it from high up", {0, 250, -260}, {45, 0, 0}},
        {"low over one corner, looking out", {-150, 12, -150}, {15, 20, 0}},
        {"at the edge, looking along it", {195, 8, 0}, {10, 180, 0}},
    };
    for (const View& v : views) {
        camera->node().setPosition(v.position);
        camera->node().setEulerAngles(v.euler);
        // Each view draws the whole mesh, then the pieces, then the three sub-meshes, switching
        // the previous version off each time. The round ends with pieces and split mesh inactive,
        // which is the state the next round expects.
        whole->setActive(true);
        for (SceneNode* p : pieces) p->setActive(false);
        first = frame();
        whole->setActive(false);
        for (SceneNode* p : pieces) p->setActive(true);
        second = frame();
        ASSERT_GT(coverage(first, background), std::size_t(kW * kH / 10)) << v.name;
        // No tolerance here: the triangles are identical, so a part wrongly left out, or drawn
        // differently, shows as a differing pixel.
        EXPECT_EQ(compare(first, second, 0).differing, 0u) << v.name;
        for (SceneNode* p : pieces) p->setActive(false);
        split->setActive(true);
        const Image dealtPicture = frame();
        split->setActive(false);
        EXPECT_EQ(compare(dealtPicture, second, 0).differing, 0u) << v.name << ", over three sub-meshes";
        // Stops at the first failing view, so the pictures saved by TearDown are those of that
        // view and not of a later one.
        if (HasFailure()) break;
    }
}

// Twenty boxes with their own position, turn and stretch share one material, so a wrong matrix for
// any visible instance would move its pixels. Box 13, for one, stands at (2.5, 1.1, 1) with a
// height factor of 1.1.
TEST_F(PixelTest, InstancedDrawingMatchesOneDrawPerObject) {
    auto shared = std::make_shared<Material>("standard");
    shared->color = {0.7f, 0.8f, 0.9f, 1};
    for (int i = 0; i < 20; ++i) {
        SceneNode* n = scene.createNode("Box" + std::to_string(i));
        n->setPosition({float(i % 5) * 2.5f - 5, float(i / 5) * 2.2f - 3.3f, float(i % 3)});
        n->setEulerAngles({float(i) * 13, float(i) * 37, 0});
        n->setLocalScale({1, 1.0f + 0.1f * float(i % 4), 1});
        n->addComponent<MeshFilter>()->mesh = PrimitiveMesh::box();
        n->addComponent<MeshRenderer>()->material = shared;
    }
    first = frame();
    ASSERT_EQ(renderer->lastFrame().drawCalls, 20u);
    // The material is shared, so this one switch reaches all the boxes; nothing else changes
    // between the two pictures.
    shared->enableInstancing = true;
    second = frame();
    ASSERT_EQ(renderer->lastFrame().drawCalls, 1u);
    ASSERT_GT(coverage(first, background), std::size_t(kW * kH / 20));
    EXPECT_LE(compare(first, second, 8).over, std::size_t(kW * kH / 1000));
}

// A material without a picture is drawn by a variant that skips the texture read: the pixels
// are those of the same material with a white picture, lit or not, fogged, instanced, graded.
TEST_F(PixelTest, MaterialWithoutAPictureDrawsAsWithAWhiteOne) {
    struct Case {
        const char* name;
        bool unlit, fog, instanced, graded;
    };
    const Case cases[] = {
        {"lit", false, false, false, false},
        {"unlit", true, false, false, false},
        {"fogged", false, true, false, false},
        {"instanced", false, false, true, false},
        {"graded", false, true, false, true},  // graded per vertex without a picture, per pixel with one
        {"graded, unlit", true, true, false, true},
        {"graded, instanced", false, true, true, true},
    };
    // A single opaque white texel reads as 1 in each channel wherever it is sampled, so
    // multiplying by it leaves the material's colour alone.
    auto white = std::make_shared<Texture>(Image{1, 1, {255, 255, 255, 255}});
    auto material = std::make_shared<Material>("standard");
    material->color = {0.8f, 0.5f, 0.3f, 1};
    for (int i = 0; i < 6; ++i) {
        SceneNode* n = scene.createNode("Box" + std::to_string(i));
        n->setPosition({float(i % 3) * 3.5f - 3.5f, float(i / 3) * 3.5f - 1.75f, float(i) * 2});
        n->setEulerAngles({float(i) * 23, float(i) * 41, 0});
        n->setLocalScale({2.5f, 2.5f, 2.5f});
        n->addComponent<MeshFilter>()->mesh = PrimitiveMesh::byName(i % 2 ? "Sphere" : "Box");
        n->addComponent<MeshRenderer>()->material = material;
    }
    renderer->environment.fogMode = FogMode::Linear;
    renderer->environment.fogStart = 5;
    renderer->environment.fogEnd = 30;
    for (const Case& c : cases) {
        // Every switch is set in each round, also to off, because the material and the renderer
        // live on from case to case. The saturation has no effect while the colour effect is
        // disabled.
        material->setShaderKeywords(c.unlit ? std::vector<std::string>{"UNLIT"} : std::vector<std::string>{});
        material->enableInstancing = c.instanced;
        renderer->environment.fog = c.fog;
        renderer->colorEffect.enabled = c.graded;
        renderer->colorEffect.saturation = 0.6f;
        // Only the texture changes between the two frames, so any difference comes from the choice
        // between the two variants.
        material->mainTexture = nullptr;
        first = frame();
        material->mainTexture = white;
        second = frame();
        ASSERT_GT(coverage(first, background), std::size_t(kW * kH / 20)) << c.name;
        EXPECT_EQ(compare(first, second, 0).differing, 0u) << c.name;
    }
}

TEST_F(PixelTest, BadShadersAndKeywordsAreReportedAndSkipped) {
    // The log is shared by the whole process, so older lines are dropped before messages are
    // counted.
    Log::clear();
    auto add = [&](const std::string& shader, std::vector<std::string> keywords) {
        SceneNode* n = scene.createNode(shader);
        n->addComponent<MeshFilter>()->mesh = PrimitiveMesh::box();
        auto* r = n->addComponent<MeshRenderer>();
        r->material = std::make_shared<Material>(shader);
        r->material->setShaderKeywords(std::move(keywords));
    };
    add("no_such_shader", {});
    // A keyword containing a line break is not a plain name: it is left out with a message, and
    // the box is still drawn with the keywords that remain, here none.
    add("standard", {"UNLIT\n#version 100"});
    frame();
    // A second frame with the same faulty materials, so a message repeated in each frame would be
    // counted twice below.
    frame();
    EXPECT_EQ(renderer->lastFrame().drawCalls, 1u) << "the missing shader draws nothing";
    auto lines = Log::lines();
    auto count = [&](const char* part) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    EXPECT_EQ(count("Shader 'no_such_shader'"), 1) << "reported once";
    EXPECT_EQ(count("is not a name; left out"), 1);
}

} // namespace

namespace {

// The window path (SDL2) on SDL's offscreen video driver: the same frame target, then a blit
// and a swap.
TEST(WindowBackendTest, DrawsThroughAnSdlWindow) {
#if defined(__SANITIZE_ADDRESS__)
    // SDL unloads the GL driver with the last window, and Mesa leaks a few bytes on unload.
    __lsan_disable();
    // Turns leak checking on again on every way out, including the skip and a failed assertion. As
    // the first local it is destroyed last, after the engine and the backend, so the window is
    // closed while checking is still off.
    struct Enable {
        ~Enable() { __lsan_enable(); }
    } enableAgain;
#endif
    // Must come before the window is created, as SDL picks its video driver when it starts up. The
    // final 0 keeps a driver that the environment already names.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    auto backend = GlRenderBackend::createWindow("Road Vane 3D test", 160, 120, &error);
    if (!backend) GTEST_SKIP() << "no SDL window here: " << error;
    Engine engine;
    auto* renderer = new Renderer(engine);
    engine.addSystem(std::unique_ptr<EngineSystem>(renderer));
    renderer->setBackend(std::move(backend));
    Scene& scene = engine.scenes().createScene("Test");
    auto* cam = scene.createNode("Camera")->addComponent<Camera>();
    cam->backgroundColor = {0, 1, 0, 1};
    engine.frame(0.02f);
    auto img = renderer->readPixels();
    ASSERT_TRUE(img);
    // Compared with the backend's own width rather than with 160, so the test does not depend on
    // the window getting exactly the size it asked for.
    EXPECT_EQ(img->width, renderer->backend().width());
    EXPECT_GT(img->width, 0);
    // The scene holds nothing but the camera, so its green background fills the picture and the
    // first pixel is enough to check.
    EXPECT_EQ(img->rgba[1], 255);
    EXPECT_EQ(img->rgba[0], 0);
}

} // namespace
