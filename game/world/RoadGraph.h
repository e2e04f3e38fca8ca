#pragma once
// The road network of one map area, read from a JSON file under assets/roads/. Everything
// road-shaped reads this one graph: the generated road meshes and their collider, the houses
// and trees placed along the roads, the traffic lanes, the guidance path and the autopilot.
//
// File format (metres, world coordinates, y up):
//   {
//     "laneWidth": 3.5,                       default lane width when an edge gives no "width"
//     "nodes": [ {"id": "a", "at": [x, y, z]}, … ],
//                 {"id": "m", "at": […], "on": "main1"}   a node on a road: the road is cut
//                                        there (its curve kept) and runs on through it, e.g.
//                                        where a parking bay or a lay-by leaves it
//     "edges": [ {"id": "main1", "from": "a", "to": "b",
//                 "via": [[x, y, z], …],       optional points the road bends through
//                 "lanes": 2,                  total lanes (two-way: half each way)
//                 "width": 7,                  asphalt width
//                 "speedKmh": 50,              what traffic drives at
//                 "oneWay": false,             true: only from → to
//                 "reverseIn": false,          true: a dock that is backed into
//                 "style": "town",             what the road looks like (kerbs, verges, props)
//                 "traffic": false}, … ]       optional: no traffic drives it or parks by it (a
//                                              lane too narrow for a car to pass a truck)
//   }
// A node joined by three or more edges is a junction (unless it lies on a road); a roundabout is
// a ring of one-way edges. The pieces of a cut road follow each other in `edges()`: the first
// keeps its id, the next are named "main1-m" after the node they start at.
// Traffic drives on the right: lane 0 of a direction is the one next to the centre line.
//
// API (all queries are const and cheap enough to call on demand, not per vehicle per frame):
//   RoadGraph::load("roads/area1.json", &error)   the graph, or nullopt with the reason
//   edges()/nodes()                              the data; an edge's `points` sample its curve
//   lanes(edge, forward)                         how many lanes run that way (0: none)
//   lanePoint(lane, s) / laneDirection(lane, s)  a place on a lane, s metres along its travel
//   exits(node, arrivingLane)                    edges a vehicle may take on from a node
//   nearest(p)                                   the closest point on any road centre line
//   shortestPath(from, to, heading)              the drive along the lanes from one place to another
#include "engine/core/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rv::game {

struct RoadNode {
    std::string id;
    Vec3 position{0};
    std::vector<int> edges;  ///< every edge that starts or ends here
    float radius = 0;        ///< a junction's box: metres round the node where crossing ways meet
    bool onRoad = false;     ///< placed on a road ("on"): the road runs straight on, no crossing
    bool corner = false;     ///< two roads meet at a sharp angle: a truck going round sweeps the other lane
    bool junction() const { return edges.size() >= 3 && !onRoad; }
    /// Crossed one vehicle at a time (see RoadGraph::isZone).
    bool zone() const { return junction() || corner; }
};

struct RoadEdge {
    std::string id;
    int from = -1, to = -1;
    std::vector<Vec3> points;      ///< centre line from → to, about every 2 m (first/last: the nodes)
    std::vector<float> distances;  ///< metres along the centre line to each point
    int lanes = 2;
    float width = 7;
    float speedKmh = 50;
    bool oneWay = false;
    bool reverseIn = false;  ///< a dock a vehicle backs into ("reverseIn": true)
    std::string style;
    bool traffic = true;  ///< traffic cars drive it and park by it

    float length() const { return distances.empty() ? 0.0f : distances.back(); }
    /// The centre line s metres from `from` (clamped to the edge).
    Vec3 pointAt(float s) const;
    /// Unit direction of the centre line at s (from → to).
    Vec3 directionAt(float s) const;
};

/// A stretch of an edge that turns so tightly (a hairpin, a sharp corner) that a truck sweeps
/// the other lane going round it: crossed one vehicle at a time, as a junction is.
struct RoadBend {
    int edge = -1;
    float s0 = 0, s1 = 0;  ///< metres from the edge's `from` node
};

/// One lane of an edge, in its direction of travel.
struct LaneRef {
    int edge = -1;
    bool forward = true;  ///< from → to
    int lane = 0;
    friend bool operator==(const LaneRef&, const LaneRef&) = default;
};

