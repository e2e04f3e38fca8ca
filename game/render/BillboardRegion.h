#pragma once
// Merges the billboards under a node (each a child with its own small mesh and renderer) into
// one mesh drawn by the region: each vertex keeps only its offset from its billboard's pivot,
// scaled and turned like the billboard, and the pivot's world position goes into the normal.
// The billboard shader places each vertex at normal + offset, turned towards the camera.
#include "engine/core/Behaviour.h"
#include "engine/render/Mesh.h"

#include <memory>
#include <vector>

namespace rv {
class MeshFilter;
class MeshRenderer;
}

namespace rv::game {

class BillboardRegion : public rv::Behaviour {
public:
    void awake() override;

    /// Builds the merged mesh from the region's active billboards and switches their drawing
    /// off; run again, it merges the same billboards and replaces the previous mesh (refilled
    /// in place when nothing but the region holds it, so its memory is not allocated again).
    void Regenerate();
    /// Appends `position` to `normals` `vertexCount` times (nothing for 0 or less).
    void TransferWolrdPositionToNormals(const rv::Vec3& position, std::vector<rv::Vec3>& normals, int vertexCount);
    /// Sets on `mesh` the unit box at the origin grown by each billboard's mesh size at its
    /// node's local position.
    void RecalculateBounds(rv::Mesh& mesh);

    /// A billboard found under the region, with what the merge needs of its node: kept between
    /// merges and taken again only when something under the region (or the region's own place
    /// in the world) has changed.
    struct Pose {
        rv::MeshFilter* filter;
        rv::MeshRenderer* renderer;  // null: the billboard only grows the box
        const rv::Mesh* mesh;        // the filter's mesh, read again at each merge
        glm::mat3 turnAndScale;      // its world rotation and its local scale
        rv::Vec3 pivot;              // its world position
        rv::Vec3 local;              // its local position
    };

private:
    rv::MeshFilter& ownFilter();
    /// Takes the poses again when the region's subtree or place changed since they were taken.
    void refreshPoses(const rv::MeshFilter& own);

    std::weak_ptr<rv::Mesh> merged_;  // the mesh the last merge made
    std::vector<Pose> poses_;         // kept between merges with its capacity
    // What the poses were taken from: the region's subtree and world versions, its activation
    // (an ancestor's switch is not seen below), its own filter.
    std::uint64_t posesSubtree_ = 0, posesWorld_ = 0;
    const rv::MeshFilter* posesOwn_ = nullptr;
    bool posesActive_ = false;
    bool posesTaken_ = false;
    // The subtree version at which every billboard's renderer was found switched off already.
    std::uint64_t allOffAt_ = 0;
};

} // namespace rv::game
