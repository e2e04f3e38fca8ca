/*
 * Turns a JSON description of roads into nodes and sampled centre lines, then answers questions
 * about lanes, places and routes on them. Loading reads the text, parses it and builds the graph
 * in a fixed order: nodes, their snapping onto roads, edges cut at those nodes, then corners and
 * tight bends. Edge positions are metres from the edge's `from` node, while lane positions are
 * metres in the driving direction, so backward lanes convert between the two. Zones share one
 * numbering, nodes first and bends after them. Route finding builds on the nearest-point, exit and
 * lane queries.
 */
#include "game/world/RoadGraph.h"

#include "engine/core/AssetPath.h"
#include "engine/core/JsonText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <queue>
#include <sstream>

namespace rv::game {
namespace {

using json = nlohmann::json;

constexpr float kSampleStep = 2.0f;  // metres between centre-line samples
constexpr double kMaxCoordinate = 1e6;  // metres
constexpr double kMaxMeasure = 1e4;     // a road's width in metres, its speed in km/h

/// A positive number below kMaxMeasure under key, else fallback when absent; NaN when it is
/// there but not such a number.
float measure(const json& e, const char* key, float fallback) {
    auto it = e.find(key);
    if (it == e.end()) return fallback;
    // NaN fails every comparison, so the callers' !(x > 0) tests turn a bad value into an error
    // without a separate flag.
    if (!it->is_number()) return std::numeric_limits<float>::quiet_NaN();
    const double v = it->get<double>();
    return v > 0 && v < kMaxMeasure ? static_cast<float>(v) : std::numeric_limits<float>::quiet_NaN();
}

float flatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

/// Right of a horizontal travel direction (y up, facing +z has +x on its right).
Vec3 rightOf(const Vec3& dir) {
    Vec3 r(dir.z, 0, -dir.x);
    float l = std::hypot(r.x, r.z);
    // A vertical or zero direction has no right side; +x stands in, so the result is a unit vector
    // in every case.
    return l > 1e-6f ? r / l : Vec3(1, 0, 0);
}

// Gives p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the tangents there. The road therefore
// passes through each of its control points.
Vec3 catmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

/// A smooth curve through the control points, sampled about every kSampleStep metres.
std::vector<Vec3> sampleCurve(const std::vector<Vec3>& c) {
    // Needs at least one control point. The first and last spans lack an outer neighbour and use
    // their own end point twice. The number of steps comes from the straight distance between two
    // control points: 5 m gives ceil(2.5) = 3 steps. k starts at 1 because the span before has
    // already added the shared point.
    std::vector<Vec3> out{c.front()};
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
        const Vec3& p0 = i > 0 ? c[i - 1] : c[i];
        const Vec3& p3 = i + 2 < c.size() ? c[i + 2] : c[i + 1];
        int n = std::max(1, static_cast<int>(std::ceil(glm::length(c[i + 1] - c[i]) / kSampleStep)));
        for (int k = 1; k <= n; ++k) out.push_back(catmullRom(p0, c[i], c[i + 1], p3, static_cast<float>(k) / n));
    }
    return out;
}

bool readVec3(const json& j, Vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    // A map spans a few kilometres: a coordinate past this is damage, and past a float's range
    // it could not even be held.
    for (int i = 0; i < 3; ++i)
        if (!j[i].is_number() || !(std::fabs(j[i].get<double>()) < kMaxCoordinate)) return false;
    out = Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
    return true;
}

bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

/// Where one lane meets the next at a node the offset lanes step sideways (and at a corner,
/// back): drop the points that turn the way round, so the path cuts the corner instead.
void smoothCorners(std::vector<Vec3>& pts) {
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
            Vec2 a(pts[i].x - pts[i - 1].x, pts[i].z - pts[i - 1].z), b(pts[i + 1].x - pts[i].x, pts[i + 1].z - pts[i].z);
            float la = glm::length(a), lb = glm::length(b);
            // 0.2 is the cosine of about 78 degrees, so a sharper turn loses its middle point, as
            // does a point almost on top of a neighbour. A removal changes the angles beside it,
            // hence the scan starts again; each pass takes one point away, so it ends. The first
            // and last points stay.
            if (la < 1e-3f || lb < 1e-3f || glm::dot(a, b) < 0.2f * la * lb) {
                pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
                break;
            }
        }
    }
}

} // namespace

