#include "game/world/TurnAdvisor.h"

#include "game/world/RoadGraph.h"

#include <algorithm>
#include <cmath>

namespace rv::game {
namespace {

// Metres before and after a junction between which the way's directions are compared: outside
// the junction's own curve, inside the next stretch of road.
constexpr float kNear = 8, kFar = 24;
// A goal this far past the way's last turn is arrived at by that turn ("arrive on the left").
constexpr float kArriveByTurn = 45;
// The goal this far to a side of the way's end lies on that side.
constexpr float kSideMetres = 2.5f;

float flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct Way {
    const std::vector<Vec3>& points;
    std::vector<float> s;  // metres along the way to each point
    explicit Way(const std::vector<Vec3>& p) : points(p), s(p.size(), 0.0f) {
        for (std::size_t i = 1; i < p.size(); ++i) s[i] = s[i - 1] + flat(p[i - 1], p[i]);
    }
    float length() const { return s.empty() ? 0.0f : s.back(); }
    Vec3 at(float m) const {
        m = std::clamp(m, 0.0f, length());
        auto it = std::lower_bound(s.begin(), s.end(), m);
        std::size_t i = static_cast<std::size_t>(it - s.begin());
        if (i == 0) return points.front();
        float seg = s[i] - s[i - 1];
        float u = seg > 1e-4f ? (m - s[i - 1]) / seg : 1.0f;
        return points[i - 1] + (points[i] - points[i - 1]) * u;
    }
};

// A place on a ring of one-way roads (a roundabout), not a one-way bay or lay-by.
bool onRing(const RoadGraph& g, const RoadNode& n) {
    int ring = 0;
    for (int ei : n.edges) {
        const RoadEdge& e = g.edges()[static_cast<std::size_t>(ei)];
        if (e.oneWay && e.style != "bay" && e.id.rfind("layby", 0) != 0) ++ring;
    }
    return ring >= 2;
}

struct Crossing {
    int node;
    float s;
};

// Where the way passes each place a driver could go another way (a junction, a road's turn-off),
// in order along it; a place passed twice (on past a dock's mouth and back) counts twice.
std::vector<Crossing> crossings(const RoadGraph& g, const Way& way) {
    std::vector<Crossing> out;
    const auto& pts = way.points;
    for (std::size_t ni = 0; ni < g.nodes().size(); ++ni) {
        const RoadNode& n = g.nodes()[ni];
        if (n.edges.size() < 3) continue;
        float reach = std::max(n.radius, 4.0f) + g.laneWidth();
        std::size_t best = 0;
        float bestD = 1e9f;
        bool inside = false;
        for (std::size_t i = 0; i <= pts.size(); ++i) {
            float d = i < pts.size() ? flat(pts[i], n.position) : 1e9f;
            if (d < reach) {
                if (!inside || d < bestD) best = i, bestD = d;
                inside = true;
            } else if (inside) {
                inside = false;
                // Closest at the way's very start: the player is in it or past it already.
                if (best > 1) out.push_back({static_cast<int>(ni), way.s[best]});
                bestD = 1e9f;
            }
        }
    }
    std::sort(out.begin(), out.end(), [](const Crossing& a, const Crossing& b) { return a.s < b.s; });
    return out;
}

Vec3 directionIn(const Way& way, float s, Vec3 heading) {
    if (s < kNear + 2) return heading;
    return way.at(s - kNear) - way.at(std::max(s - kFar, 0.0f));
}
Vec3 directionOut(const Way& way, float s) { return way.at(s + kFar) - way.at(s + kNear); }

std::string sideOf(float degrees) { return degrees < 0 ? "left" : "right"; }

}  // namespace

float TurnAdvisor::turnDegrees(Vec3 from, Vec3 to) {
    if (std::hypot(from.x, from.z) < 1e-4f || std::hypot(to.x, to.z) < 1e-4f) return 0;
    float deg = glm::degrees(std::atan2(to.x, to.z) - std::atan2(from.x, from.z));
    while (deg > 180) deg -= 360;
    while (deg <= -180) deg += 360;
    return deg;  // +x lies to the right of +z (as the vehicles' own left and right are)
}

std::string TurnAdvisor::classify(float degrees) {
    float a = std::fabs(degrees);
    if (a < kTurnOffDegrees) return "straight";
    if (a < 45) return "keep " + sideOf(degrees);
    if (a < 150) return sideOf(degrees);
    return "u-turn";
}

std::vector<Manoeuvre> TurnAdvisor::along(const RoadGraph* roads, const std::vector<Vec3>& points, Vec3 heading,
                                          int reverseFrom) {
    std::vector<Manoeuvre> out;
    if (points.size() < 2) return out;
    // A dock backed into: the manoeuvres up to the place the backing starts, then the dock.
    std::vector<Vec3> ahead = points;
    if (reverseFrom > 0 && static_cast<std::size_t>(reverseFrom) < points.size())
        ahead.resize(static_cast<std::size_t>(reverseFrom));
    Way way(ahead);
    std::vector<int> dockMouth;
    if (roads) {
        std::vector<Crossing> cs = crossings(*roads, way);
        for (std::size_t i = 0; i < cs.size(); ++i) {
            const RoadNode& n = roads->nodes()[static_cast<std::size_t>(cs[i].node)];
            if (reverseFrom > 0 && way.length() - cs[i].s < kArriveByTurn) {
                // The dock's mouth, passed just before backing: part of backing in, no turn of its own.
                dockMouth.push_back(cs[i].node);
                continue;
            }
            if (onRing(*roads, n)) {
                // Round the ring to where the way leaves it: one manoeuvre, at the entry.
                std::size_t j = i;
                while (j + 1 < cs.size() && onRing(*roads, roads->nodes()[static_cast<std::size_t>(cs[j + 1].node)]))
                    ++j;
                Manoeuvre m{"roundabout", "",         static_cast<int>(std::max<std::size_t>(j - i, 1)),
                            cs[i].s,      n.position, {}};
                for (std::size_t k = i; k <= j; ++k) m.nodes.push_back(cs[k].node);
                out.push_back(std::move(m));
                i = j;
                continue;
            }
            float deg = turnDegrees(directionIn(way, cs[i].s, heading), directionOut(way, cs[i].s));
            std::string turn = classify(deg);
            // Past a turn-off (a lay-by, a bay) driving straight on is no manoeuvre.
            if (turn == "straight" && !n.junction()) continue;
            out.push_back({turn, "", 0, cs[i].s, n.position, {cs[i].node}});
        }
    }
    // The end: backing into the dock, or the arrival, on the side the goal lies.
    Manoeuvre end;
    end.turn = reverseFrom > 0 ? "reverse" : "arrive";
    end.metres = way.length();
    end.at = reverseFrom > 0 ? points.back() : ahead.back();
    if (reverseFrom > 0) {
        end.nodes = dockMouth;
        if (way.length() < kArriveByTurn) {
            // At the dock, pulling up past it or backing: the metres left to the dock itself, and no
            // side (which flips as the truck passes the mouth).
            end.metres = flat(points.front(), points.back());
            out.push_back(std::move(end));
            return out;
        }
    }
    if (reverseFrom <= 0 && !out.empty() && way.length() - out.back().metres < kArriveByTurn &&
        out.back().turn != "straight" && out.back().turn != "roundabout" && out.back().turn != "u-turn") {
        // The last turn leads into the bay: "arrive on the left" there, not a turn and then an arrival.
        std::string t = out.back().turn;
        end.side = t.substr(t.rfind(' ') == std::string::npos ? 0 : t.rfind(' ') + 1);
        end.metres = out.back().metres;
        end.nodes = out.back().nodes;
        out.pop_back();
    }
    if (end.side.empty()) {
        Vec3 dir = way.at(way.length()) - way.at(way.length() - kFar);
        Vec3 goal = end.at;
        Vec3 from = way.at(way.length() - kFar);
        float len = std::hypot(dir.x, dir.z);
        if (len > 1e-3f) {
            // Sideways offset of the goal from the last stretch (positive: to the right).
            Vec3 right(dir.z / len, 0, -dir.x / len);
            float off = (goal.x - from.x) * right.x + (goal.z - from.z) * right.z;
            if (std::fabs(off) > kSideMetres) end.side = off > 0 ? "right" : "left";
        }
    }
    out.push_back(std::move(end));
    return out;
}

std::string TurnAdvisor::glyph(const Manoeuvre& m) {
    const std::string& t = m.turn;
    if (t == "left") return "\u21B0";
    if (t == "right") return "\u21B1";
    if (t == "keep left") return "\u2196";
    if (t == "keep right") return "\u2197";
    if (t == "u-turn") return "\u21B6";
    if (t == "roundabout") return "\u21BA";
    if (t == "reverse") return "\u21E3";
    if (t == "arrive") return "\u2691";
    return "\u2191";
}

std::string TurnAdvisor::caption(const Manoeuvre& m) {
    const std::string& t = m.turn;
    if (t == "left") return "TURN LEFT";
    if (t == "right") return "TURN RIGHT";
    if (t == "keep left") return "KEEP LEFT";
    if (t == "keep right") return "KEEP RIGHT";
    if (t == "u-turn") return "TURN ROUND";
    if (t == "roundabout") {
        static const char* const kOrdinal[] = {"1ST", "2ND", "3RD", "4TH", "5TH", "6TH"};
        int e = std::clamp(m.exit, 1, 6);
        return std::string("ROUNDABOUT: ") + kOrdinal[e - 1] + " EXIT";
    }
    if (t == "reverse")
        return m.side.empty() ? "BACK INTO THE DOCK"
                              : "BACK INTO THE DOCK ON THE " + std::string(m.side == "left" ? "LEFT" : "RIGHT");
    if (t == "arrive")
        return m.side.empty() ? "ARRIVE AHEAD" : "ARRIVE ON THE " + std::string(m.side == "left" ? "LEFT" : "RIGHT");
    return "STRAIGHT ON";
}

}  // namespace rv::game
