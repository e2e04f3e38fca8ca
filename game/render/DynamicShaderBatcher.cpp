/*
 * Merges the meshes of the listed nodes into one and then feeds their current matrices to its
 * material, so the nodes can move without another merge. At creation the listed nodes are hidden,
 * merged by Batch and listed again through AddObject, which stores a box for each. The list
 * position ties an object's tangent index, matrix name, box and cached matrix slot together, so
 * entries must not be reordered or removed after a merge. Matrices are uploaded when the batch
 * comes into view and before it renders; the box is refreshed only while it is visible.
 */
#include "game/render/DynamicShaderBatcher.h"

#include "engine/base/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneNode.h"

namespace rv::game {

namespace {
// Builds the names once at start-up, so the per-frame upload and the keyword switch index ready
// strings instead of joining text.
template <class F>
std::array<std::string, DynamicShaderBatcher::MaxBatchedObject> makeNames(F name) {
    std::array<std::string, DynamicShaderBatcher::MaxBatchedObject> out;
    for (int i = 0; i < DynamicShaderBatcher::MaxBatchedObject; ++i) out[i] = name(i);
    return out;
}
} // namespace

const std::array<std::string, DynamicShaderBatcher::MaxBatchedObject> DynamicShaderBatcher::ModelMatrixParameter =
    makeNames([](int i) { return "ModelMatrix" + std::to_string(i); });
const std::array<std::string, DynamicShaderBatcher::MaxBatchedObject> DynamicShaderBatcher::ObjectNumberKeywords =
    makeNames([](int i) { return "BATCHING_OBJECT_NUMBER_" + std::to_string(i + 1); });

// Null when the renderer is gone or has no material, so callers check the result before using it.
rv::Material* DynamicShaderBatcher::material() const {
    rv::MeshRenderer* r = objectRenderer.get();
    return r ? r->material.get() : nullptr;
}

void DynamicShaderBatcher::awake() {
    visible_ = false;
    rv::MeshFilter* filter = node().getComponent<rv::MeshFilter>();
    if (!filter) filter = node().addComponent<rv::MeshFilter>();
    cachedMeshFilter = filter;
    rv::MeshRenderer* renderer = node().getComponent<rv::MeshRenderer>();
    if (!renderer) renderer = node().addComponent<rv::MeshRenderer>();
    objectRenderer = renderer;

    HideAddedObjects();
    if (filter->mesh) return;  // a mesh set in the scene is drawn as it is
    Batch();

    // Rebuild the list through AddObject so bounds, hidden renderers and the keyword agree;
    // entries beyond the 27th are refused here.
    std::vector<rv::Ref<rv::SceneNode>> listed = objectList;
    // The list is emptied first because AddObject appends; the copy in listed keeps the order, so
    // each object gets back the index that Batch has just written into its vertices.
    objectList.clear();
    objectBounds.clear();
    for (auto& obj : listed) AddObject(obj.get());
}

void DynamicShaderBatcher::AddObject(rv::SceneNode* newObject) {
    if (objectList.size() >= static_cast<std::size_t>(MaxBatchedObject)) {
        rv::log("Maximum number of batched objects is: " + std::to_string(MaxBatchedObject));
        return;
    }
    // An absent object keeps its slot, so the indices written into the geometry stay aligned.
    objectList.emplace_back(newObject);
    // Pushed even for an absent object or one without a mesh, which keeps objectBounds parallel to
    // objectList.
    rv::Bounds box;
    if (newObject) {
        if (auto* r = newObject->getComponent<rv::MeshRenderer>()) r->setEnabled(false);
        if (auto* f = newObject->getComponent<rv::MeshFilter>(); f && f->mesh) box = f->mesh->bounds();
    }
    objectBounds.push_back(box);
    // The count has changed, so the keyword has to change too; the merged geometry stays as the
    // last Batch left it.
    UpdateShaderKeywords();
}

void DynamicShaderBatcher::ChangeBounds(rv::SceneNode* tranformObject, const rv::Bounds& bounds) {
    for (std::size_t i = 0; i < objectList.size(); ++i) {
        if (objectList[i].get() != tranformObject) continue;
        // The box list can be shorter than the object list: when the scene supplies the mesh,
        // creation ends before any box is stored.
        if (i < objectBounds.size()) objectBounds[i] = bounds;
        return;
    }
}

void DynamicShaderBatcher::HideAddedObjects() {
    for (auto& obj : objectList)
        if (rv::SceneNode* n = obj.get())
            if (auto* r = n->getComponent<rv::MeshRenderer>()) r->setEnabled(false);
}

void DynamicShaderBatcher::Batch() {
    if (objectList.empty()) return;
    // Only the first 27 objects are merged: geometry of a further object would carry an index
    // that no matrix uniform serves.
    std::vector<std::shared_ptr<rv::Mesh>> meshes;
    for (std::size_t i = 0; i < objectList.size() && i < static_cast<std::size_t>(MaxBatchedObject); ++i) {
        rv::SceneNode* n = objectList[i].get();
        auto* f = n ? n->getComponent<rv::MeshFilter>() : nullptr;
        // An absent object or missing mesh adds an empty mesh rather than being skipped. With A,
        // nothing, C in the list, C's vertices still get index 2 and read ModelMatrix2.
        meshes.push_back(f && f->mesh ? f->mesh : std::make_shared<rv::Mesh>());
    }
    rv::MeshFilter* filter = cachedMeshFilter.get();
    rv::MeshRenderer* renderer = objectRenderer.get();
    if (!filter || !renderer) return;
    filter->mesh = BatchList(meshes);  // the previous merged mesh is released with its handle
    filter->mesh->name = "DynamicBatch " + node().name;
    // Keywords and matrices are written into this material, so a copy keeps them away from other
    // renderers that share the original.
    renderer->material = renderer->material ? std::make_shared<rv::Material>(*renderer->material)
                                            : std::make_shared<rv::Material>("batching");
    UpdateShaderKeywords();
}

void DynamicShaderBatcher::UpdateShaderKeywords() {
    if (objectList.empty()) return;
    rv::Material* mat = material();
    if (!mat) return;
    // All keywords go first, because the count keyword of an earlier list size would otherwise
    // stay on beside the new one.
    DisableAllKeywords(*mat);
    // Reached when Batch runs on a scene list of, say, 30 entries: no count keyword is on until
    // the list has been rebuilt with 27.
    if (objectList.size() > static_cast<std::size_t>(MaxBatchedObject)) {
        rv::log("Max batched object number exceeded. Update the shader to be able to batch more.");
        return;
    }
    // The list is not empty here, so the index cannot wrap below zero; three objects take entry 2,
    // BATCHING_OBJECT_NUMBER_3.
    mat->enableKeyword(ObjectNumberKeywords[objectList.size() - 1]);
}

std::shared_ptr<rv::Mesh> DynamicShaderBatcher::BatchList(const std::vector<std::shared_ptr<rv::Mesh>>& meshes) {
    std::vector<rv::CombineInstance> parts;
    std::vector<rv::Vec4> tangents;
    parts.reserve(meshes.size());
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        const std::size_t n = meshes[i] ? meshes[i]->vertexCount() : 0;
        // Tangents are appended in the same order as the parts, one per vertex: meshes of 4 and 8
        // vertices give four with x = 0, then eight with x = 1.
        tangents.insert(tangents.end(), n, rv::Vec4(static_cast<float>(i), 0, 0, 0));
        // The identity leaves vertices in their own mesh's coordinates, since the object's matrix
        // is applied later, at drawing.
        parts.push_back({meshes[i], rv::Mat4(1.0f)});
    }
    auto merged = std::make_shared<rv::Mesh>();
    merged->combineMeshes(parts, true);
    merged->setTangents(std::move(tangents));
    return merged;
}

