#include "game/world/WalkPath.h"

#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace rv::game {
namespace {

constexpr float kCell = 0.5f;     // metres between grid points
constexpr int kMaxSide = 320;     // grid points along a side at most (160 m)
constexpr float kAbove = 4.0f;    // ground rays start this far above the higher of the two places
constexpr float kRayLength = 40.0f;

/// The ground over a grid round the two places, found lazily: each point's height (the first
/// solid a ray from above meets) and whether the walker stands there without touching a solid.
class Grid {
public:
    Grid(PhysicsWorld& world, const Walker& w, float body, Vec3 from, Vec3 to, float range)
        : world_(world), w_(w), body_(body) {
        Vec3 lo = glm::min(from, to) - Vec3(range), hi = glm::max(from, to) + Vec3(range);
        // The start is a grid point, so the first step leaves from where the walker stands.
        i0_ = std::min(static_cast<int>(std::ceil((from.x - lo.x) / kCell)), kMaxSide / 2);
        j0_ = std::min(static_cast<int>(std::ceil((from.z - lo.z) / kCell)), kMaxSide / 2);
        origin_ = Vec3(from.x - static_cast<float>(i0_) * kCell, 0, from.z - static_cast<float>(j0_) * kCell);
        nx_ = std::min(static_cast<int>((hi.x - origin_.x) / kCell) + 1, kMaxSide);
        nz_ = std::min(static_cast<int>((hi.z - origin_.z) / kCell) + 1, kMaxSide);
        top_ = std::max(from.y, to.y) + kAbove;
        fromY_ = from.y;
        cells_.resize(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(nz_));
        halves_.assign(static_cast<std::size_t>(2 * nx_) * static_cast<std::size_t>(2 * nz_), std::numeric_limits<float>::quiet_NaN());
    }

    int nx() const { return nx_; }
    int nz() const { return nz_; }
    int start() const { return index(i0_, j0_); }
    int index(int i, int j) const { return j * nx_ + i; }
    int col(int k) const { return k % nx_; }
    int row(int k) const { return k / nx_; }
    bool inside(int i, int j) const { return i >= 0 && j >= 0 && i < nx_ && j < nz_; }
    Vec3 centre(int k) { return Vec3(origin_.x + static_cast<float>(col(k)) * kCell, ground(k), origin_.z + static_cast<float>(row(k)) * kCell); }
    /// The grid point nearest to a place, -1 outside the grid.
    int at(const Vec3& p) const {
        int i = static_cast<int>(std::lround((p.x - origin_.x) / kCell)), j = static_cast<int>(std::lround((p.z - origin_.z) / kCell));
        return inside(i, j) ? index(i, j) : -1;
    }

    float ground(int k) { return look(k).ground; }
    /// Whether the walker stands at the point without touching a solid (the start always).
    bool free(int k) { return k == start() || look(k).free; }
    /// Whether the walker gets from one point to the next one beside it. The ground is looked
    /// at half-way too, which tells a slope (rising in both halves: it walks up one of up to
    /// about 38 degrees) from a step (all of the rise in one half: no higher than it takes).
    bool step(int a, int b) {
        if (!free(a) || !free(b)) return false;
        auto fits = [&](float from, float to, float halves) {
            return to - from <= halves * w_.stepUp && from - to <= halves * w_.stepDown;
        };
        float ga = ground(a), gb = ground(b);
        if (!fits(ga, gb, 2)) return false;  // more than both halves together take
        float gm = halfway(a, b);
        return fits(ga, gm, 1) && fits(gm, gb, 1);
    }
    /// Whether the straight way from point a to point b is clear: every grid point it crosses
    /// free, with no step too high between them.
    bool clear(int a, int b) {
        Vec3 pa = flatCentre(a), pb = flatCentre(b);
        float length = std::hypot(pb.x - pa.x, pb.z - pa.z);
        int samples = std::max(1, static_cast<int>(std::ceil(length / (kCell * 0.25f))));
        int last = a;
        for (int s = 1; s <= samples; ++s) {
            float t = static_cast<float>(s) / static_cast<float>(samples);
            int k = at(pa + (pb - pa) * t);
            if (k < 0) return false;
            if (k == last) continue;
            // A diagonal crossing touches both points beside it.
            if (col(k) != col(last) && row(k) != row(last)) {
                int side1 = index(col(k), row(last)), side2 = index(col(last), row(k));
                if (!step(last, side1) || !step(side1, k) || !step(last, side2) || !step(side2, k)) return false;
            } else if (!step(last, k)) {
                return false;
            }
            last = k;
        }
        return true;
    }

private:
    struct Cell {
        bool known = false;
        bool free = false;
        float ground = 0;
    };

    /// The ground half-way between two points beside each other.
    float halfway(int a, int b) {
        int fi = col(a) + col(b), fj = row(a) + row(b);  // on the grid of half steps
        std::size_t k = static_cast<std::size_t>(fj) * static_cast<std::size_t>(2 * nx_) + static_cast<std::size_t>(fi);
        float& g = halves_[k];
        if (std::isnan(g)) {
            Vec3 p(origin_.x + static_cast<float>(fi) * kCell / 2, 0, origin_.z + static_cast<float>(fj) * kCell / 2);
            auto hit = world_.raycast(Vec3(p.x, top_, p.z), Vec3(0, -1, 0), kRayLength, w_.layers, w_.self);
            g = hit ? hit->point.y : -std::numeric_limits<float>::infinity();
        }
        return g;
    }