Vec3 RoadEdge::pointAt(float s) const {
    if (points.empty()) return Vec3(0);
    if (s <= 0) return points.front();
    if (s >= length()) return points.back();
    // Finds the first sample beyond s. The two checks above leave s strictly inside the edge, so i
    // - 1 and i are both valid. With distances 0, 2, 4 and s = 3, i is 2 and t is 0.5.
    auto it = std::upper_bound(distances.begin(), distances.end(), s);
    std::size_t i = static_cast<std::size_t>(it - distances.begin());
    float seg = distances[i] - distances[i - 1];
    float t = seg > 0 ? (s - distances[i - 1]) / seg : 0;
    return glm::mix(points[i - 1], points[i], t);
}

Vec3 RoadEdge::directionAt(float s) const {
    if (points.size() < 2) return Vec3(0, 0, 1);
    auto it = std::upper_bound(distances.begin(), distances.end(), std::clamp(s, 0.0f, length()));
    // At s = length() the search runs off the end, and the clamp brings it back to the last
    // segment. The direction is that of the whole segment, not blended, so it changes in steps
    // from sample to sample.
    std::size_t i = std::clamp<std::size_t>(static_cast<std::size_t>(it - distances.begin()), 1, points.size() - 1);
    Vec3 d = points[i] - points[i - 1];
    float l = glm::length(d);
    return l > 1e-6f ? d / l : Vec3(0, 0, 1);
}

