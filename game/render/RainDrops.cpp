/*
 * Builds a fixed mesh of thin streaks once, then makes it rain by moving the whole node. The upper
 * layer repeats the lower one exactly, one height above it, so jumping back by one height after
 * falling that far shows the same picture. The streak count, radius and height shape the mesh in
 * start; height also sets the wrap in lateUpdate, so it must not change afterwards, while speed
 * may.
 */
#include "game/render/RainDrops.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ProceduralTexture.h"

#include <cmath>

namespace rv::game {

void RainDrops::start() {
    std::vector<Vec3> v;
    std::vector<std::uint32_t> idx;
    const float len = 0.55f, w = 0.012f;
    const Vec3 slant(0.06f, 0, 0.03f);  // a little wind
    auto quad = [&](const Vec3& top, const Vec3& across) {
        const auto b = static_cast<std::uint32_t>(v.size());
        const Vec3 bottom = top + Vec3(0, -len, 0) + slant;
        v.insert(v.end(), {top - across, top + across, bottom + across, bottom - across});
        // Both windings: a streak is seen from either side.
        idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3, b, b + 2, b + 1, b, b + 3, b + 2});
    };
    // The hash takes only k, not the layer, which is what makes the two layers identical. The
    // square root moves drops outwards: at radius 14 a hash of 0.25 lands at 8.25, halfway between
    // 2.5 and 14.
    for (int layer = 0; layer < 2; ++layer)
        for (int k = 0; k < drops; ++k) {
            // Placed by a fixed hash: the same rain every run.
            const float a = procedural::hash(k, 1, 77) * 6.2831853f,
                        r = 2.5f + std::sqrt(procedural::hash(k, 2, 77)) * (radius - 2.5f);  // none right at the lens
            const float y = procedural::hash(k, 3, 77) * height + static_cast<float>(layer) * height;
            const Vec3 top(std::cos(a) * r, y, std::sin(a) * r);
            // Two quads crossed at right angles, so a streak does not vanish when seen edge-on.
            quad(top, Vec3(w, 0, 0));
            quad(top, Vec3(0, 0, w));
        }
    auto mesh = std::make_shared<Mesh>("RainDrops");
    mesh->setVertices(std::move(v));
    mesh->setTriangles(std::move(idx));
    mesh->recalculateNormals();
    node().addComponent<MeshFilter>()->mesh = std::move(mesh);
    auto* r = node().addComponent<MeshRenderer>();
    r->setColor({0.72f, 0.76f, 0.82f, 1});
    r->material->enableKeyword("UNLIT");
    r->material->castShadows = false;
    // Puts the rain at the target straight away instead of at the next update.
    lateUpdate();
}

void RainDrops::lateUpdate() {
    SceneNode* t = target.get();
    if (!t) return;
    fallen_ = std::fmod(fallen_ + static_cast<double>(speed * engine().time.deltaTime), static_cast<double>(height));
    // The two layers span [-height, height] about the target, falling and wrapping by one layer.
    const Vec3 at = t->position();
    // With height 9, the streak tops reach from 4.5 below to 13.5 above the target at the start of
    // a fall, and from 13.5 below to 4.5 above at its end, so the 4.5 on either side stays filled
    // throughout.
    node().setPosition(Vec3(at.x, at.y - height * 0.5f - static_cast<float>(fallen_), at.z));
}

RV_REFLECT(RainDrops) {
    c.field("target", &RainDrops::target);
    c.field("drops", &RainDrops::drops);
    c.field("speed", &RainDrops::speed);
    c.field("radius", &RainDrops::radius);
    c.field("height", &RainDrops::height);
}

}  // namespace rv::game
