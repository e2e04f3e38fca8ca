// Billboard regions: merged layout (offsets, pivots in normals, index offsets) and bounds.
#include "engine/core/Engine.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "game/render/BillboardRegion.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace rv;
using rv::game::BillboardRegion;

// Compares each component with an absolute tolerance of 1e-5. Floats near 100 lie about 7.6e-6
// apart, so for the pivots around x = 101 below this allows roughly one rounding step. The checks
// are non-fatal: a mismatch is reported with the label and the test goes on.
void expectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// The region starts switched off and without children. A test adds its billboards first and then
// calls activate(), which sets off the first merge; later changes need an explicit Regenerate() to
// show in the merged mesh.
class BillboardRegionTest : public ::testing::Test {
public:
    // Each billboard gets a quad and, unless withRenderer is false, a renderer with a material of
    // its own. Without the renderer the child still has a mesh, which is the case where it counts
    // for the bounds but adds no vertices.
    SceneNode* billboard(SceneNode* parent, const std::string& name, Vec3 localPos, bool withRenderer = true) {
        SceneNode* n = parent->createChild(name);
        n->setLocalPosition(localPos);
        n->addComponent<MeshFilter>()->mesh = PrimitiveMesh::quad();
        if (withRenderer) n->addComponent<MeshRenderer>()->material = std::make_shared<Material>();
        return n;
    }
    // Call it after the children are in place, since switching the region on is what merges them.
    // The returned component lets a test merge again by hand.
    BillboardRegion* activate() {
        region->setActive(true);
        return region->getComponent<BillboardRegion>();
    }
    // Returns a counted reference, so a caller that stores it becomes a second holder of the mesh.
    // That decides whether the next merge refills this mesh or makes another one. Call it after
    // activate(), because SetUp() itself adds no MeshFilter.
    std::shared_ptr<Mesh> merged() const { return region->getComponent<MeshFilter>()->mesh; }

    void SetUp() override {
        // Off before the component is added, otherwise the region would start before it has any
        // billboards. The table test further down also calls SetUp() by hand for every new region.
        region->setActive(false);
        region->addComponent<BillboardRegion>();
    }

    // The order of these three members matters: the scene is created by the engine and the region
    // by the scene, and members are initialised in the order they are declared.
    Engine engine;
    Scene& scene = engine.scenes().createScene("Test");
    SceneNode* region = scene.createNode("Region");
};

TEST_F(BillboardRegionTest, RegionWithoutChildrenGetsUnitBoundsAndItsComponents) {
    activate();
    ASSERT_TRUE(region->getComponent<MeshFilter>());
    ASSERT_TRUE(region->getComponent<MeshRenderer>());
    ASSERT_TRUE(merged());
    EXPECT_EQ(merged()->vertexCount(), 0u);
    // With nothing to merge, the bounds stay at the starting box of size 1 around the origin,
    // hence -0.5 to 0.5, although the mesh has no vertices.
    EXPECT_EQ(merged()->bounds().min(), Vec3(-0.5f));
    EXPECT_EQ(merged()->bounds().max(), Vec3(0.5f));
}

