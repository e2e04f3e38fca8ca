#include "game/render/BillboardRegion.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneNode.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

#include <memory>

namespace rv::game {

void BillboardRegion::awake() { Regenerate(); }

rv::MeshFilter& BillboardRegion::ownFilter() {
    rv::MeshFilter* own = node().getComponent<rv::MeshFilter>();
    return own ? *own : *node().addComponent<rv::MeshFilter>();
}

void BillboardRegion::Regenerate() {
    auto merged = std::make_shared<rv::Mesh>("Billboards " + node().name);
    std::vector<rv::Vec3> positions, normals;
    std::vector<rv::Vec2> uvs;
    std::vector<rv::Vec4> tangents;
    std::vector<std::uint32_t> indices;

    rv::MeshFilter& own = ownFilter();
    std::vector<rv::MeshFilter*> filters;
    node().getComponentsInChildren<rv::MeshFilter>(filters);
    std::size_t vertexTotal = 0, indexTotal = 0;
    for (rv::MeshFilter* filter : filters) {
        if (filter == &own || !filter->mesh) continue;
        vertexTotal += filter->mesh->vertexCount();
        indexTotal += filter->mesh->indexCount();
    }
    positions.reserve(vertexTotal);
    normals.reserve(vertexTotal);
    uvs.reserve(vertexTotal);
    tangents.reserve(vertexTotal);
    indices.reserve(indexTotal);

    for (rv::MeshFilter* filter : filters) {
        if (filter == &own) continue;
        rv::SceneNode& billboard = filter->node();
        auto* renderer = billboard.getComponent<rv::MeshRenderer>();
        if (!renderer) continue;
        std::shared_ptr<rv::Mesh> mesh = filter->mesh;
        renderer->setEnabled(false);
        if (!mesh) continue;

        const auto base = static_cast<std::uint32_t>(positions.size());
        for (std::size_t s = 0; s < mesh->subMeshCount(); ++s)
            for (std::uint32_t i : mesh->triangles(s)) indices.push_back(base + i);

        // Translation (0, 0, 0), the world rotation and the local scale.
        const glm::mat3 turnAndScale =
            glm::mat3_cast(billboard.rotation()) * glm::mat3(glm::scale(rv::Mat4(1.0f), billboard.localScale()));
        const std::size_t n = mesh->vertexCount();
        // Billboard meshes are expected to carry tangents and texture coordinates; defaults
        // stand in where one lacks them so the channels stay aligned.
        const bool hasTangents = mesh->tangents().size() == n, hasUv = mesh->uv().size() == n;
        for (std::size_t v = 0; v < n; ++v) {
            positions.push_back(turnAndScale * mesh->vertices()[v]);
            tangents.push_back(hasTangents ? mesh->tangents()[v] : rv::Vec4(1, 0, 0, 1));
            uvs.push_back(hasUv ? mesh->uv()[v] : rv::Vec2(0.0f));
        }
        TransferWolrdPositionToNormals(billboard.position(), normals, static_cast<int>(n));
    }

    merged->setVertices(std::move(positions));
    merged->setUv(std::move(uvs));
    merged->setTriangles(std::move(indices));
    merged->setNormals(std::move(normals));
    merged->setTangents(std::move(tangents));
    RecalculateBounds(*merged);

    own.mesh = std::move(merged);  // the previous merged mesh is released with its handle
    if (!node().getComponent<rv::MeshRenderer>()) node().addComponent<rv::MeshRenderer>();
}

void BillboardRegion::TransferWolrdPositionToNormals(const rv::Vec3& position, std::vector<rv::Vec3>& normals,
                                                     int vertexCount) {
    if (vertexCount <= 0) return;
    normals.insert(normals.end(), static_cast<std::size_t>(vertexCount), position);
}

void BillboardRegion::RecalculateBounds(rv::Mesh& mesh) {
    rv::MeshFilter* own = node().getComponent<rv::MeshFilter>();
    std::vector<rv::MeshFilter*> filters;
    node().getComponentsInChildren<rv::MeshFilter>(filters);
    rv::Bounds box(rv::Vec3(0.0f), rv::Vec3(1.0f));
    for (rv::MeshFilter* filter : filters) {
        if (filter == own || !filter->mesh) continue;
        box.encapsulate(rv::Bounds(filter->node().localPosition(), filter->mesh->bounds().size()));
    }
    mesh.setBounds(box);
}

RV_REFLECT(BillboardRegion) { c.op("Regenerate", &BillboardRegion::Regenerate); }

} // namespace rv::game
