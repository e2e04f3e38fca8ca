#pragma once
#include "engine/core/Engine.h"
#include "engine/core/SceneNode.h"
#include "game/vehicle/VehicleController.h"
#include "game/world/VehicleGrid.h"

#include <algorithm>
#include <cmath>

namespace rv::game {

inline float halfLength(const VehicleController& v) { return v.tuning.chassisSize.z / 2; }

inline std::vector<VehicleController*> liveVehicles() {
    std::vector<VehicleController*> out;
    engine().liveComponents(out);
    return out;
}

inline float pointSegment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float l2 = glm::dot(ab, ab);
    float t = l2 > 0 ? std::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

/// Horizontal distance between two segments (0 when they cross).
inline float segmentDistance(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    auto cross = [](Vec2 u, Vec2 w) { return u.x * w.y - u.y * w.x; };
    float d1 = cross(b - a, c - a), d2 = cross(b - a, d - a), d3 = cross(d - c, a - c), d4 = cross(d - c, b - c);
    if (((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0))) return 0;
    return std::min(std::min(pointSegment(a, c, d), pointSegment(b, c, d)), std::min(pointSegment(c, a, b), pointSegment(d, a, b)));
}

template <class Ignore>
Sighting lookAhead(const SceneNode& self, const VehicleController* own, Vec3 heading, float reach, Ignore ignore) {
    Sighting best;
    Vec3 at = self.position();
    Vec3 f = glm::length(Vec2(heading.x, heading.z)) > 1e-4f ? heading : self.forward();
    Vec2 fw = glm::normalize(Vec2(f.x, f.z));
    Vec2 right(fw.y, -fw.x);
    float ownHalf = own ? halfLength(*own) : 1.0f;
    // Only vehicles in the cone can count: as far ahead as reach and both halves, as far aside
    // as the wider berth at that distance.
    for (VehicleController* v : VehicleGrid::current().near(at, (reach + ownHalf) * 1.08f + kPlayerBerth, 1.08f)) {
        if (v == own || !v->node().activeInHierarchy() || ignore(*v)) continue;
        Vec3 p = v->node().position();
        if (std::fabs(p.y - at.y) > 4) continue;  // another level of the road (a bridge, a hairpin)
        Vec2 d(p.x - at.x, p.z - at.z);
        float along = glm::dot(d, fw), side = glm::dot(d, right);
        float otherHalf = halfLength(*v);
        if (along <= 0 || along > reach + ownHalf + otherHalf) continue;
        // Only what goes the same way: in a bend the other lane's cars come straight at the cone,
        // and what comes the other way or across is judged by where it stands on the way.
        Vec3 of = v->node().forward();
        if (of.x * fw.x + of.z * fw.y < 0.5f * std::max(std::hypot(of.x, of.z), 1e-4f)) continue;
        // The player's vehicle is given a wider berth than another car.
        if (std::fabs(side) > (v->aiDriven ? kCarBerth : kPlayerBerth) + along * 0.08f) continue;
        float gap = std::max(along - ownHalf - otherHalf, 0.0f);
        if (best.gap < 0 || gap < best.gap) best = {gap, v, v->aiDriven && v->currentSpeed > 3};
    }
    return best;
}

template <class Ignore>
Sighting onTheWay(const SceneNode& self, const VehicleController* own, const std::vector<std::pair<Vec3, float>>& ahead,
                  Ignore ignore, float playerBerth) {
    Sighting best;
    if (ahead.empty()) return best;
    Vec3 at = self.position();
    float ownHalf = own ? halfLength(*own) : 1.0f;
    float far = ahead.back().second + 10;
    for (VehicleController* v : VehicleGrid::current().near(at, far)) {
        if (v == own || !v->node().activeInHierarchy() || ignore(*v)) continue;
        Vec3 p = v->node().position();
        if (std::fabs(p.y - at.y) > 4 || std::hypot(p.x - at.x, p.z - at.z) > far) continue;
        float otherHalf = halfLength(*v);
        // The other vehicle as the line from its tail to its nose (a long truck is long).
        Vec3 of = v->node().forward();
        Vec2 ofw = glm::length(Vec2(of.x, of.z)) > 1e-4f ? glm::normalize(Vec2(of.x, of.z)) : Vec2(0, 1);
        Vec2 tail = Vec2(p.x, p.z) - ofw * otherHalf, nose = Vec2(p.x, p.z) + ofw * otherHalf;
        for (std::size_t k = 0; k < ahead.size(); ++k) {
            // Distance between the stretch of the way that ends at this point and that line.
            const auto& [q, along] = ahead[k];
            Vec2 b(q.x, q.z), a = k > 0 ? Vec2(ahead[k - 1].first.x, ahead[k - 1].first.z) : Vec2(at.x, at.z);
            if (segmentDistance(a, b, tail, nose) > (v->aiDriven ? kCarBerth : playerBerth)) continue;
            float gap = std::max(along - ownHalf - otherHalf, 0.0f);
            if (best.gap < 0 || gap < best.gap) best = {gap, v, v->aiDriven && v->currentSpeed > 3};
            break;
        }
    }
    return best;
}

} // namespace rv::game
