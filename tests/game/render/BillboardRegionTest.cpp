// Billboard regions: merged layout (offsets, pivots in normals, index offsets) and bounds.
#include "engine/core/Engine.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "game/render/BillboardRegion.h"

#include <gtest/gtest.h>

namespace {

using namespace rv;
using rv::game::BillboardRegion;

void expectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

class BillboardRegionTest : public ::testing::Test {
protected:
    SceneNode* billboard(SceneNode* parent, const std::string& name, Vec3 localPos, bool withRenderer = true) {
        SceneNode* n = parent->createChild(name);
        n->setLocalPosition(localPos);
        n->addComponent<MeshFilter>()->mesh = PrimitiveMesh::quad();
        if (withRenderer) n->addComponent<MeshRenderer>()->material = std::make_shared<Material>();
        return n;
    }
    BillboardRegion* activate() {
        region->setActive(true);
        return region->getComponent<BillboardRegion>();
    }
    std::shared_ptr<Mesh> merged() const { return region->getComponent<MeshFilter>()->mesh; }

    void SetUp() override {
        region->setActive(false);
        region->addComponent<BillboardRegion>();
    }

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
    EXPECT_EQ(merged()->bounds().min(), Vec3(-0.5f));
    EXPECT_EQ(merged()->bounds().max(), Vec3(0.5f));
}

TEST_F(BillboardRegionTest, TwoBillboardsGiveOffsetsPivotsAndShiftedIndices) {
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
        expectNear(m->normals()[v], Vec3(101, 2, 3), "first pivot, world position");
        expectNear(m->normals()[4 + v], Vec3(96, 0, 5), "second pivot");
        expectNear(m->vertices()[v], quad->vertices()[v], "first offsets unchanged");
        // Turned 90 degrees about y and doubled: (x, y, 0) becomes (0, 2y, -2x).
        const Vec3 src = quad->vertices()[v];
        expectNear(m->vertices()[4 + v], Vec3(0, 2 * src.y, -2 * src.x), "second offsets");
        EXPECT_EQ(m->uv()[4 + v], quad->uv()[v]);
        EXPECT_EQ(m->tangents()[4 + v], quad->tangents()[v]);
    }
    const auto& idx = m->triangles(0);
    const auto& src = quad->triangles(0);
    ASSERT_EQ(idx.size(), 2 * src.size());
    for (std::size_t i = 0; i < src.size(); ++i) {
        EXPECT_EQ(idx[i], src[i]);
        EXPECT_EQ(idx[src.size() + i], src[i] + 4);
    }
    EXPECT_FALSE(a->getComponent<MeshRenderer>()->enabled());
    EXPECT_FALSE(b->getComponent<MeshRenderer>()->enabled());

    // Bounds: unit box, grown by each child's unscaled mesh size at its local position.
    Bounds want(Vec3(0.0f), Vec3(1.0f));
    want.encapsulate(Bounds({1, 2, 3}, quad->bounds().size()));
    want.encapsulate(Bounds({-4, 0, 5}, quad->bounds().size()));
    EXPECT_EQ(m->bounds(), want);
}

TEST_F(BillboardRegionTest, ChildWithoutDrawComponentOnlyGrowsTheBounds) {
    billboard(region, "Drawn", {0, 0, 0});
    billboard(region, "Undrawn", {10, 0, 0}, false);
    activate();
    EXPECT_EQ(merged()->vertexCount(), 4u);
    EXPECT_FLOAT_EQ(merged()->bounds().max().x, 10.5f);
}

TEST_F(BillboardRegionTest, InactiveChildIsLeftAlone) {
    billboard(region, "On", {0, 0, 0});
    SceneNode* off = billboard(region, "Off", {20, 0, 0});
    off->setActive(false);
    activate();
    EXPECT_EQ(merged()->vertexCount(), 4u);
    EXPECT_FLOAT_EQ(merged()->bounds().max().x, 0.5f);
    EXPECT_TRUE(off->getComponent<MeshRenderer>()->enabled());
}

TEST_F(BillboardRegionTest, NestedBillboardsInHierarchyOrderAndRegenerateReplaces) {
    SceneNode* group = region->createChild("Group");
    group->setLocalPosition({0, 5, 0});
    billboard(group, "Deep", {1, 0, 0});
    billboard(region, "Flat", {2, 0, 0});
    auto* r = activate();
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
    const Mesh* first = merged().get();
    const auto version = first->version();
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
    EXPECT_EQ(merged()->triangles(0).back(), 8u + PrimitiveMesh::quad()->triangles(0).back()) << "offset past the first two";
}

TEST_F(BillboardRegionTest, TransferWorldPositionToNormals) {
    auto* r = activate();
    std::vector<Vec3> normals{{9, 9, 9}};
    r->TransferWolrdPositionToNormals({1, 2, 3}, normals, 3);
    r->TransferWolrdPositionToNormals({4, 5, 6}, normals, 0);
    r->TransferWolrdPositionToNormals({4, 5, 6}, normals, -2);
    EXPECT_EQ(normals, (std::vector<Vec3>{{9, 9, 9}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}));
}

} // namespace