TEST_F(BillboardRegionTest, TwoBillboardsGiveOffsetsPivotsAndShiftedIndices) {
    // Moving the region makes local and world positions differ, so the checks can tell which of
    // them ends up where: pivots are in world space, the bounds in the region's own space.
    region->setPosition({100, 0, 0});
    SceneNode* a = billboard(region, "A", {1, 2, 3});
    SceneNode* b = billboard(region, "B", {-4, 0, 5});
    b->setLocalEulerAngles({0, 90, 0});
    b->setLocalScale({2, 2, 2});
    activate();

    auto quad = PrimitiveMesh::quad();
    auto m = merged();
    ASSERT_EQ(m->vertexCount(), 8u);
    ASSERT_EQ(m->normals().size(), 8u);
    for (int v = 0; v < 4; ++v) {
        // The normals hold no directions here. All four vertices of a billboard carry the same
        // pivot, its world position: 100 + 1 = 101 for the first and 100 - 4 = 96 for the second.
        expectNear(m->normals()[v], Vec3(101, 2, 3), "first pivot, world position");
        expectNear(m->normals()[4 + v], Vec3(96, 0, 5), "second pivot");
        expectNear(m->vertices()[v], quad->vertices()[v], "first offsets unchanged");
        // Turned 90 degrees about y and doubled: (x, y, 0) becomes (0, 2y, -2x).
        const Vec3 src = quad->vertices()[v];
        // For example, an offset of (0.5, 0.5, 0) is doubled to (1, 1, 0), and the turn takes x to
        // -z, giving (0, 1, -1). The position of the billboard is not part of the offset.
        expectNear(m->vertices()[4 + v], Vec3(0, 2 * src.y, -2 * src.x), "second offsets");
        EXPECT_EQ(m->uv()[4 + v], quad->uv()[v]);
        EXPECT_EQ(m->tangents()[4 + v], quad->tangents()[v]);
    }
    const auto& idx = m->triangles(0);
    const auto& src = quad->triangles(0);
    ASSERT_EQ(idx.size(), 2 * src.size());
    for (std::size_t i = 0; i < src.size(); ++i) {
        EXPECT_EQ(idx[i], src[i]);
        // The second quad's vertices follow the four of the first, so its index 2, for instance,
        // becomes 6.
        EXPECT_EQ(idx[src.size() + i], src[i] + 4);
    }
    // The merged mesh now draws these quads, so the children's own renderers must be off or each
    // would be drawn twice.
    EXPECT_FALSE(a->getComponent<MeshRenderer>()->enabled());
    EXPECT_FALSE(b->getComponent<MeshRenderer>()->enabled());

    // Bounds: unit box, grown by each child's unscaled mesh size at its local position.
    Bounds want(Vec3(0.0f), Vec3(1.0f));
    want.encapsulate(Bounds({1, 2, 3}, quad->bounds().size()));
    // B is scaled by 2 but counts with the size of the plain quad, and the region's x of 100 plays
    // no part. Along x the box therefore runs from -4 - 0.5 = -4.5 to 1 + 0.5 = 1.5.
    want.encapsulate(Bounds({-4, 0, 5}, quad->bounds().size()));
    EXPECT_EQ(m->bounds(), want);
}

TEST_F(BillboardRegionTest, ChildWithoutDrawComponentOnlyGrowsTheBounds) {
    billboard(region, "Drawn", {0, 0, 0});
    billboard(region, "Undrawn", {10, 0, 0}, false);
    activate();
    EXPECT_EQ(merged()->vertexCount(), 4u);
    // 10 + 0.5: the undrawn child's box is included even though the mesh holds just the four
    // vertices of the drawn one.
    EXPECT_FLOAT_EQ(merged()->bounds().max().x, 10.5f);
}

TEST_F(BillboardRegionTest, InactiveChildIsLeftAlone) {
    billboard(region, "On", {0, 0, 0});
    SceneNode* off = billboard(region, "Off", {20, 0, 0});
    off->setActive(false);
    activate();
    EXPECT_EQ(merged()->vertexCount(), 4u);
    // Had the inactive child counted, this would be 20.5. Its renderer also stays enabled, so it
    // can draw by itself when it is switched on.
    EXPECT_FLOAT_EQ(merged()->bounds().max().x, 0.5f);
    EXPECT_TRUE(off->getComponent<MeshRenderer>()->enabled());
}

TEST_F(BillboardRegionTest, NestedBillboardsInHierarchyOrderAndRegenerateReplaces) {
    SceneNode* group = region->createChild("Group");
    group->setLocalPosition({0, 5, 0});
    billboard(group, "Deep", {1, 0, 0});
    billboard(region, "Flat", {2, 0, 0});
    auto* r = activate();
    // Keeping this reference makes the test a second holder, so Regenerate() below has to leave
    // this mesh as it is and supply another with equal contents.
    auto first = merged();
    ASSERT_EQ(first->vertexCount(), 8u);
    expectNear(first->normals()[0], Vec3(1, 5, 0), "the nested one comes first");
    expectNear(first->normals()[4], Vec3(2, 0, 0), "then its parent's next child");

    r->Regenerate();  // children's renderers are off but still there: the same merge again
    EXPECT_NE(merged(), first);
    EXPECT_EQ(merged()->vertices(), first->vertices());
    EXPECT_EQ(merged()->normals(), first->normals());
}