void DynamicShaderBatcher::DisableAllKeywords(rv::Material& material) {
    // Counting down keeps the remaining indices valid while entries disappear, and the size is
    // checked again because one call may shorten the list by more than one.
    for (std::size_t i = material.shaderKeywords().size(); i-- > 0;) {
        if (i >= material.shaderKeywords().size()) continue;
        // A copy, since disabling the keyword changes the list that a reference would point into.
        std::string keyword = material.shaderKeywords()[i];
        material.disableKeyword(keyword);
    }
}

void DynamicShaderBatcher::UpdateShaderParameters() {
    rv::Material* mat = material();
    if (!mat) return;
    // Each object's matrix is written into its slot of the material, found by name once.
    if (mat != slotMaterial_ || mat->matrixLayout() != slotLayout_) {
        // The cached pointers lead into one material at one layout; after a change of either they
        // must be found again before anything is written through them.
        slots_.fill(nullptr);
        slotMaterial_ = mat;
        slotLayout_ = mat->matrixLayout();
    }
    for (std::size_t i = 0; i < objectList.size() && i < static_cast<std::size_t>(MaxBatchedObject); ++i)
        if (rv::SceneNode* n = objectList[i].get()) {
            rv::Mat4*& slot = slots_[i];
            if (!slot) slot = &mat->matrixSlot(ModelMatrixParameter[i]);
            *slot = n->localToWorld();
        }
}