std::optional<RoadGraph> RoadGraph::load(const std::string& assetPath, std::string* error) {
    std::string why;
    auto path = resolveAssetPath(assetPath, &why);
    if (path.empty()) {
        if (error) *error = "road graph '" + assetPath + "': " + why;
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "road graph '" + assetPath + "' cannot be read";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto g = parse(text.str(), &why);
    // The reason from parse gets the asset's path in front here; on success the caller's error
    // string is left as it was.
    if (!g && error) *error = "road graph '" + assetPath + "': " + why;
    return g;
}

std::optional<RoadGraph> RoadGraph::parse(std::string_view text, std::string* error) {
    json doc;
    std::string why;
    if (!parseJsonText(text, "", doc, &why, false)) {
        // Keeps the message from "not valid JSON" onward and drops whatever stands before it; a
        // message without those words passes unchanged.
        const auto at = why.find("not valid JSON");
        fail(error, at == std::string::npos ? why : why.substr(at));
        return std::nullopt;
    }
    try {
        return parseDocument(doc, error);
    } catch (const json::exception& e) {
        // A member of another type than the one read (a text where a number goes, say).
        fail(error, std::string("a value of the wrong type (") + e.what() + ")");
        return std::nullopt;
    }
}

std::optional<RoadGraph> RoadGraph::parseDocument(nlohmann::json& doc, std::string* error) {
    RoadGraph g;
    std::vector<std::pair<std::string, int>> onEdge;  // nodes placed on a road: edge id, node
    auto bad = [&](std::string why) {
        fail(error, std::move(why));
        return std::optional<RoadGraph>();
    };
    if (doc.is_discarded() || !doc.is_object()) return bad("not a JSON object");
    if (doc.contains("laneWidth")) {
        g.laneWidth_ = measure(doc, "laneWidth", 0);
        if (!(g.laneWidth_ > 0)) return bad("\"laneWidth\" must be a positive number");
    }
    if (!doc.contains("nodes") || !doc["nodes"].is_array()) return bad("missing list \"nodes\"");
    if (!doc.contains("edges") || !doc["edges"].is_array()) return bad("missing list \"edges\"");
    for (const json& n : doc["nodes"]) {
        RoadNode node;
        if (!n.is_object() || !n.contains("id") || !n["id"].is_string()) return bad("a node without a string \"id\"");
        node.id = n["id"].get<std::string>();
        if (g.nodeIndex(node.id) >= 0) return bad("node '" + node.id + "' is listed twice");
        if (!n.contains("at") || !readVec3(n["at"], node.position)) return bad("node '" + node.id + "' needs \"at\": [x, y, z]");
        if (n.contains("on")) {
            if (!n["on"].is_string()) return bad("node '" + node.id + "': \"on\" must name an edge");
            node.onRoad = true;
            // An index, not a pointer: nodes_ is still growing and may move its elements. The edge
            // is only a name so far, as edges are read after all the nodes.
            onEdge.push_back({n["on"].get<std::string>(), static_cast<int>(g.nodes_.size())});
        }
        g.nodes_.push_back(std::move(node));
    }
    // The centre line of a listed edge, sampled from its nodes and "via" points; empty when
    // the edge is malformed (the edge loop below says why).
    auto curveOf = [&](const json& e) {
        // Control points run from the `from` node through the "via" points to the `to` node. The
        // node positions are read at the moment of the call, so moving a node changes the curves
        // sampled afterwards.
        std::vector<Vec3> control;
        for (const char* end : {"from", "to"})
            if (!e.contains(end) || !e[end].is_string() || g.nodeIndex(e[end].get<std::string>()) < 0) return control;
        control.push_back(g.nodes_[static_cast<std::size_t>(g.nodeIndex(e["from"].get<std::string>()))].position);
        if (e.contains("via")) {
            if (!e["via"].is_array()) return std::vector<Vec3>{};
            for (const json& v : e["via"]) {
                Vec3 p;
                if (!readVec3(v, p)) return std::vector<Vec3>{};
                control.push_back(p);
            }
        }
        control.push_back(g.nodes_[static_cast<std::size_t>(g.nodeIndex(e["to"].get<std::string>()))].position);
        return sampleCurve(control);
    };
    // A node placed on a road (where a bay leaves it) moves onto the road's own centre line, so
    // the road keeps its exact curve when it is cut there.
    for (auto& [edgeId, ni] : onEdge) {
        RoadNode& node = g.nodes_[static_cast<std::size_t>(ni)];
        const json* road = nullptr;
        for (const json& e : doc["edges"])
            if (e.is_object() && e.contains("id") && e["id"] == edgeId) road = &e;
        if (!road) return bad("node '" + node.id + "' is on edge '" + edgeId + "', which is not listed");
        std::vector<Vec3> pts = curveOf(*road);
        // 0 means none found yet. The road's two end samples are never candidates, because a cut
        // there would leave a piece without length. A curve of two samples or fewer thus leaves 0
        // and is refused below.
        std::size_t best = 0;
        for (std::size_t k = 1; k + 1 < pts.size(); ++k)
            if (best == 0 || flatDistance(pts[k], node.position) < flatDistance(pts[best], node.position)) best = k;
        if (best == 0 || flatDistance(pts[best], node.position) > 3)
            return bad("node '" + node.id + "' is not on edge '" + edgeId + "' (more than 3 m off its centre line)");
        // Takes the sample's height too. This has to happen before the edge loop, so that a bay
        // starting at this node is sampled from the moved position and joins the road without a
        // gap.
        node.position = pts[best];
    }
    for (const json& e : doc["edges"]) {
        RoadEdge edge;
        if (!e.is_object() || !e.contains("id") || !e["id"].is_string()) return bad("an edge without a string \"id\"");
        edge.id = e["id"].get<std::string>();
        const std::string at = "edge '" + edge.id + "'";
        if (g.edgeIndex(edge.id) >= 0) return bad(at + " is listed twice");
        for (const char* end : {"from", "to"})
            if (!e.contains(end) || !e[end].is_string() || g.nodeIndex(e[end].get<std::string>()) < 0)
                return bad(at + ": \"" + end + "\" must name a node");
        edge.from = g.nodeIndex(e["from"].get<std::string>());
        edge.to = g.nodeIndex(e["to"].get<std::string>());
        if (edge.from == edge.to) return bad(at + " starts and ends at the same node");
        edge.oneWay = e.value("oneWay", false);
        edge.reverseIn = e.value("reverseIn", false);
        edge.lanes = e.value("lanes", edge.oneWay ? 1 : 2);
        // On a two-way road `lanes` counts both directions and is split in half between them, so
        // an odd number would lose a lane.
        if (edge.lanes < 1 || edge.lanes > 8 || (!edge.oneWay && edge.lanes % 2 != 0))
            return bad(at + ": \"lanes\" must be 1 to 8, and even on a two-way road");
        edge.width = measure(e, "width", g.laneWidth_ * static_cast<float>(edge.lanes));
        edge.speedKmh = measure(e, "speedKmh", 50.0f);
        if (!(edge.width > 0) || !(edge.speedKmh > 0)) return bad(at + ": \"width\" and \"speedKmh\" must be positive");
        edge.style = e.value("style", std::string());
        edge.traffic = e.value("traffic", true);
        edge.points = curveOf(e);
        if (edge.points.empty()) return bad(at + ": \"via\" must be a list of [x, y, z]");
        // distances[i] is the length along the samples up to points[i], slopes included. Both
        // lists must stay the same size and start at 0, since the position lookups index them
        // together.
        edge.distances.assign(1, 0.0f);
        for (std::size_t i = 1; i < edge.points.size(); ++i)
            edge.distances.push_back(edge.distances.back() + glm::length(edge.points[i] - edge.points[i - 1]));
        if (edge.length() < 1) return bad(at + " is shorter than a metre");
        // Cut where nodes lie on it: the pieces follow each other in the list, the first keeps
        // the edge's id and each further one is named after the node it starts at.
        std::vector<std::pair<std::size_t, int>> cuts;
        for (auto& [edgeId, ni] : onEdge) {
            if (edgeId != edge.id) continue;
            if (ni == edge.from || ni == edge.to) return bad(at + " starts or ends at node '" + g.nodes_[static_cast<std::size_t>(ni)].id + "', which lies on it");
            const Vec3& p = g.nodes_[static_cast<std::size_t>(ni)].position;
            std::size_t k = 1;
            for (std::size_t i = 1; i + 1 < edge.points.size(); ++i)
                if (flatDistance(edge.points[i], p) < flatDistance(edge.points[k], p)) k = i;
            cuts.push_back({k, ni});
        }
        // Sorted by sample index, so the pieces follow the road from `from` to `to` whatever order
        // the nodes were listed in. The road's own end is added last and closes the final piece.
        std::sort(cuts.begin(), cuts.end());
        cuts.push_back({edge.points.size() - 1, edge.to});
        std::size_t first = 0;
        int startNode = edge.from;
        g.roads_.emplace_back();
        for (auto& [k, ni] : cuts) {
            // A piece copies the whole edge, so width, speed, lanes and style carry over, and then
            // gets its own ends and samples. Edge "main" with 51 samples and node "gate" at sample
            // 20 becomes "main" (samples 0 to 20) and "main-gate" (20 to 50); both hold sample 20,
            // so they meet exactly.
            RoadEdge piece = edge;
            if (first > 0) piece.id = edge.id + "-" + g.nodes_[static_cast<std::size_t>(startNode)].id;
            piece.from = startNode;
            piece.to = ni;
            piece.points.assign(edge.points.begin() + static_cast<std::ptrdiff_t>(first), edge.points.begin() + static_cast<std::ptrdiff_t>(k) + 1);
            piece.distances.clear();
            // Distances are measured afresh from the piece's own start, because every query
            // expects an edge to begin at 0.
            for (std::size_t i = first; i <= k; ++i) piece.distances.push_back(edge.distances[i] - edge.distances[first]);
            // Also catches two nodes snapped to the same sample, which would make a piece of zero
            // length.
            if (piece.length() < 1) return bad(at + ": node '" + g.nodes_[static_cast<std::size_t>(ni)].id + "' cuts it less than a metre from the last cut");
            int index = static_cast<int>(g.edges_.size());
            // The index is the place the piece takes in edges_ just below. Both end nodes list it,
            // which is how exits finds the ways out of a node from either side.
            g.nodes_[static_cast<std::size_t>(piece.from)].edges.push_back(index);
            g.nodes_[static_cast<std::size_t>(piece.to)].edges.push_back(index);
            g.edges_.push_back(std::move(piece));
            g.roads_.back().push_back(index);
            first = k;
            startNode = ni;
        }
    }
    for (auto& [edgeId, ni] : onEdge)
        if (g.nodes_[static_cast<std::size_t>(ni)].edges.size() < 2)
            return bad("node '" + g.nodes_[static_cast<std::size_t>(ni)].id + "' is on edge '" + edgeId + "' but no road cut there");
    for (RoadNode& n : g.nodes_) {
        // Two roads meeting at more than 60 degrees: a corner a long truck cuts into the other
        // lane going round, crossed one vehicle at a time as a junction is.
        if (n.edges.size() == 2 && !n.onRoad) {
            Vec3 d[2];
            for (int k = 0; k < 2; ++k) {
                const RoadEdge& e = g.edges_[static_cast<std::size_t>(n.edges[static_cast<std::size_t>(k)])];
                bool starts = &g.nodes_[static_cast<std::size_t>(e.from)] == &n;
                // Both directions point away from the node and are taken 8 m along, or at the far
                // end of a shorter edge, so a turn spread over the first metres counts as well.
                d[k] = starts ? e.directionAt(std::min(8.0f, e.length())) : -e.directionAt(std::max(e.length() - 8, 0.0f));
            }
            float cosAway = glm::dot(glm::normalize(Vec2(d[0].x, d[0].z) + Vec2(1e-6f)), glm::normalize(Vec2(d[1].x, d[1].z) + Vec2(1e-6f)));
            // Two roads in one straight line point away from each other at 180 degrees, cosine -1.
            // A right-angled corner has them 90 degrees apart, cosine 0, which is above cos 120 =
            // -0.5, so it counts.
            n.corner = cosAway > std::cos(glm::radians(120.0f));  // the way on turns by more than 60 degrees
        }
        // The widest road's half plus a margin: where a way across the junction can meet another.
        if (!n.zone()) continue;
        for (int ei : n.edges) n.radius = std::max(n.radius, g.edges_[static_cast<std::size_t>(ei)].width / 2 + 2);
    }
    for (std::size_t ei = 0; ei < g.edges_.size(); ++ei) {
        // Tight: the way turns by more than 60 degrees within 20 m. The zone runs on 25 m either
        // side, so that a vehicle waiting at its edge is on the straight, clear of the sweep.
        const RoadEdge& e = g.edges_[ei];
        float len = e.length(), start = -1, last = -1;
        auto close = [&] {
            // Ends the current run of tight samples and stores its zone, cut to the edge's ends;
            // without a run it does nothing. Tight samples from 40 to 46 on a 100 m edge give a
            // zone from 15 to 71.
            if (start < 0) return;
            g.bends_.push_back({static_cast<int>(ei), std::max(start - 25, 0.0f), std::min(last + 25, len)});
            start = -1;
        };
        // s needs 10 m of road on both sides for the comparison, so an edge shorter than 20 m
        // never gets a bend.
        for (float s = 10; s + 10 <= len; s += 2) {
            Vec3 a = e.directionAt(s - 10), b = e.directionAt(s + 10);
            float turn = std::acos(std::clamp(glm::dot(glm::normalize(Vec2(a.x, a.z) + Vec2(1e-6f)), glm::normalize(Vec2(b.x, b.z) + Vec2(1e-6f))), -1.0f, 1.0f));
            if (turn > glm::radians(60.0f)) {
                // Tight samples up to 12 m apart belong to one bend; a larger gap stores the old
                // bend and starts another. The order matters, as close() resets start.
                if (start < 0 || s - last > 12) close(), start = s;
                last = s;
            }
        }
        close();
    }
    return g;
}

int RoadGraph::nodeIndex(std::string_view id) const {
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].id == id) return static_cast<int>(i);
    return -1;
}