TEST_F(BillboardRegionTest, MergedAgainIntoTheSameMeshWhenNobodyElseHoldsIt) {
    billboard(region, "A", {1, 0, 0});
    SceneNode* b = billboard(region, "B", {3, 0, 0});
    auto* r = activate();
    // A raw pointer and not a shared one: it doesn't count as a holder, so the region may refill
    // the mesh in place.
    const Mesh* first = merged().get();
    const auto version = first->version();
    // A copy, because the refill overwrites the mesh's own list.
    const auto pivots = first->normals();
    b->setLocalPosition({7, 0, 0});
    r->Regenerate();
    EXPECT_EQ(merged().get(), first) << "refilled in place";
    EXPECT_GT(merged()->version(), version) << "the GPU copy follows";
    ASSERT_EQ(merged()->normals().size(), pivots.size());
    expectNear(merged()->normals()[0], pivots[0], "unchanged billboard");
    expectNear(merged()->normals()[4], Vec3(7, 0, 0), "moved billboard");
    EXPECT_EQ(merged()->triangles(0).size(), 12u);
    EXPECT_FLOAT_EQ(merged()->bounds().max().x, 7.5f);

    billboard(region, "C", {9, 0, 0});  // more billboards: the same mesh grows
    r->Regenerate();
    EXPECT_EQ(merged().get(), first);
    EXPECT_EQ(merged()->vertexCount(), 12u);
    // The third quad starts after 2 * 4 = 8 vertices.
    EXPECT_EQ(merged()->triangles(0).back(), 8u + PrimitiveMesh::quad()->triangles(0).back()) << "offset past the first two";
}

// What a merge of the region's billboards as they are now holds: each drawn billboard's pivot
// (its world position) and turned, scaled offsets, in the order of a search of the children.
void expectMergeOf(const SceneNode& region, const Mesh& m, const std::string& row) {
    // Two parallel lists with one entry per vertex, so a pivot is repeated for each vertex of its
    // billboard.
    std::vector<Vec3> pivots, offsets;
    std::function<void(const SceneNode&)> visit = [&](const SceneNode& n) {
        auto* filter = n.getComponent<MeshFilter>();
        // The region carries a filter and a renderer too, holding the merged result, so it must be
        // left out or the merge would be counted as one of its own inputs.
        if (filter && filter->mesh && n.getComponent<MeshRenderer>() && &n != &region) {
            glm::mat3 turn = glm::mat3_cast(n.rotation());
            // Scaling the columns of the rotation matrix gives turn times scale: an offset is
            // first stretched along the billboard's own axes, then turned. The turn is the world
            // rotation, the scale just the node's local one.
            for (int k = 0; k < 3; ++k) turn[k] *= n.localScale()[k];
            for (const Vec3& v : filter->mesh->vertices()) {
                pivots.push_back(n.position());
                offsets.push_back(turn * v);
            }
        }
        for (auto& ch : n.children())
            if (ch->activeSelf()) visit(*ch);
    };
    visit(region);
    // A failed ASSERT returns from this helper alone; the calling test carries on with its next
    // line.
    ASSERT_EQ(m.vertexCount(), pivots.size()) << row;
    for (std::size_t v = 0; v < pivots.size(); ++v) {
        expectNear(m.normals()[v], pivots[v], (row + ": pivot").c_str());
        expectNear(m.vertices()[v], offsets[v], (row + ": offset").c_str());
    }
}

