#pragma once
// The mesh component: which mesh a node's renderer draws.
#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

#include <memory>
#include <string>

namespace rv {

class MeshFilter : public Component {
public:
    /// The mesh, shared with whoever else holds it; null when the component holds none.
    std::shared_ptr<Mesh> mesh;

    /// Scene-file form: a built-in mesh by name ("Box", "Plane", "Quad", "Sphere", "Cylinder").
    std::string meshName() const { return mesh ? mesh->name : std::string(); }
    void setMeshName(std::string name);
};

} // namespace rv
