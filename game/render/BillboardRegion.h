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

    /// A billboard found under the region, with its pose in the world.
    struct Found {
        rv::MeshFilter* filter;
        rv::MeshRenderer* renderer;
        rv::Quat rotation;
        rv::Vec3 position;
    };

private:
    rv::MeshFilter& ownFilter();

    std::weak_ptr<rv::Mesh> merged_;  // the mesh the last merge made
    std::vector<Found> found_;        // kept between merges with its capacity
};

} // namespace rv::game