int RoadGraph::edgeIndex(std::string_view id) const {
    for (std::size_t i = 0; i < edges_.size(); ++i)
        if (edges_[i].id == id) return static_cast<int>(i);
    return -1;
}

float RoadGraph::totalLength() const {
    float sum = 0;
    for (const RoadEdge& e : edges_) sum += e.length();
    return sum;
}

int RoadGraph::lanes(int edge, bool forward) const {
    const RoadEdge& e = edges_.at(static_cast<std::size_t>(edge));
    // A result of 0 means the edge cannot be driven in that direction; exits and shortestPath skip
    // such lanes.
    if (e.oneWay) return forward ? e.lanes : 0;
    return e.lanes / 2;
}

bool RoadGraph::isZone(int zone) const {
    if (zone < 0 || zone >= zoneCount()) return false;
    // Numbers from nodes_.size() upward are bends, and each of those is a zone; a node is one only
    // if it says so itself.
    return static_cast<std::size_t>(zone) >= nodes_.size() || nodes_[static_cast<std::size_t>(zone)].zone();
}

float RoadGraph::zoneDistance(int zone, const Vec3& p) const {
    // Something that is not a zone counts as endlessly far, so a caller comparing distances never
    // takes it for near.
    if (!isZone(zone)) return std::numeric_limits<float>::max();
    if (static_cast<std::size_t>(zone) < nodes_.size()) {
        const RoadNode& n = nodes_[static_cast<std::size_t>(zone)];
        return std::max(flatDistance(p, n.position) - n.radius, 0.0f);
    }
    const RoadBend& b = bends_[static_cast<std::size_t>(zone) - nodes_.size()];
    const RoadEdge& e = edges_[static_cast<std::size_t>(b.edge)];
    float best = std::numeric_limits<float>::max();
    // The centre line is tried every 2 m, so the result can be slightly too large between samples.
    // The 0.01 keeps rounding from dropping the last one. Half the road's width then comes off,
    // which makes this the distance to the road's side, 0 when on it.
    for (float s = b.s0; s <= b.s1 + 0.01f; s += 2) best = std::min(best, flatDistance(p, e.pointAt(s)));
    return std::max(best - e.width / 2, 0.0f);
}

