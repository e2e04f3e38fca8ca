#pragma once
// Built-in meshes for the game's world, each with normals, tangents and texture coordinates:
// a unit box, a 10 x 10 ground plane (in x/z, facing up), a unit quad (in x/y, facing -z,
// towards a camera looking along +z), a sphere of diameter 1 and a cylinder of diameter 1 and
// height 2. Shared: every call for one kind returns the same mesh.
#include "engine/render/Mesh.h"

#include <memory>
#include <string_view>

namespace rv {

class PrimitiveMesh {
public:
    static std::shared_ptr<Mesh> box();
    static std::shared_ptr<Mesh> plane();
    static std::shared_ptr<Mesh> quad();
    static std::shared_ptr<Mesh> sphere();
    static std::shared_ptr<Mesh> cylinder();
    /// By name: "Box", "Plane", "Quad", "Sphere", "Cylinder"; nullptr for any other.
    static std::shared_ptr<Mesh> byName(std::string_view name);

    /// Fresh (unshared) meshes, for callers that will change them.
    static Mesh makeBox();
    static Mesh makePlane(int cells = 10);
    static Mesh makeQuad();
    static Mesh makeSphere(int slices = 24, int stacks = 16);
    static Mesh makeCylinder(int slices = 24);
};

} // namespace rv
