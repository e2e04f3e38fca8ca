// The dynamic shader batcher: merge layout, keywords, matrices, bounds and its set-up errors.
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneFile.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Renderer.h"
#include "game/render/DynamicShaderBatcher.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace rv;
using rv::game::DynamicShaderBatcher;

// Counts whole lines equal to the text, not lines that contain it.
int countLines(const std::string& text) {
    auto lines = Log::lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

class BatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log outlives each test, so it is emptied here for countLines to start from zero.
        Log::clear();
        engine.addSystem(std::make_unique<Renderer>(engine));
        SceneNode* cam = scene.createNode("Camera");
        // From here the unturned camera looks along +z at the origin, where the tests put their
        // batches. Visible() depends on this view.
        cam->setPosition({0, 0, -20});
        cam->addComponent<Camera>();
        // A marker: it disappears from the batch's material when the batcher sets its own keyword
        // and stays when there was no merge.
        sceneMaterial->enableKeyword("SCENE_KEYWORD");
    }

    // A null mesh gives a node with a renderer but no MeshFilter. Each object gets a material of
    // its own.
    SceneNode* object(const std::string& name, std::shared_ptr<Mesh> mesh, Vec3 pos = Vec3(0.0f)) {
        SceneNode* n = scene.createNode(name);
        n->setPosition(pos);
        if (mesh) n->addComponent<MeshFilter>()->mesh = std::move(mesh);
        n->addComponent<MeshRenderer>()->material = std::make_shared<Material>();
        return n;
    }

    // The batch node is filled while inactive, so creation runs with the list in place.
    DynamicShaderBatcher* batch(const std::vector<SceneNode*>& objects, std::shared_ptr<Mesh> preset = nullptr) {
        SceneNode* n = scene.createNode("Batch");
        n->setActive(false);
        // Without a preset no MeshFilter is added here; mergedMesh() then relies on the batcher to
        // have brought one.
        if (preset) n->addComponent<MeshFilter>()->mesh = std::move(preset);
        n->addComponent<MeshRenderer>()->material = sceneMaterial;
        auto* b = n->addComponent<DynamicShaderBatcher>();
        for (SceneNode* o : objects) b->objectList.emplace_back(o);
        n->setActive(true);
        return b;
    }

    // Returns a shared pointer, so a caller that stores it keeps the mesh alive.
    static std::shared_ptr<Mesh> mergedMesh(DynamicShaderBatcher* b) { return b->node().getComponent<MeshFilter>()->mesh; }
    // Refers to the material the renderer holds at this moment; fetch it again once the renderer
    // has been given another.
    static Material& batchMaterial(DynamicShaderBatcher* b) { return *b->node().getComponent<MeshRenderer>()->material; }

    // Must be declared before scene, whose initialiser already uses it.
    Engine engine;
    Scene& scene = engine.scenes().createScene("Test");
    std::shared_ptr<Material> sceneMaterial = std::make_shared<Material>("batching");
};