    Vec3 flatCentre(int k) const { return Vec3(origin_.x + static_cast<float>(col(k)) * kCell, 0, origin_.z + static_cast<float>(row(k)) * kCell); }

    const Cell& look(int k) {
        Cell& c = cells_[static_cast<std::size_t>(k)];
        if (c.known) return c;
        c.known = true;
        Vec3 p = flatCentre(k);
        auto hit = world_.raycast(Vec3(p.x, top_, p.z), Vec3(0, -1, 0), kRayLength, w_.layers, w_.self);
        if (!hit) {
            c.ground = k == start() ? fromY_ : -std::numeric_limits<float>::infinity();
            return c;
        }
        c.ground = hit->point.y;
        // The body above the highest step it could be standing on, widened by its clearance.
        float lift = w_.stepUp + 0.02f;
        float length = std::max(w_.height - lift, 2 * body_);
        c.free = !world_.overlapsCapsule(Vec3(p.x, c.ground + lift, p.z), body_, length, w_.layers, w_.self);
        return c;
    }

    PhysicsWorld& world_;
    const Walker& w_;
    float body_;
    Vec3 origin_{0.0f};
    int i0_ = 0, j0_ = 0, nx_ = 0, nz_ = 0;
    float top_ = 0, fromY_ = 0;
    std::vector<Cell> cells_;
    std::vector<float> halves_;  // ground heights on the grid of half steps, NaN until looked at
};

/// A* over the grid from the start to the first point within `reach` of `to` from which `to`
/// is in clear sight (or just within reach when `to` itself is no place to stand); the points of
/// the way, pulled straight, ending at `to`. Empty when there is none.
std::vector<Vec3> search(Grid& g, Vec3 from, Vec3 to, float reach) {
    const int goal = g.at(to);
    if (goal < 0) return {};
    const bool goalOpen = g.free(goal);
    const int start = g.start();
    if (goalOpen && g.clear(start, goal)) return {from, to};  // nothing in the way
    const auto n = static_cast<std::size_t>(g.nx() * g.nz());
    std::vector<float> cost(n, std::numeric_limits<float>::infinity());
    std::vector<int> parent(n, -1);
    std::vector<bool> closed(n, false);
    const float gi = static_cast<float>(g.col(goal)), gj = static_cast<float>(g.row(goal));
    auto h = [&](int k) { return std::hypot(static_cast<float>(g.col(k)) - gi, static_cast<float>(g.row(k)) - gj) * kCell; };
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    cost[static_cast<std::size_t>(start)] = 0;
    open.push({h(start), start});
    int end = -1;
    while (!open.empty()) {
        int k = open.top().second;
        open.pop();
        if (closed[static_cast<std::size_t>(k)]) continue;
        closed[static_cast<std::size_t>(k)] = true;
        Vec3 c = g.centre(k);
        if (std::hypot(c.x - to.x, c.z - to.z) <= reach && (!goalOpen || k == goal || g.clear(k, goal))) {
            end = k;
            break;
        }
        int i = g.col(k), j = g.row(k);
        for (int di = -1; di <= 1; ++di) {
            for (int dj = -1; dj <= 1; ++dj) {
                if ((di == 0 && dj == 0) || !g.inside(i + di, j + dj)) continue;
                int m = g.index(i + di, j + dj);
                if (closed[static_cast<std::size_t>(m)] || !g.step(k, m)) continue;
                // No corner cutting: a diagonal step needs both points beside it.
                if (di != 0 && dj != 0 && (!g.step(k, g.index(i + di, j)) || !g.step(k, g.index(i, j + dj)))) continue;
                float d = cost[static_cast<std::size_t>(k)] + (di != 0 && dj != 0 ? 1.41421356f : 1.0f) * kCell;
                if (d >= cost[static_cast<std::size_t>(m)]) continue;
                cost[static_cast<std::size_t>(m)] = d;
                parent[static_cast<std::size_t>(m)] = k;
                open.push({d + h(m), m});
            }
        }
    }
    if (end < 0) return {};
    std::vector<int> cells;
    for (int k = end; k >= 0; k = parent[static_cast<std::size_t>(k)]) cells.push_back(k);
    std::reverse(cells.begin(), cells.end());
    if (goalOpen && cells.back() != goal) cells.push_back(goal);
    // Pull it straight: from each corner on to the furthest point still in clear sight.
    std::vector<Vec3> out{from};
    for (std::size_t a = 0; a + 1 < cells.size();) {
        std::size_t b = cells.size() - 1;
        while (b > a + 1 && !g.clear(cells[a], cells[b])) --b;
        out.push_back(cells[b] == goal ? to : g.centre(cells[b]));
        a = b;
    }
    if (cells.back() != goal) out.push_back(to);
    return out;
}

} // namespace

WalkWay findWalk(PhysicsWorld& world, Vec3 from, Vec3 to, const Walker& walker, float reach, float range) {
    WalkWay way;
    // Keep a clearance where there is room for it; else squeeze past with the body's own width.
    for (float extra : {walker.clearance, std::min(walker.clearance, 0.05f)}) {
        Grid grid(world, walker, walker.radius + extra, from, to, range);
        way.points = search(grid, from, to, reach);
        if (!way.points.empty()) {
            way.found = true;
            return way;
        }
    }
    way.points = {from, to};
    return way;
}

} // namespace rv::game