void DynamicShaderBatcher::CalculateBoundingBox() {
    rv::MeshFilter* filter = cachedMeshFilter.get();
    if (!filter || !filter->mesh) return;
    if (objectBounds.empty()) {
        filter->mesh->setBounds(rv::Bounds(rv::Vec3(0.0f), rv::Vec3(0.0f)));
        return;
    }
    // Object 0's box as stored; the others at their current positions. Rotation and scale of
    // the objects are not taken into account.
    rv::Bounds box = objectBounds[0];
    // Turns world positions into the batch node's space, in which the merged mesh's box is given.
    const rv::Mat4 toBatch = node().worldToLocal();  // one inverse for the whole batch
    for (std::size_t i = 1; i < objectBounds.size() && i < objectList.size(); ++i) {
        rv::SceneNode* n = objectList[i].get();
        if (!n) continue;
        // Only the size of the stored box is used, centred on the node's position; an offset of
        // the box's own centre is dropped.
        box.encapsulate(rv::Bounds(rv::Vec3(toBatch * rv::Vec4(n->position(), 1.0f)), objectBounds[i].size()));
    }
    filter->mesh->setBounds(box);
}

void DynamicShaderBatcher::lateUpdate() {
    if (visible_) CalculateBoundingBox();
}

void DynamicShaderBatcher::onBecameVisible() {
    visible_ = true;
    // Uploads at once, so the matrices are current from the moment the batch comes into view.
    UpdateShaderParameters();
}

void DynamicShaderBatcher::onBecameInvisible() { visible_ = false; }

void DynamicShaderBatcher::onWillRender() { UpdateShaderParameters(); }

void DynamicShaderBatcher::onDestroy() {
    if (rv::MeshFilter* filter = cachedMeshFilter.get(); filter && filter->mesh) filter->mesh.reset();
    cachedMeshFilter = nullptr;
}

RV_REFLECT(DynamicShaderBatcher) {
    c.field("objectList", &DynamicShaderBatcher::objectList);
    c.op("HideAddedObjects", &DynamicShaderBatcher::HideAddedObjects);
    c.op("Batch", &DynamicShaderBatcher::Batch);
    c.op("UpdateShaderKeywords", &DynamicShaderBatcher::UpdateShaderKeywords);
    c.op("Visible", &DynamicShaderBatcher::Visible);
}

} // namespace rv::game