TEST_F(BatcherTest, ThreeObjectsMergeWithTheirIndexInTheTangent) {
    auto a = PrimitiveMesh::box(), b = PrimitiveMesh::quad(), c = PrimitiveMesh::sphere();
    SceneNode* oa = object("A", a, {-3, 0, 0});
    SceneNode* ob = object("B", b, {0, 2, 0});
    SceneNode* oc = object("C", c, {3, 0, 0});
    // Scale and positions differ between the objects so that a transform baked into the merged
    // vertices would show in the comparisons below.
    oc->setLocalScale({2, 2, 2});
    auto* batcher = batch({oa, ob, oc});

    auto merged = mergedMesh(batcher);
    ASSERT_TRUE(merged);
    const std::size_t na = a->vertexCount(), nb = b->vertexCount(), nc = c->vertexCount();
    ASSERT_EQ(merged->vertexCount(), na + nb + nc);
    ASSERT_EQ(merged->tangents().size(), merged->vertexCount());
    EXPECT_EQ(merged->subMeshCount(), 1u);
    EXPECT_EQ(merged->indexCount(), a->indexCount() + b->indexCount() + c->indexCount());
    for (std::size_t v = 0; v < merged->vertexCount(); ++v) {
        // Vertices lie in list order: the first na belong to object 0, the next nb to object 1 and
        // the rest to object 2.
        const float want = v < na ? 0.0f : v < na + nb ? 1.0f : 2.0f;
        ASSERT_EQ(merged->tangents()[v], Vec4(want, 0, 0, 0)) << "vertex " << v;
    }
    // Positions and normals are the source meshes' own, unplaced.
    EXPECT_EQ(merged->vertices()[na], b->vertices()[0]);
    EXPECT_EQ(merged->normals()[na + nb + 5], c->normals()[5]);
    // The second object's first triangle points at its own vertices.
    EXPECT_EQ(merged->triangles(0)[a->indexCount()], b->triangles(0)[0] + na);

    // The batch draws their geometry now, so renderers left on would draw each object twice.
    for (SceneNode* o : {oa, ob, oc}) EXPECT_FALSE(o->getComponent<MeshRenderer>()->enabled());
    Material& mat = batchMaterial(batcher);
    EXPECT_NE(&mat, sceneMaterial.get()) << "the batch draws with its own copy";
    EXPECT_EQ(mat.shaderKeywords(), std::vector<std::string>{"BATCHING_OBJECT_NUMBER_3"});
    // The shared material keeps its keyword, so other users of it are not affected by the batch.
    EXPECT_EQ(sceneMaterial->shaderKeywords(), std::vector<std::string>{"SCENE_KEYWORD"});
    EXPECT_EQ(batcher->objectBounds.size(), 3u);
    EXPECT_EQ(batcher->objectBounds[2], c->bounds());

    // Visibility is found out while rendering, so it is false until the first frame has been
    // drawn.
    EXPECT_FALSE(batcher->Visible());
    engine.frame(0.02f);
    EXPECT_TRUE(batcher->Visible());
    for (int i = 0; i < 3; ++i) {
        const Mat4* m = mat.findMatrix(DynamicShaderBatcher::ModelMatrixParameter[i]);
        ASSERT_TRUE(m) << i;
        EXPECT_EQ(*m, batcher->objectList[i]->localToWorld());
    }
    // Matrices count from 0, so three objects fill numbers 0 to 2 and number 3 must stay unset.
    EXPECT_FALSE(mat.hasMatrix("ModelMatrix3"));

    // Motion costs only matrices: the next draw carries the moved object's matrix.
    ob->setPosition({1, 1, 1});
    engine.frame(0.02f);
    EXPECT_EQ(*mat.findMatrix("ModelMatrix1"), ob->localToWorld());
    // Compares pointers, not contents: a rebuilt mesh with equal data would fail here.
    EXPECT_EQ(mergedMesh(batcher), merged) << "the mesh is built once";
}

// The matrices are written into the material in place; a material assigned over (or replaced
// by another object) gets them again, and a copy made earlier keeps what it had.
TEST_F(BatcherTest, MatricesFollowTheMaterialWhenItIsAssignedOrReplaced) {
    SceneNode* a = object("A", PrimitiveMesh::box());
    SceneNode* b = object("B", PrimitiveMesh::box(), {3, 0, 0});
    auto* batcher = batch({a, b});
    engine.frame(0.02f);
    Material& mat = batchMaterial(batcher);
    // A copy by value, made once matrices are present. In-place writes in later frames must not
    // reach it.
    const Material before = mat;
    b->setPosition({4, 1, 0});
    engine.frame(0.02f);
    EXPECT_EQ(*mat.findMatrix("ModelMatrix1"), b->localToWorld());
    EXPECT_NE(*before.findMatrix("ModelMatrix1"), b->localToWorld()) << "an earlier copy is its own";

    // The assignment keeps the material's address, so comparing addresses would not reveal that
    // the matrices have to be written again.
    mat = Material("batching");  // assigned over: its matrices are gone
    b->setPosition({5, 2, 0});
    engine.frame(0.02f);
    ASSERT_TRUE(mat.hasMatrix("ModelMatrix1"));
    EXPECT_EQ(*mat.findMatrix("ModelMatrix1"), b->localToWorld());
    // Object A has not moved since the first frame, so its matrix is back only if unchanged
    // matrices are written too.
    EXPECT_EQ(*mat.findMatrix("ModelMatrix0"), a->localToWorld());

    auto other = std::make_shared<Material>("batching");
    // The renderer now holds a different material, and the mat reference above no longer stands
    // for what the batch draws with.
    batcher->node().getComponent<MeshRenderer>()->material = other;
    a->setPosition({-2, 0, 1});
    engine.frame(0.02f);
    ASSERT_TRUE(other->hasMatrix("ModelMatrix0"));
    EXPECT_EQ(*other->findMatrix("ModelMatrix0"), a->localToWorld());
}