bool RoadGraph::bendOnLane(int zone, const LaneRef& lane, float& enter, float& leave) const {
    if (zone < static_cast<int>(nodes_.size()) || zone >= zoneCount()) return false;
    const RoadBend& b = bends_[static_cast<std::size_t>(zone) - nodes_.size()];
    if (b.edge != lane.edge) return false;
    float len = edges_[static_cast<std::size_t>(b.edge)].length();
    // A backward lane meets the bend from its other end: a bend from 15 to 71 on a 100 m edge is
    // entered at 29 and left at 85. When the function returns false, both outputs stay untouched.
    enter = lane.forward ? b.s0 : len - b.s1;
    leave = lane.forward ? b.s1 : len - b.s0;
    return true;
}

float RoadGraph::laneOffset(const LaneRef& lane) const {
    const RoadEdge& e = edges_.at(static_cast<std::size_t>(lane.edge));
    float w = e.width / static_cast<float>(e.lanes);
    // One-way lanes are counted from the road's left side, two-way lanes outward from the centre
    // line. For two lanes on 7 m, one-way gives -1.75 and 1.75, while two-way gives 1.75 for lane
    // 0 in either direction.
    if (e.oneWay) return (static_cast<float>(lane.lane) + 0.5f) * w - e.width / 2;
    return (static_cast<float>(lane.lane) + 0.5f) * w;
}