/// A point on a centre line.
struct RoadPoint {
    int edge = -1;
    float s = 0;          ///< metres from the edge's `from` node
    Vec3 position{0};
    float distance = -1;  ///< horizontal metres from the asked point (-1: the graph is empty)
};

/// A drive along the roads.
struct RoadPath {
    std::vector<Vec3> points;  ///< from the start's projection to the goal's, along the lanes
    float length = 0;          ///< metres along the roads
    bool found = false;
};

class RoadGraph {
public:
    /// A graph from a file under the asset folder; nullopt with the reason in `error`.
    static std::optional<RoadGraph> load(const std::string& assetPath, std::string* error = nullptr);
    /// A graph from JSON text; nullopt with the reason (naming the edge or node) in `error`.
    static std::optional<RoadGraph> parse(std::string_view text, std::string* error = nullptr);

    const std::vector<RoadNode>& nodes() const { return nodes_; }
    const std::vector<RoadEdge>& edges() const { return edges_; }
    float laneWidth() const { return laneWidth_; }
    /// Index of a node or edge by id, -1 when missing.
    int nodeIndex(std::string_view id) const;
    int edgeIndex(std::string_view id) const;
    /// The roads as the file lists them, in its order: each the edges it is made of (one, or
    /// the pieces of a road cut by nodes on it, from its start to its end).
    const std::vector<std::vector<int>>& roads() const { return roads_; }
    /// Metres of road centre line in the graph.
    float totalLength() const;

    /// Lanes running from → to (forward) or to → from on an edge.
    int lanes(int edge, bool forward) const;
    /// Metres to the right of the travel direction where the lane's centre runs.
    float laneOffset(const LaneRef& lane) const;
    float laneLength(const LaneRef& lane) const { return edges_.at(static_cast<std::size_t>(lane.edge)).length(); }
    /// The lane's centre s metres along its travel (0: where it starts).
    Vec3 lanePoint(const LaneRef& lane, float s) const;
    Vec3 laneDirection(const LaneRef& lane, float s) const;
    /// The node a lane ends at.
    int laneEnd(const LaneRef& lane) const;
    /// Lanes a vehicle may take from `node` (leaving it), coming in on `arriving` (its own edge
    /// back is left out unless it is the only way on; pass edge -1 to get every way out).
    std::vector<LaneRef> exits(int node, const LaneRef& arriving) const;

    /// The tight bends, found from the edges' curves when the graph is read.
    const std::vector<RoadBend>& bends() const { return bends_; }
    /// Places crossed one vehicle at a time: the junctions (zone = node index) and the bends
    /// (zone = node count + bend index).
    int zoneCount() const { return static_cast<int>(nodes_.size() + bends_.size()); }
    bool isZone(int zone) const;
    /// Horizontal metres from `p` to the zone (0 inside it).
    float zoneDistance(int zone, const Vec3& p) const;
    /// Where a lane runs through a bend zone: metres along the lane's travel [enter, leave];
    /// false when the zone is not a bend of that lane's edge.
    bool bendOnLane(int zone, const LaneRef& lane, float& enter, float& leave) const;

    /// The closest point on any centre line (horizontal distance). With a heading, inside a
    /// junction's box a road running across it counts as up to a lane's width further away: a
    /// vehicle just past the middle of a junction is on the road it drives along, not on the
    /// side road it is nearer.
    RoadPoint nearest(const Vec3& p, const Vec3& heading = Vec3(0)) const;
    /// The shortest drive from `from` to `to` along the lanes, obeying one-way roads. With a
    /// heading (non-zero), setting off against it costs as much as `turnPenalty` extra metres,
    /// so a vehicle is sent the way it faces unless turning round is much shorter.
    RoadPath shortestPath(const Vec3& from, const Vec3& to, const Vec3& heading = Vec3(0),
                          float turnPenalty = 400) const;

private:
    static std::optional<RoadGraph> parseDocument(nlohmann::json& doc, std::string* error);
    void appendLane(RoadPath& path, int edge, bool forward, float s0, float s1) const;

    std::vector<RoadNode> nodes_;
    std::vector<RoadEdge> edges_;
    std::vector<RoadBend> bends_;
    std::vector<std::vector<int>> roads_;
    float laneWidth_ = 3.5f;
};

} // namespace rv::game
