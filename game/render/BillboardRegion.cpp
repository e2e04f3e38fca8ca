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

using Pose = BillboardRegion::Pose;

// The billboards (nodes with a mesh filter) among the active nodes under `node`, itself
// included, in the order a search of the children lists them. Class ids are compared instead
// of casting; the world values come from the nodes' cached transforms.
void collect(rv::SceneNode& node, const rv::MeshFilter* own, std::vector<Pose>& out) {
    struct Walk {
        const rv::MeshFilter* own;
        std::vector<Pose>& out;
        void visit(rv::SceneNode& n) {
            rv::MeshFilter* filter = nullptr;
            rv::MeshRenderer* renderer = nullptr;
            for (auto& c : n.components()) {
                const rv::Component& component = *c;
                if (!filter && typeid(component) == typeid(rv::MeshFilter)) filter = static_cast<rv::MeshFilter*>(c.get());
                else if (!renderer && c->liveKind() == rv::MeshRenderer::kLiveKind)
                    renderer = static_cast<rv::MeshRenderer*>(c.get());
            }
            if (filter && filter != own) {
                // Translation (0, 0, 0), the world rotation and the local scale.
                glm::mat3 turnAndScale = glm::mat3_cast(n.rotation());
                const rv::Vec3& scale = n.localScale();
                turnAndScale[0] *= scale.x;
                turnAndScale[1] *= scale.y;
                turnAndScale[2] *= scale.z;
                out.push_back({filter, renderer, nullptr, turnAndScale, n.position(), n.localPosition()});
            }
            for (auto& ch : n.children())
                if (ch->activeSelf()) visit(*ch);
        }
    } walk{own, out};
    if (node.activeInHierarchy()) walk.visit(node);
}

} // namespace

void BillboardRegion::refreshPoses(const rv::MeshFilter& own) {
    const std::uint64_t subtree = node().subtreeVersion(), world = node().transformVersion();
    const bool active = node().activeInHierarchy();
    if (posesTaken_ && subtree == posesSubtree_ && world == posesWorld_ && active == posesActive_ && posesOwn_ == &own)
        return;
    poses_.clear();
    collect(node(), &own, poses_);
    posesTaken_ = true;
    posesSubtree_ = subtree;
    posesWorld_ = world;
    posesOwn_ = &own;
    posesActive_ = active;
}

void BillboardRegion::Regenerate() {
    rv::MeshFilter& own = ownFilter();
    // Drawing off first, as its own pass: the notifications may run scripts, which may change
    // what is under the region, and switching a renderer off is itself a change there, so the
    // poses are taken again after a pass that switched any off. Once all are off and nothing
    // changed, a merge again neither walks the region nor looks at the renderers.
    for (int pass = 0; pass < 3; ++pass) {
        refreshPoses(own);
        const std::uint64_t before = node().subtreeVersion();
        if (before == allOffAt_) break;
        for (const Pose& p : poses_)
            if (p.renderer) p.renderer->setEnabled(false);
        if (node().subtreeVersion() == before) {
            allOffAt_ = before;
            break;
        }
    }
    refreshPoses(own);  // nothing runs from here to the end

    // The last merged mesh is refilled when only the region's filter (and merged_) hold it: its
    // memory is already there. Anyone else holding it keeps what it had.
    std::shared_ptr<rv::Mesh> merged = merged_.lock();
    rv::Mesh::Channels ch;
    if (merged && own.mesh == merged && merged.use_count() == 2) ch = merged->takeChannels();
    else merged = std::make_shared<rv::Mesh>("Billboards " + node().name);

    // One pass over the billboards: the box, the sizes and the copy together, so the reads of
    // the filters (scattered in memory, one per billboard) overlap with the writing instead of
    // taking a pass of their own. The channels start at the last merge's sizes and grow when
    // the billboards now need more.
    rv::Vec3 lo(-0.5f), hi(0.5f);  // the unit box at the origin, grown by each billboard's mesh
    std::size_t v0 = 0, i0 = 0;
    auto room = [&ch](std::size_t vertices, std::size_t indices) {
        if (vertices > ch.vertices.size()) {
            const std::size_t n = std::max(vertices, ch.vertices.size() * 2);
            ch.vertices.resize(n);
            ch.normals.resize(n);
            ch.uv.resize(n);
            ch.tangents.resize(n);
        }
        if (indices > ch.indices.size()) ch.indices.resize(std::max(indices, ch.indices.size() * 2));
    };
    {
        const std::size_t n = ch.vertices.size();  // the channels of one mesh have one length
        ch.normals.resize(n);
        ch.uv.resize(n);
        ch.tangents.resize(n);
    }
    const rv::Mesh* last = nullptr;
    rv::Vec3 half(0.0f);
    std::vector<std::uint32_t> meshIndices;  // the current mesh's sub-meshes, one after another
    const rv::Vec3* src = nullptr;
    const rv::Vec4* srcTangents = nullptr;
    const rv::Vec2* srcUv = nullptr;
    std::size_t n = 0;
    // Asking for a filter well ahead lets the reads overlap instead of waiting for each in turn.
    constexpr std::size_t kAhead = 16;
    for (std::size_t k = 0; k < poses_.size(); ++k) {
        if (k + kAhead < poses_.size()) __builtin_prefetch(&poses_[k + kAhead].filter->mesh);
        Pose& p = poses_[k];
        const rv::Mesh* mesh = p.mesh = p.filter->mesh.get();
        if (!mesh) continue;
        if (mesh != last) {  // billboards mostly share one mesh
            last = mesh;
            half = mesh->bounds().extents;
            n = mesh->vertexCount();
            meshIndices = mesh->triangles();
            src = mesh->vertices().data();
            // Billboard meshes are expected to carry tangents and texture coordinates; defaults
            // stand in where one lacks them so the channels stay aligned.
            srcTangents = mesh->tangents().size() == n ? mesh->tangents().data() : nullptr;
            srcUv = mesh->uv().size() == n ? mesh->uv().data() : nullptr;
        }
        lo = glm::min(lo, p.local - half);
        hi = glm::max(hi, p.local + half);
        if (!p.renderer) continue;
        room(v0 + n, i0 + meshIndices.size());
        const auto base = static_cast<std::uint32_t>(v0);
        std::uint32_t* outIndex = ch.indices.data() + i0;
        for (std::uint32_t i : meshIndices) *outIndex++ = base + i;
        rv::Vec3* outPos = ch.vertices.data() + v0;
        for (std::size_t v = 0; v < n; ++v) outPos[v] = p.turnAndScale * src[v];
        if (srcTangents) std::copy_n(srcTangents, n, ch.tangents.data() + v0);
        else std::fill_n(ch.tangents.data() + v0, n, rv::Vec4(1, 0, 0, 1));
        if (srcUv) std::copy_n(srcUv, n, ch.uv.data() + v0);
        else std::fill_n(ch.uv.data() + v0, n, rv::Vec2(0.0f));
        std::fill_n(ch.normals.data() + v0, n, p.pivot);  // the pivot, as TransferWolrdPositionToNormals writes it
        v0 += n;
        i0 += meshIndices.size();
    }
    ch.vertices.resize(v0);
    ch.normals.resize(v0);
    ch.uv.resize(v0);
    ch.tangents.resize(v0);
    ch.indices.resize(i0);
    rv::Bounds box;
    box.setMinMax(lo, hi);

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