Vec3 RoadGraph::lanePoint(const LaneRef& lane, float s) const {
    const RoadEdge& e = edges_.at(static_cast<std::size_t>(lane.edge));
    float along = lane.forward ? s : e.length() - s;
    // The offset goes to the right of the travel direction, which is reversed for a backward lane,
    // so opposite lanes fall on opposite sides of the centre line.
    return e.pointAt(along) + rightOf(laneDirection(lane, s)) * laneOffset(lane);
}

Vec3 RoadGraph::laneDirection(const LaneRef& lane, float s) const {
    const RoadEdge& e = edges_.at(static_cast<std::size_t>(lane.edge));
    return lane.forward ? e.directionAt(s) : -e.directionAt(e.length() - s);
}

int RoadGraph::laneEnd(const LaneRef& lane) const {
    const RoadEdge& e = edges_.at(static_cast<std::size_t>(lane.edge));
    return lane.forward ? e.to : e.from;
}

std::vector<LaneRef> RoadGraph::exits(int node, const LaneRef& arriving) const {
    std::vector<LaneRef> out, back;
    for (int ei : nodes_.at(static_cast<std::size_t>(node)).edges) {
        const RoadEdge& e = edges_[static_cast<std::size_t>(ei)];
        // An edge that starts at the node is driven forward, one that ends there backward.
        bool forward = e.from == node;
        if (lanes(ei, forward) == 0) continue;
        // The lane number is kept where the next road has it, else the outermost one there is
        // taken. With no arriving lane (edge below 0) it is lane 0.
        int lane = std::min(arriving.edge >= 0 ? arriving.lane : 0, lanes(ei, forward) - 1);
        (ei == arriving.edge ? back : out).push_back({ei, forward, lane});
    }
    // Going back along the same edge is offered only when nothing else leads on. The list is empty
    // when that is impossible too, as at the closed end of a one-way road.
    return out.empty() ? back : out;
}