// The two name lists start differently: matrices at 0, keywords at 1. A full batch of 27 therefore
// uses keyword 27 and matrices up to 26, and the shader has to spell them the same way.
TEST_F(BatcherTest, NamesOfTheShaderInterface) {
    EXPECT_EQ(DynamicShaderBatcher::ModelMatrixParameter.front(), "ModelMatrix0");
    EXPECT_EQ(DynamicShaderBatcher::ModelMatrixParameter.back(), "ModelMatrix26");
    EXPECT_EQ(DynamicShaderBatcher::ObjectNumberKeywords.front(), "BATCHING_OBJECT_NUMBER_1");
    EXPECT_EQ(DynamicShaderBatcher::ObjectNumberKeywords.back(), "BATCHING_OBJECT_NUMBER_27");
}

// With nothing to merge the filter exists but holds no mesh, so the renderer issues no draw call
// and the batch never counts as seen.
TEST_F(BatcherTest, EmptyListMergesNothingAndLeavesKeywords) {
    auto* batcher = batch({});
    EXPECT_FALSE(mergedMesh(batcher));
    EXPECT_EQ(batchMaterial(batcher).shaderKeywords(), std::vector<std::string>{"SCENE_KEYWORD"});
    engine.frame(0.02f);
    EXPECT_FALSE(batcher->Visible());
    EXPECT_EQ(engine.system<Renderer>()->lastFrame().drawCalls, 0u);
}

// A mesh already in the filter skips the merge, the stored boxes and the keyword, but the listed
// objects are still kept and their renderers switched off.
TEST_F(BatcherTest, MeshAlreadyPresentSkipsTheMerge) {
    SceneNode* oa = object("A", PrimitiveMesh::box(), {5, 0, 0});
    SceneNode* ob = object("B", PrimitiveMesh::box(), {-5, 0, 0});
    auto preset = std::make_shared<Mesh>(PrimitiveMesh::makeBox());
    auto* batcher = batch({oa, ob}, preset);
    EXPECT_EQ(mergedMesh(batcher), preset);
    EXPECT_FALSE(oa->getComponent<MeshRenderer>()->enabled());
    EXPECT_FALSE(ob->getComponent<MeshRenderer>()->enabled());
    EXPECT_EQ(batcher->objectList.size(), 2u);
    EXPECT_TRUE(batcher->objectBounds.empty());
    EXPECT_EQ(batchMaterial(batcher).shaderKeywords(), std::vector<std::string>{"SCENE_KEYWORD"});
    engine.frame(0.02f);  // seen: the box is recomputed from no stored boxes
    ASSERT_TRUE(batcher->Visible());
    // The second frame is needed because the box is updated only for a batch seen in an earlier
    // render. With no stored boxes it shrinks to a point at the origin.
    engine.frame(0.02f);
    EXPECT_EQ(preset->bounds(), Bounds(Vec3(0.0f), Vec3(0.0f)));
}

TEST_F(BatcherTest, BoundsKeepTheFirstBoxWhereItsMeshHasIt) {
    auto big = std::make_shared<Mesh>(PrimitiveMesh::makeBox());
    SceneNode* first = object("First", PrimitiveMesh::box());
    SceneNode* second = object("Second", PrimitiveMesh::box(), {4, 0, 0});
    auto* batcher = batch({first, second});
    // The node is moved off the origin so that world space and its own space give different boxes.
    batcher->node().setPosition({1, 0, 0});
    engine.frame(0.02f);
    ASSERT_TRUE(batcher->Visible());

    // In the batch node's space the object is now at x = -7, yet the expected box still has object
    // 0's part at the origin.
    first->setPosition({-6, 3, 0});  // moving object 0 does not move its part of the box
    second->setPosition({5, 0, 0});
    engine.frame(0.02f);
    Bounds want(Vec3(0.0f), Vec3(1.0f));
    want.encapsulate(Bounds(Vec3(4, 0, 0), Vec3(1.0f)));  // (5,0,0) in the batch node's space
    EXPECT_EQ(mergedMesh(batcher)->bounds(), want);

    // While nothing sees the batch its box stays as it was, however its objects move.
    auto* cam = engine.findObjectOfType<Camera>();
    cam->node().setEulerAngles({0, 180, 0});
    engine.frame(0.02f);  // becomes invisible in this frame's render
    ASSERT_FALSE(batcher->Visible());
    // Read only after the frame that turned the batch invisible, since that frame's update still
    // ran with the batch marked as seen.
    const Bounds frozen = mergedMesh(batcher)->bounds();
    second->setPosition({50, 0, 0});
    engine.frame(0.02f);
    EXPECT_EQ(mergedMesh(batcher)->bounds(), frozen);
}

