// Meshes (merging, channel checks, bounds), boxes, frustum tests and materials.
#include "engine/base/Log.h"
#include "engine/render/Bounds.h"
#include "engine/render/Frustum.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

namespace {

using namespace rv;

// Vertices go in first, since the other channels are checked against their count. The winding 0,
// 2, 1 agrees with the normals: (0,1,0) x (1,0,0) = (0,0,-1). Tangents are left unset, which the
// merge test relies on. Each call builds a new mesh, so a test may change its own.
std::shared_ptr<Mesh> triangle() {
    auto m = std::make_shared<Mesh>("tri");
    m->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    m->setNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    m->setUv({{0, 0}, {1, 0}, {0, 1}});
    m->setTriangles({0, 2, 1});
    return m;
}

TEST(MeshTest, CombinePlacesEachPartAndOffsetsIndices) {
    auto tri = triangle();
    auto box = PrimitiveMesh::box();
    // The scale acts first, then the move: a point p lands at (10,0,0) + (2,1,1) * p. Multiplied
    // the other way round, the shift in x would be doubled to 20.
    const Mat4 moved = glm::translate(Mat4(1.0f), Vec3(10, 0, 0)) * glm::scale(Mat4(1.0f), Vec3(2, 1, 1));
    Mesh merged;
    merged.combineMeshes({{tri, Mat4(1.0f)}, {box, moved}, {tri, glm::rotate(Mat4(1.0f), glm::radians(90.0f), Vec3(0, 0, 1))}});
    ASSERT_EQ(merged.vertexCount(), 3 + box->vertexCount() + 3);
    EXPECT_EQ(merged.subMeshCount(), 1u);
    EXPECT_EQ(merged.vertices()[1], Vec3(1, 0, 0));
    EXPECT_EQ(merged.vertices()[3], Vec3(10, 0, 0) + Vec3(2, 1, 1) * box->vertices()[0]);
    // Vertex 1 of the third part, (1,0,0), turned a quarter about z to (0,1,0). It is compared
    // with a tolerance because the cosine of 90 degrees is not exactly zero in floats.
    const Vec3 turned = merged.vertices()[3 + box->vertexCount() + 1];
    EXPECT_NEAR(turned.x, 0, 1e-6f);
    EXPECT_NEAR(turned.y, 1, 1e-6f);
    // The triangle lacked tangents: defaults keep the channel aligned with the vertices.
    EXPECT_EQ(merged.tangents().size(), merged.vertexCount());
    EXPECT_EQ(merged.tangents()[0], Vec4(1, 0, 0, 1));
    // The first triangle fills index slots 0 to 2, so slot 3 holds the box's first index, raised
    // by the three vertices placed before it.
    EXPECT_EQ(merged.triangles(0)[3], box->triangles(0)[0] + 3);
    EXPECT_EQ(merged.triangles(0).back(), tri->triangles(0).back() + 3 + box->vertexCount());
    // The box reaches 0.5 in x before the transform: 0.5 * 2 + 10 = 11, beyond both triangles.
    EXPECT_FLOAT_EQ(merged.bounds().max().x, 11.0f);

    Mesh kept;
    // With false each part keeps a submesh of its own, yet the vertices still share one array, so
    // the second part's index 0 becomes 3.
    kept.combineMeshes({{tri, Mat4(1.0f)}, {tri, Mat4(1.0f)}}, false);
    EXPECT_EQ(kept.subMeshCount(), 2u);
    EXPECT_EQ(kept.triangles(1)[0], 3u);
}

TEST(MeshTest, BadChannelsAndIndicesAreRefused) {
    Log::clear();
    auto m = triangle();
    const auto before = m->triangles(0);
    // Three vertices allow indices 0 to 2, so 3 is one past the end. The next call fails for
    // another reason: two indices do not make a triangle.
    EXPECT_FALSE(m->setTriangles({0, 1, 3}));
    EXPECT_FALSE(m->setTriangles({0, 1}));
    EXPECT_FALSE(m->setNormals({{0, 1, 0}}));
    EXPECT_FALSE(m->setUv({{0, 0}, {1, 1}}));
    EXPECT_EQ(m->triangles(0), before);
    EXPECT_EQ(m->normals().size(), 3u);
    EXPECT_EQ(Log::lines().size(), 4u) << "each refusal says why";
    EXPECT_TRUE(m->setNormals({})) << "an empty channel is allowed";
}

// A builder's channels set at once: taken out and given back they make the same mesh with the
// given bounds and a new version; a faulty set is refused with a reason and leaves it empty.
TEST(MeshTest, ChannelsTakenOutAndAssignedBackOrRefused) {
    auto m = triangle();
    // Plain auto makes copies here, which is needed because takeChannels empties the mesh before
    // they are compared.
    const auto vertices = m->vertices();
    const auto indices = m->triangles(0);
    Mesh::Channels c = m->takeChannels();
    EXPECT_EQ(m->vertexCount(), 0u);
    EXPECT_EQ(c.vertices, vertices);
    EXPECT_EQ(c.indices, indices);
    // Read after the channels were taken, so that assign alone has to raise it.
    const auto version = m->version();
    // The triangle spans 0 to 1 in x, so a centre at 5 cannot come from its positions.
    const Bounds given(Vec3(5, 0, 0), Vec3(2, 2, 2));
    // The channels in c must still be whole after this call, as each faulty case below starts from
    // a copy of them.
    ASSERT_TRUE(m->assign(c, given));
    EXPECT_EQ(m->vertices(), vertices);
    EXPECT_EQ(m->triangles(0), indices);
    EXPECT_EQ(m->subMeshCount(), 1u);
    EXPECT_FLOAT_EQ(m->bounds().center.x, 5.0f) << "the builder's bounds, not the positions'";
    EXPECT_GT(m->version(), version);

    // Each spoil function breaks one thing in a good set of channels; reason is a piece of text
    // that the logged refusal must contain.
    struct Case {
        const char* name;
        void (*spoil)(Mesh::Channels&);
        const char* reason;
    };
    const Case cases[] = {
        {"normals short", [](Mesh::Channels& k) { k.normals.pop_back(); }, "normals"},
        {"tangents long", [](Mesh::Channels& k) { k.tangents.push_back({}); }, "tangents"},
        {"uv short", [](Mesh::Channels& k) { k.uv.resize(1); }, "uv"},
        {"half a triangle", [](Mesh::Channels& k) { k.indices.pop_back(); }, "whole number"},
        {"index past the end", [](Mesh::Channels& k) { k.indices[1] = 3; }, "out of range"},
    };
    for (const Case& k : cases) {
        Log::clear();
        Mesh::Channels bad = c;
        k.spoil(bad);
        // The target starts with three vertices, so a count of zero shows that the refusal emptied
        // it. This differs from the single setters, which keep the old data when they refuse.
        auto target = triangle();
        EXPECT_FALSE(target->assign(bad, given)) << k.name;
        EXPECT_EQ(target->vertexCount(), 0u) << k.name;
        ASSERT_EQ(Log::lines().size(), 1u) << k.name;
        EXPECT_NE(Log::lines()[0].find(k.reason), std::string::npos) << k.name << ": " << Log::lines()[0];
    }
}

TEST(MeshTest, PrimitivesAreComplete) {
    for (auto& mesh : {PrimitiveMesh::box(), PrimitiveMesh::plane(), PrimitiveMesh::quad(), PrimitiveMesh::sphere(),
                       PrimitiveMesh::cylinder()}) {
        SCOPED_TRACE(mesh->name);
        // Without this check an empty mesh would pass the comparisons below, as zero equals zero.
        ASSERT_GT(mesh->vertexCount(), 0u);
        EXPECT_EQ(mesh->normals().size(), mesh->vertexCount());
        EXPECT_EQ(mesh->tangents().size(), mesh->vertexCount());
        EXPECT_EQ(mesh->uv().size(), mesh->vertexCount());
        EXPECT_EQ(mesh->indexCount() % 3, 0u);
        // Shared pointers compare by address, so the lookup must return the very same mesh and not
        // an equal copy.
        EXPECT_EQ(PrimitiveMesh::byName(mesh->name), mesh);
    }
    EXPECT_EQ(PrimitiveMesh::box()->bounds(), Bounds(Vec3(0.0f), Vec3(1.0f)));
    EXPECT_FALSE(PrimitiveMesh::byName("Teapot"));
}

TEST(BoundsTest, TransformedEnclosesTheTurnedBox) {
    // Bounds takes a centre and a full size, so the extents are 1. After 45 degrees the x extent
    // is cos 45 + sin 45 = 1.414, and the centre (1,0,0) moves to x = 0.707.
    Bounds b(Vec3(1, 0, 0), Vec3(2, 2, 2));
    Bounds t = b.transformed(glm::rotate(Mat4(1.0f), glm::radians(45.0f), Vec3(0, 1, 0)));
    EXPECT_NEAR(t.extents.x, std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(t.extents.y, 1.0f, 1e-5f);
    EXPECT_NEAR(t.center.x, std::sqrt(0.5f), 1e-5f);
    // A default Bounds counts as a point at the origin, not as nothing: the added box spans 4 to 6
    // in x, but the result starts at 0.
    Bounds grown;
    grown.encapsulate(Bounds(Vec3(5, 0, 0), Vec3(2, 2, 2)));
    EXPECT_EQ(grown.min(), Vec3(0, -1, -1));
    EXPECT_EQ(grown.max(), Vec3(6, 1, 1));
}

TEST(BoundsTest, TransformedMatchesTheCornersOfARotatedNonUniformBox) {
    // A box of three different sides turned about a slanted axis, scaled unevenly and moved: the
    // result must enclose exactly the eight turned corners (a transposed matrix or a swapped axis
    // gives another box).
    const Bounds b(Vec3(1, 2, 3), Vec3(2, 4, 6));
    Mat4 m = glm::translate(Mat4(1.0f), Vec3(5, -3, 2));
    m = glm::rotate(m, glm::radians(37.0f), glm::normalize(Vec3(1, 2, 0.5f)));
    m = glm::scale(m, Vec3(1.5f, 0.5f, 2.0f));
    Vec3 lo(1e9f), hi(-1e9f);
    for (int k = 0; k < 8; ++k) {
        // The three bits of k pick the side on each axis: k = 5 gives (+,-,+), the corner (2,0,6).
        Vec3 c = b.center + b.extents * Vec3(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1);
        Vec3 w = Vec3(m * glm::vec4(c, 1.0f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    const Bounds t = b.transformed(m);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(t.min()[axis], lo[axis], 1e-4f) << axis;
        EXPECT_NEAR(t.max()[axis], hi[axis], 1e-4f) << axis;
    }
}

TEST(FrustumTest, BoxesInsideOutsideAndAcrossPlanes) {
    // Eye at the origin looking along -z (GL eye space), 90 degrees, near 1, far 100.
    const Frustum f(glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 100.0f));
    // The size is a full edge. At depth 10 the side plane lies at x = 10, so a unit box centred at
    // 10.4 reaches in to 9.9 and is seen, while one at 20 stops at 19.5.
    struct Row {
        Vec3 centre;
        float size;
        bool seen;
    } rows[] = {
        {{0, 0, -10}, 1, true},    {{0, 0, 10}, 1, false},    // in front / behind
        {{20, 0, -10}, 1, false},  {{10.4f, 0, -10}, 1, true},  // beside / straddling a side plane
        {{0, 0, -150}, 1, false},  {{0, 0, -100.4f}, 1, true},  // past / straddling the far plane
        {{0, 0, -0.2f}, 0.5f, false}, {{0, 0, 0}, 0, false},    // before the near plane
    };
    for (auto& r : rows)
        EXPECT_EQ(f.intersects(Bounds(r.centre, Vec3(r.size))), r.seen)
            << r.centre.x << "," << r.centre.y << "," << r.centre.z;
}

TEST(MaterialTest, CopiesAreIndependentAndKeywordsOrdered) {
    Material a("batching");
    a.enableKeyword("B");
    a.enableKeyword("A");
    // Enabling a keyword again neither adds it twice nor moves it: the list stays B, A. The
    // variant key is sorted instead, so the order of enabling does not change it.
    a.enableKeyword("B");
    a.setMatrix("ModelMatrix0", Mat4(2.0f));
    Material b(a);
    b.disableKeyword("B");
    b.setMatrix("ModelMatrix0", Mat4(3.0f));
    EXPECT_EQ(a.shaderKeywords(), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(b.shaderKeywords(), std::vector<std::string>{"A"});
    EXPECT_EQ(*a.findMatrix("ModelMatrix0"), Mat4(2.0f));
    EXPECT_EQ(a.variantKey(), "A B ");
    EXPECT_EQ(b.variantKey(), "A ");
    EXPECT_EQ(b.shader, "batching");
}

TEST(TextureTest, FailedDecodeKeepsThePictureAndSpritesAreCut) {
    Texture t(16, 16);
    const std::uint8_t junk[] = {1, 2, 3, 4, 5};
    std::string error;
    EXPECT_FALSE(t.loadImage(junk, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(t.width(), 16);

    Image img{64, 32, std::vector<std::uint8_t>(64 * 32 * 4, 200)};
    auto png = encodePng(img);
    ASSERT_TRUE(t.loadImage(png));
    EXPECT_EQ(t.width(), 64);
    EXPECT_EQ(t.height(), 32);
    // Starting at 1 by 1, the height of 32 can come only from the decoded JPEG.
    auto again = std::make_shared<Texture>(1, 1);
    ASSERT_TRUE(again->loadImage(t.encodeToJpg()));
    EXPECT_EQ(again->height(), 32);

    // The rectangle asked for is larger than the 64 by 32 texture, so it is cut to the texture and
    // the UVs cover 0 to 1.
    auto sprite = Sprite::create(again, {0, 0, 480, 320}, {0, 0});
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->rect(), (PixelRect{0, 0, 64, 32}));
    EXPECT_EQ(sprite->uvRect(), Vec4(0, 0, 1, 1));
    EXPECT_FALSE(Sprite::create(nullptr, {0, 0, 1, 1}, {0, 0}));
}

} // namespace

#include "engine/core/AssetProblems.h"
#include "engine/render/SpriteLibrary.h"

namespace {

TEST(SpriteLibraryTest, RuntimeSpritesByNameAndMissingOnesReportedOnce) {
    // The log, the library and the problem list are shared by the whole program, so leftovers from
    // another test would upset the counts below.
    rv::Log::clear();
    rv::SpriteLibrary::clear();
    rv::AssetProblems::clear();
    auto tex = std::make_shared<rv::Texture>(8, 8);
    rv::SpriteLibrary::add("banner", rv::Sprite::create(tex, {0, 0, 8, 8}, {0, 0}));
    ASSERT_TRUE(rv::SpriteLibrary::find("banner"));
    EXPECT_EQ(rv::SpriteLibrary::find("banner")->name, "banner");
    EXPECT_FALSE(rv::SpriteLibrary::find("no-such-sprite"));
    // The repeated miss adds no line: three failed lookups leave two log lines, one for each name.
    EXPECT_FALSE(rv::SpriteLibrary::find("no-such-sprite"));
    EXPECT_FALSE(rv::SpriteLibrary::find("../scenes/build"));
    EXPECT_EQ(rv::Log::lines().size(), 2u);
    // Kept for the host to show the player, with the file asked for and why it failed.
    const std::vector<rv::AssetProblem> problems = rv::AssetProblems::all();
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].file, "sprites/no-such-sprite.png");
    EXPECT_NE(problems[0].reason.find("is missing"), std::string::npos) << problems[0].reason;
    EXPECT_NE(problems[1].reason.find("must not leave"), std::string::npos) << problems[1].reason;
    rv::SpriteLibrary::remove("banner");
    // This lookup misses as well, so it comes after the log and problem counts have been checked.
    EXPECT_FALSE(rv::SpriteLibrary::find("banner"));
}

} // namespace
