#include "engine/render/MeshFilter.h"

#include "engine/base/Log.h"
#include "engine/core/Reflection.h"
#include "engine/render/PrimitiveMesh.h"

namespace rv {

void MeshFilter::setMeshName(std::string name) {
    if (name.empty()) {
        mesh.reset();
        return;
    }
    auto m = PrimitiveMesh::byName(name);
    // An unknown name keeps the mesh already held.
    if (!m) {
        log("MeshFilter: unknown mesh '" + name + "' (Box, Plane, Quad, Sphere or Cylinder)");
        return;
    }
    mesh = std::move(m);
}

RV_REFLECT(MeshFilter) { c.property("mesh", &MeshFilter::meshName, &MeshFilter::setMeshName); }

} // namespace rv