RoadPoint RoadGraph::nearest(const Vec3& p, const Vec3& heading) const {
    RoadPoint best;
    float bestD = std::numeric_limits<float>::max(), bestScore = bestD;
    Vec2 h(heading.x, heading.z);
    bool along = glm::length(h) > 1e-4f;
    if (along) h = glm::normalize(h);
    // Only within a junction's box, where the roads cross, does the heading tell them apart.
    auto inBox = [&](const Vec3& q) {
        for (const RoadNode& n : nodes_)
            if (n.junction() && flatDistance(q, n.position) < n.radius) return true;
        return false;
    };
    bool crossing = along && inBox(p);
    for (std::size_t ei = 0; ei < edges_.size(); ++ei) {
        const RoadEdge& e = edges_[ei];
        for (std::size_t i = 1; i < e.points.size(); ++i) {
            Vec3 a = e.points[i - 1], b = e.points[i];
            Vec2 ab(b.x - a.x, b.z - a.z), ap(p.x - a.x, p.z - a.z);
            float len2 = glm::dot(ab, ab);
            float t = len2 > 0 ? std::clamp(glm::dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
            Vec3 q = glm::mix(a, b, t);
            float d = flatDistance(p, q), score = d;
            // A road square to the heading is ranked up to one lane width further away, a parallel
            // one not at all, in whichever direction it runs. This affects the choice only; the
            // distance returned is the real one.
            if (crossing && len2 > 0) score += laneWidth_ * (1 - std::fabs(glm::dot(ab, h)) / std::sqrt(len2));
            // On a tie the edge listed first wins. With no edges nothing is assigned and the
            // default result goes back, which callers recognise by an edge below 0.
            if (score < bestScore) {
                bestD = d, bestScore = score;
                best = {static_cast<int>(ei), e.distances[i - 1] + t * (e.distances[i] - e.distances[i - 1]), q, d};
            }
        }
    }
    return best;
}

void RoadGraph::appendLane(RoadPath& path, int edge, bool forward, float s0, float s1) const {
    // s0, s1: metres along the edge from its `from` node; the lane is the one by the centre line.
    const RoadEdge& e = edges_[static_cast<std::size_t>(edge)];
    LaneRef lane{edge, forward, 0};
    float a = forward ? s0 : e.length() - s0, b = forward ? s1 : e.length() - s1;
    // An end that lies behind the start in driving direction adds neither points nor length.
    if (b < a) return;
    // Length is counted along the centre line, so it stays independent of the lane's offset and of
    // points dropped later.
    path.length += b - a;
    // Steps are 4 m and the last is shortened to land on b, after which the loop breaks. Points
    // within half a metre of the one before are skipped, which removes doubles where two lanes
    // join.
    for (float s = a;; s = std::min(s + kSampleStep * 2, b)) {
        Vec3 q = lanePoint(lane, s);
        if (path.points.empty() || flatDistance(path.points.back(), q) > 0.5f) path.points.push_back(q);
        if (s >= b) break;
    }
}

RoadPath RoadGraph::shortestPath(const Vec3& from, const Vec3& to, const Vec3& heading, float turnPenalty) const {
    RoadPath path;
    // The heading helps to choose only the starting road; the goal takes whichever road is
    // nearest.
    RoadPoint a = nearest(from, heading), b = nearest(to);
    if (a.edge < 0 || b.edge < 0) return path;
    const RoadEdge& ea = edges_[static_cast<std::size_t>(a.edge)];
    const RoadEdge& eb = edges_[static_cast<std::size_t>(b.edge)];
    Vec2 h(heading.x, heading.z);
    auto startCost = [&](bool forward) {
        if (glm::length(h) < 1e-4f) return 0.0f;
        Vec3 d = forward ? ea.directionAt(a.s) : -ea.directionAt(a.s);
        // Setting off against the heading costs turnPenalty extra metres in the comparison but is
        // not forbidden. Without a heading both directions cost the same.
        return glm::dot(Vec2(d.x, d.z), h) < 0 ? turnPenalty : 0.0f;
    };

    // Straight along the one edge, when the goal lies ahead on it.
    float direct = std::numeric_limits<float>::max();
    bool directForward = true;
    if (a.edge == b.edge) {
        for (bool fw : {true, false}) {
            // Forward needs the goal at a larger s, backward at a smaller one, and the direction
            // must have lanes at all.
            if (lanes(a.edge, fw) == 0 || (fw ? b.s < a.s : b.s > a.s)) continue;
            float c = std::fabs(b.s - a.s) + startCost(fw);
            if (c < direct) direct = c, directForward = fw;
        }
    }

    // Dijkstra over lanes (edge and direction), so a route never turns round at a node.
    const float inf = std::numeric_limits<float>::max();
    // Forward lanes get even numbers and backward ones odd: edge 3 is 6 forward and 7 backward.
    // The code below decodes this with / 2 and % 2, so the two must change together.
    auto id = [](int edge, bool fw) { return static_cast<std::size_t>(edge * 2 + (fw ? 0 : 1)); };
    std::vector<float> dist(edges_.size() * 2, inf);
    std::vector<int> prev(edges_.size() * 2, -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    for (bool fw : {true, false}) {
        if (lanes(a.edge, fw) == 0) continue;
        // dist holds the cost of reaching a lane's end, not its start. From 30 m along a 100 m
        // edge, the forward lane costs 70 and the backward one 30, plus any turn penalty.
        float c = (fw ? ea.length() - a.s : a.s) + startCost(fw);
        dist[id(a.edge, fw)] = c;
        open.push({c, static_cast<int>(id(a.edge, fw))});
    }
    float best = inf;
    int bestFrom = -1;
    bool bestFw = true;
    while (!open.empty()) {
        auto [d, state] = open.top();
        open.pop();
        // A lane is pushed again whenever a cheaper way to it is found; older, dearer entries are
        // skipped here instead of being removed from the queue.
        if (d > dist[static_cast<std::size_t>(state)]) continue;
        LaneRef arriving{state / 2, state % 2 == 0, 0};
        // At a dead end exits gives the same road back, so a route can turn there when it has no
        // other way on.
        for (const LaneRef& next : exits(laneEnd(arriving), arriving)) {
            const RoadEdge& e = edges_[static_cast<std::size_t>(next.edge)];
            if (next.edge == b.edge) {
                // The goal lies partway along this edge, so only the stretch up to it counts. The
                // search goes on until the queue is empty, and best ends as the cheapest of all
                // arrivals. The edge is also relaxed in full below, since a route may pass over
                // it.
                float c = d + (next.forward ? b.s : e.length() - b.s);
                if (c < best) best = c, bestFrom = state, bestFw = next.forward;
            }
            float c = d + e.length();
            if (c < dist[id(next.edge, next.forward)]) {
                dist[id(next.edge, next.forward)] = c;
                prev[id(next.edge, next.forward)] = state;
                open.push({c, static_cast<int>(id(next.edge, next.forward))});
            }
        }
    }
    // The direct way wins a tie. Driving round can still beat it, for instance when starting
    // directly would cost the turn penalty. If both are infinite, the path goes back with found
    // unset.
    if (direct <= best) {
        if (direct == inf) return path;
        appendLane(path, a.edge, directForward, a.s, b.s);
        path.found = true;
        return path;
    }
    if (bestFrom < 0) return path;

    // Walk back to the start's lane, then lay the lanes out in driving order.
    std::vector<int> chain;
    for (int st = bestFrom; st >= 0; st = prev[static_cast<std::size_t>(st)]) chain.push_back(st);
    std::reverse(chain.begin(), chain.end());
    for (std::size_t i = 0; i < chain.size(); ++i) {
        int ei = chain[i] / 2;
        bool fw = chain[i] % 2 == 0;
        float len = edges_[static_cast<std::size_t>(ei)].length();
        // The first lane begins where the start lies, each later one at the end it is entered
        // from. Values are metres from the edge's `from` node, so a backward lane runs from len
        // down to 0.
        float s0 = i == 0 ? a.s : (fw ? 0.0f : len);
        appendLane(path, ei, fw, s0, fw ? len : 0.0f);
    }
    appendLane(path, b.edge, bestFw, bestFw ? 0.0f : eb.length(), b.s);
    // Needed only here, where several lanes are joined; a direct path stays on one lane. It
    // removes points but leaves path.length as it is.
    smoothCorners(path.points);
    path.found = true;
    return path;
}

} // namespace rv::game