// Stored boxes match the object list by position, so changing B touches entry 1 alone; a node
// outside the list and a null are ignored.
TEST_F(BatcherTest, ChangeBoundsOnlyForListedObjects) {
    SceneNode* a = object("A", PrimitiveMesh::box());
    SceneNode* b = object("B", PrimitiveMesh::box());
    SceneNode* stranger = object("Stranger", PrimitiveMesh::box());
    auto* batcher = batch({a, b});
    const auto before = batcher->objectBounds;
    const Bounds other(Vec3(1, 2, 3), Vec3(4, 5, 6));
    batcher->ChangeBounds(stranger, other);
    batcher->ChangeBounds(nullptr, other);
    EXPECT_EQ(batcher->objectBounds, before);
    batcher->ChangeBounds(b, other);
    EXPECT_EQ(batcher->objectBounds[0], before[0]);
    EXPECT_EQ(batcher->objectBounds[1], other);
}

TEST_F(BatcherTest, MoreThan27ListedTakesTheFirst27) {
    std::vector<SceneNode*> objects;
    for (int i = 0; i < 30; ++i) objects.push_back(object("O" + std::to_string(i), PrimitiveMesh::quad()));
    auto* batcher = batch(objects);
    EXPECT_EQ(countLines("Max batched object number exceeded. Update the shader to be able to batch more."), 1);
    // Logged once for each refused object, 30 - 27 = 3, while the line above comes once for the
    // whole list. The late object below makes it four.
    EXPECT_EQ(countLines("Maximum number of batched objects is: 27"), 3);
    // An ASSERT, because back() on an empty list on the next line would be undefined.
    ASSERT_EQ(batcher->objectList.size(), 27u);
    EXPECT_EQ(batcher->objectList.back().get(), objects[26]);
    EXPECT_EQ(batcher->objectBounds.size(), 27u);
    auto merged = mergedMesh(batcher);
    EXPECT_EQ(merged->vertexCount(), 27 * PrimitiveMesh::quad()->vertexCount());
    float maxIndex = 0;
    for (auto& t : merged->tangents()) maxIndex = std::max(maxIndex, t.x);
    EXPECT_EQ(maxIndex, 26.0f) << "no geometry carries an index without a matrix";
    EXPECT_EQ(batchMaterial(batcher).shaderKeywords(), std::vector<std::string>{"BATCHING_OBJECT_NUMBER_27"});
    // The refused objects' renderers were switched off with the others at creation.
    EXPECT_FALSE(objects[29]->getComponent<MeshRenderer>()->enabled());

    SceneNode* late = object("Late", PrimitiveMesh::quad());
    batcher->AddObject(late);
    EXPECT_EQ(countLines("Maximum number of batched objects is: 27"), 4);
    EXPECT_EQ(batcher->objectList.size(), 27u);
}

TEST_F(BatcherTest, ObjectsWithoutMeshOrRendererOrAtAll) {
    SceneNode* bare = scene.createNode("Bare");  // no mesh component, no renderer
    bare->setPosition({2, 0, 0});
    SceneNode* boxed = object("Boxed", PrimitiveMesh::box());
    // Three kinds of entry: a node without mesh or renderer, no node at all, and a complete object
    // in slot 2.
    auto* batcher = batch({bare, nullptr, boxed});
    ASSERT_EQ(batcher->objectList.size(), 3u) << "an absent entry keeps its slot and the indices";
    EXPECT_EQ(batcher->objectBounds[0], Bounds());
    EXPECT_EQ(batcher->objectBounds[1], Bounds());
    auto merged = mergedMesh(batcher);
    ASSERT_EQ(merged->vertexCount(), PrimitiveMesh::box()->vertexCount());
    // The box is the only geometry but still carries 2, its place in the list; closing the gaps
    // would pair it with another object's matrix.
    EXPECT_EQ(merged->tangents()[0].x, 2.0f);
    engine.frame(0.02f);
    engine.frame(0.02f);
    Material& mat = batchMaterial(batcher);
    EXPECT_TRUE(mat.hasMatrix("ModelMatrix0"));
    // Only the empty slot goes without a matrix. The bare node has a transform, which is enough
    // for slot 0.
    EXPECT_FALSE(mat.hasMatrix("ModelMatrix1"));
    EXPECT_TRUE(mat.hasMatrix("ModelMatrix2"));
}

