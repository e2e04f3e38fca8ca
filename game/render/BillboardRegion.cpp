#include "game/render/BillboardRegion.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneNode.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <memory>
#include <typeinfo>

namespace rv::game {

void BillboardRegion::awake() { Regenerate(); }

rv::MeshFilter& BillboardRegion::ownFilter() {
    rv::MeshFilter* own = node().getComponent<rv::MeshFilter>();
    return own ? *own : *node().addComponent<rv::MeshFilter>();
}

namespace {

using Found = BillboardRegion::Found;

// The mesh filters and renderers of the active nodes under `node` (itself included), in the
// order a search of the children lists them. Class ids are compared instead of casting, and
// each parent's world transform is taken once for all its children.
void collect(rv::SceneNode& node, const rv::MeshFilter* own, std::vector<Found>& out) {
    const rv::SceneNode* parent = node.parent();
    const rv::Mat4 parentWorld = parent ? parent->localToWorld() : rv::Mat4(1.0f);
    const rv::Quat parentRotation = parent ? parent->rotation() : rv::Quat(1, 0, 0, 0);
    struct Walk {
        const rv::MeshFilter* own;
        std::vector<Found>& out;
        void visit(rv::SceneNode& n, const rv::Mat4& parentWorld, const rv::Quat& parentRotation, bool hasParent) {
            rv::MeshFilter* filter = nullptr;
            rv::MeshRenderer* renderer = nullptr;
            for (auto& c : n.components()) {
                if (!filter && typeid(*c) == typeid(rv::MeshFilter)) filter = static_cast<rv::MeshFilter*>(c.get());
                else if (!renderer && c->liveKind() == rv::MeshRenderer::kLiveKind)
                    renderer = static_cast<rv::MeshRenderer*>(c.get());
            }
            const rv::Quat rotation = hasParent ? parentRotation * n.localRotation() : n.localRotation();
            if (filter && filter != own)
                out.push_back({filter, renderer, rotation,
                               hasParent ? rv::Vec3(parentWorld * rv::Vec4(n.localPosition(), 1.0f)) : n.localPosition()});
            if (n.children().empty()) return;
            const rv::Mat4 world = n.localToWorld();  // once per parent, not per billboard
            for (auto& ch : n.children())
                if (ch->activeSelf()) visit(*ch, world, rotation, true);
        }
    } walk{own, out};
    if (node.activeInHierarchy()) walk.visit(node, parentWorld, parentRotation, parent != nullptr);
}

} // namespace

void BillboardRegion::Regenerate() {
    rv::MeshFilter& own = ownFilter();
    std::vector<Found>& found = found_;
    found.clear();
    collect(node(), &own, found);

    // The box: the unit box at the origin grown by each billboard's mesh at its local position.
    rv::Vec3 lo(-0.5f), hi(0.5f);
    std::size_t vertexTotal = 0, indexTotal = 0;
    const rv::Mesh* last = nullptr;
    rv::Vec3 half(0.0f);
    std::size_t lastVertices = 0, lastIndices = 0;
    for (const Found& f : found) {
        const rv::Mesh* mesh = f.filter->mesh.get();
        if (!mesh) continue;
        if (mesh != last) {  // billboards mostly share one mesh
            last = mesh;
            half = mesh->bounds().extents;
            lastVertices = mesh->vertexCount();
            lastIndices = mesh->indexCount();
        }
        const rv::Vec3& at = f.filter->node().localPosition();
        lo = glm::min(lo, at - half);
        hi = glm::max(hi, at + half);
        if (!f.renderer) continue;
        vertexTotal += lastVertices;
        indexTotal += lastIndices;
    }
    rv::Bounds box;
    box.setMinMax(lo, hi);
    // The last merged mesh is refilled when only the region's filter (and merged_) hold it: its
    // memory is already there. Anyone else holding it keeps what it had.
    std::shared_ptr<rv::Mesh> merged = merged_.lock();
    rv::Mesh::Channels ch;
    if (merged && own.mesh == merged && merged.use_count() == 2) ch = merged->takeChannels();
    else merged = std::make_shared<rv::Mesh>("Billboards " + node().name);
    ch.vertices.resize(vertexTotal);
    ch.normals.resize(vertexTotal);
    ch.uv.resize(vertexTotal);
    ch.tangents.resize(vertexTotal);
    ch.indices.resize(indexTotal);

    // Drawing off first (as its own pass: the notifications may run scripts), then the copy.
    for (const Found& f : found)
        if (f.renderer) f.renderer->setEnabled(false);

    rv::Vec3* outPos = ch.vertices.data();
    rv::Vec3* outPivot = ch.normals.data();
    rv::Vec2* outUv = ch.uv.data();
    rv::Vec4* outTangent = ch.tangents.data();
    std::uint32_t* outIndex = ch.indices.data();
    std::size_t v0 = 0;
    last = nullptr;
    std::vector<std::uint32_t> meshIndices;  // the current mesh's sub-meshes, one after another
    bool hasTangents = false, hasUv = false;
    for (const Found& f : found) {
        const rv::Mesh* mesh = f.renderer ? f.filter->mesh.get() : nullptr;
        if (!mesh) continue;
        const std::size_t n = mesh->vertexCount();
        if (mesh != last) {
            last = mesh;
            meshIndices = mesh->triangles();
            hasTangents = mesh->tangents().size() == n;
            hasUv = mesh->uv().size() == n;
        }

        const auto base = static_cast<std::uint32_t>(v0);
        for (std::uint32_t i : meshIndices) *outIndex++ = base + i;

        // Translation (0, 0, 0), the world rotation and the local scale.
        glm::mat3 turnAndScale = glm::mat3_cast(f.rotation);
        const rv::Vec3& scale = f.filter->node().localScale();
        turnAndScale[0] *= scale.x;
        turnAndScale[1] *= scale.y;
        turnAndScale[2] *= scale.z;
        // Billboard meshes are expected to carry tangents and texture coordinates; defaults
        // stand in where one lacks them so the channels stay aligned.
        const rv::Vec3* src = mesh->vertices().data();
        for (std::size_t v = 0; v < n; ++v) outPos[v] = turnAndScale * src[v];
        if (hasTangents) std::copy_n(mesh->tangents().data(), n, outTangent);
        else std::fill_n(outTangent, n, rv::Vec4(1, 0, 0, 1));
        if (hasUv) std::copy_n(mesh->uv().data(), n, outUv);
        else std::fill_n(outUv, n, rv::Vec2(0.0f));
        std::fill_n(outPivot, n, f.position);  // the pivot, as TransferWolrdPositionToNormals writes it
        outPos += n;
        outPivot += n;
        outUv += n;
        outTangent += n;
        v0 += n;
    }

    merged->assign(std::move(ch), box);  // a billboard with stale indices is reported there
    merged_ = merged;
    own.mesh = std::move(merged);  // a previous, different mesh is released with its handle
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