TEST_F(BillboardRegionTest, MergedAgainAfterAChangeUnderOrAboveTheRegion) {
    // Each change gets the fixture and two billboards: a lies under the group, b directly under
    // the region.
    struct Row {
        const char* name;
        std::function<void(BillboardRegionTest&, SceneNode* a, SceneNode* b)> change;
    };
    const std::vector<Row> rows = {
        {"billboard moved", [](BillboardRegionTest&, SceneNode* a, SceneNode*) { a->setLocalPosition({4, 4, 4}); }},
        {"billboard turned and scaled",
         [](BillboardRegionTest&, SceneNode*, SceneNode* b) {
             b->setLocalEulerAngles({0, 45, 0});
             b->setLocalScale({3, 1, 1});
         }},
        {"group between moved", [](BillboardRegionTest& t, SceneNode*, SceneNode*) { t.region->child(0)->setLocalPosition({0, -2, 0}); }},
        {"region moved", [](BillboardRegionTest& t, SceneNode*, SceneNode*) { t.region->setLocalPosition({50, 0, 0}); }},
        {"region's parent turned",
         [](BillboardRegionTest& t, SceneNode*, SceneNode*) {
             SceneNode* holder = t.scene.createNode("Holder");
             t.region->setParent(holder);
             // Merged once after the move to the new parent, so that the last merge has to notice
             // the holder's turn alone.
             t.region->getComponent<BillboardRegion>()->Regenerate();
             holder->setLocalEulerAngles({0, 90, 0});
         }},
        {"billboard added", [](BillboardRegionTest& t, SceneNode*, SceneNode*) { t.billboard(t.region, "New", {-3, 0, 0}); }},
        {"billboard destroyed", [](BillboardRegionTest& t, SceneNode* a, SceneNode*) { t.engine.destroyImmediate(a); }},
        {"billboard switched off", [](BillboardRegionTest&, SceneNode* a, SceneNode*) { a->setActive(false); }},
        {"renderer removed",
         [](BillboardRegionTest& t, SceneNode* a, SceneNode*) { t.engine.destroyImmediate(a->getComponent<MeshRenderer>()); }},
        {"mesh replaced", [](BillboardRegionTest&, SceneNode*, SceneNode* b) { b->getComponent<MeshFilter>()->mesh = PrimitiveMesh::box(); }},
        {"billboard moved to another parent", [](BillboardRegionTest& t, SceneNode* a, SceneNode*) { a->setParent(t.region); }},
    };
    for (const Row& row : rows) {
        while (!scene.roots().empty()) engine.destroyImmediate(scene.roots().back().get());
        // The loop above destroyed the old region with the rest of the scene, so the pointer must
        // be set anew before SetUp() uses it.
        region = scene.createNode("Region");
        SetUp();
        SceneNode* group = region->createChild("Group");
        group->setLocalPosition({0, 5, 0});
        SceneNode* a = billboard(group, "A", {1, 0, 0});
        SceneNode* b = billboard(region, "B", {2, 0, 1});
        auto* r = activate();
        r->Regenerate();  // a merge with nothing changed leaves the same merge
        expectMergeOf(*region, *merged(), std::string(row.name) + " (before)");
        row.change(*this, a, b);
        r->Regenerate();
        expectMergeOf(*region, *merged(), row.name);
        EXPECT_FALSE(b->getComponent<MeshRenderer>()->enabled()) << row.name << ": switched off again";
    }
}

TEST_F(BillboardRegionTest, RendererSwitchedBackOnIsSwitchedOffByTheNextMerge) {
    SceneNode* a = billboard(region, "A", {1, 0, 0});
    auto* r = activate();
    // A renderer enabled by hand must not drop out of the merge or stay on beside it.
    a->getComponent<MeshRenderer>()->setEnabled(true);
    r->Regenerate();
    EXPECT_FALSE(a->getComponent<MeshRenderer>()->enabled());
    EXPECT_EQ(merged()->vertexCount(), 4u);
}

TEST_F(BillboardRegionTest, TransferWorldPositionToNormals) {
    auto* r = activate();
    // The existing entry shows that values are appended and nothing is cleared. A count of 3 adds
    // three copies; 0 and -2 add none.
    std::vector<Vec3> normals{{9, 9, 9}};
    r->TransferWolrdPositionToNormals({1, 2, 3}, normals, 3);
    r->TransferWolrdPositionToNormals({4, 5, 6}, normals, 0);
    r->TransferWolrdPositionToNormals({4, 5, 6}, normals, -2);
    EXPECT_EQ(normals, (std::vector<Vec3>{{9, 9, 9}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}));
}

} // namespace