// A late object has its renderer switched off and gets a box, a matrix and the raised keyword, but
// the vertex count shows that the mesh is not built again.
TEST_F(BatcherTest, AddObjectLaterIsTrackedButNotMerged) {
    SceneNode* a = object("A", PrimitiveMesh::box());
    auto* batcher = batch({a});
    const std::size_t vertices = mergedMesh(batcher)->vertexCount();
    SceneNode* b = object("B", PrimitiveMesh::box(), {3, 0, 0});
    batcher->AddObject(b);
    EXPECT_FALSE(b->getComponent<MeshRenderer>()->enabled());
    EXPECT_EQ(batcher->objectBounds.size(), 2u);
    EXPECT_EQ(batchMaterial(batcher).shaderKeywords(), std::vector<std::string>{"BATCHING_OBJECT_NUMBER_2"});
    EXPECT_EQ(mergedMesh(batcher)->vertexCount(), vertices);
    engine.frame(0.02f);
    EXPECT_EQ(*batchMaterial(batcher).findMatrix("ModelMatrix1"), b->localToWorld());
}

TEST_F(BatcherTest, BatchListAndDisableAllKeywords) {
    auto quad = PrimitiveMesh::quad();
    // The null and the empty mesh add no vertices but use up indices 1 and 2, so the second quad
    // carries 3.
    auto merged = DynamicShaderBatcher::BatchList({quad, nullptr, std::make_shared<Mesh>(), quad});
    ASSERT_EQ(merged->vertexCount(), 2 * quad->vertexCount());
    ASSERT_EQ(merged->tangents().size(), merged->vertexCount());
    EXPECT_EQ(merged->tangents()[0].x, 0.0f);
    EXPECT_EQ(merged->tangents().back().x, 3.0f);
    // An empty list gives a mesh without vertices, not a null pointer.
    EXPECT_TRUE(DynamicShaderBatcher::BatchList({})->vertexCount() == 0);

    Material m;
    m.setShaderKeywords({"A", "B", "C"});
    DynamicShaderBatcher::DisableAllKeywords(m);
    EXPECT_TRUE(m.shaderKeywords().empty());
}

TEST(BatcherSceneFileTest, ListAndMaterialFromTheScene) {
    Engine engine;
    Scene& scene = engine.scenes().createScene("Test");
    std::string error;
    auto parsed = SceneFile::parseText(R"({ "nodes": [
        { "name": "A", "components": [ { "type": "MeshFilter", "mesh": "Box" }, { "type": "MeshRenderer" } ] },
        { "name": "B", "components": [ { "type": "MeshFilter", "mesh": "Sphere" }, { "type": "MeshRenderer" } ] },
        { "name": "Batch", "components": [ { "type": "MeshRenderer", "shader": "batching" },
            { "type": "DynamicShaderBatcher", "objectList": [ "/A", "/B" ] } ] } ] })",
                                       "batch.json", &error);
    ASSERT_TRUE(parsed) << error;
    ASSERT_TRUE(SceneFile::build(parsed, scene, &error)) << error;
    // Activated only after the whole file is built, so /A and /B exist with their meshes when the
    // batcher merges them.
    activateScene(scene);
    auto* batcher = scene.find("/Batch")->getComponent<DynamicShaderBatcher>();
    ASSERT_EQ(batcher->objectList.size(), 2u);
    auto* r = scene.find("/Batch")->getComponent<MeshRenderer>();
    EXPECT_EQ(r->material->shader, "batching");
    EXPECT_EQ(r->material->shaderKeywords(), std::vector<std::string>{"BATCHING_OBJECT_NUMBER_2"});
    EXPECT_FALSE(scene.find("/A")->getComponent<MeshRenderer>()->enabled());
    // The file gives the Batch node no MeshFilter; the one read here came with the batcher.
    EXPECT_EQ(scene.find("/Batch")->getComponent<MeshFilter>()->mesh->vertexCount(),
              PrimitiveMesh::box()->vertexCount() + PrimitiveMesh::sphere()->vertexCount());
}

TEST_F(BatcherTest, DestructionReleasesTheMergedMesh) {
    auto* batcher = batch({object("A", PrimitiveMesh::box())});
    // A weak pointer, so that the test itself does not keep the mesh alive.
    std::weak_ptr<Mesh> merged = mergedMesh(batcher);
    // Fetched beforehand, because the way to it leads through the batcher. Only that component is
    // destroyed, so the node and this filter stay valid.
    MeshFilter* filter = batcher->node().getComponent<MeshFilter>();
    engine.destroyImmediate(batcher);
    EXPECT_FALSE(filter->mesh);
    // Goes beyond the cleared filter: nobody else may still own the mesh either.
    EXPECT_TRUE(merged.expired());
}

} // namespace
