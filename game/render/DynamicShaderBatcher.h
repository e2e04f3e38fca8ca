#pragma once
// Draws up to 27 separately moving objects as one mesh with one material: the objects' meshes
// are merged once, each vertex carries its object's index in the tangent's x, and the objects'
// current world matrices go to the material as "ModelMatrix0".."ModelMatrix26" before each
// camera draws the batch. The batching shader places each vertex with its object's matrix.
#include "engine/core/Behaviour.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace rv::game {

class DynamicShaderBatcher : public rv::Behaviour {
public:
    static constexpr int MaxBatchedObject = 27;
    /// "ModelMatrix0" .. "ModelMatrix26": entry i names the matrix of object i.
    static const std::array<std::string, MaxBatchedObject> ModelMatrixParameter;
    /// "BATCHING_OBJECT_NUMBER_1" .. "_27": entry n - 1 is on when the batch holds n objects.
    static const std::array<std::string, MaxBatchedObject> ObjectNumberKeywords;

    /// The batched objects, in batch order (set in the scene, rebuilt at creation).
    std::vector<rv::Ref<rv::SceneNode>> objectList;
    /// Parallel to objectList: each object's mesh box in its mesh's own coordinates.
    std::vector<rv::Bounds> objectBounds;
    /// The batch object's renderer; its material is the batch's own copy.
    rv::Ref<rv::MeshRenderer> objectRenderer;

    /// Whether any camera currently sees the batch.
    bool Visible() const { return visible_; }

    void awake() override;
    void lateUpdate() override;
    void onBecameVisible() override;
    void onBecameInvisible() override;
    void onWillRender() override;
    void onDestroy() override;

    /// Appends an object (matrix, bounds, keyword); refused when the batch holds 27.
    void AddObject(rv::SceneNode* newObject);
    /// Replaces the stored box of the first list entry that is `tranformObject`; else nothing.
    void ChangeBounds(rv::SceneNode* tranformObject, const rv::Bounds& bounds);
    /// Switches the renderer of every listed object off.
    void HideAddedObjects();
    /// Builds the merged mesh from the listed objects and gives the renderer its own material.
    virtual void Batch();
    /// Enables the one object-count keyword.
    void UpdateShaderKeywords();

    /// Merges meshes (identity placement, one sub-mesh) and writes (i, 0, 0, 0) as the tangent of
    /// every vertex of mesh i. A null entry counts as an empty mesh.
    static std::shared_ptr<rv::Mesh> BatchList(const std::vector<std::shared_ptr<rv::Mesh>>& meshes);
    /// Disables every keyword of the material, last first.
    static void DisableAllKeywords(rv::Material& material);

protected:
    /// Uploads every listed object's local-to-world matrix.
    virtual void UpdateShaderParameters();
    /// Recomputes the merged mesh's box from the stored boxes and the objects' positions.
    virtual void CalculateBoundingBox();

    /// The batch object's mesh component, which holds the merged mesh.
    rv::Ref<rv::MeshFilter> cachedMeshFilter;

private:
    rv::Material* material() const;
    bool visible_ = false;
    // Where the material keeps each object's matrix (valid for slotMaterial_ at slotLayout_).
    rv::Material* slotMaterial_ = nullptr;
    std::uint64_t slotLayout_ = 0;
    std::array<rv::Mat4*, MaxBatchedObject> slots_{};
};

} // namespace rv::game
