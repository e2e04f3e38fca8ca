#pragma once
// The manoeuvres along a way on the road graph, as a driver is told them: at each junction the
// way crosses, the turn it takes there (left, right, keep left or right, straight on, a U-turn),
// a roundabout as one manoeuvre with its exit, backing into a dock, and the arrival with the
// side the goal lies on. Read by the turn panel; a pure function of the graph and the way.
#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace rv::game {

class RoadGraph;

struct Manoeuvre {
    std::string turn;        ///< "left", "right", "keep left", "keep right", "straight", "u-turn",
                             ///< "roundabout", "reverse" (back into the dock), "arrive"
    std::string side;        ///< "arrive" and "reverse": "left", "right" or "" (straight ahead)
    int exit = 0;            ///< "roundabout": which exit, counted from the entry (1 = the first)
    float metres = 0;        ///< along the way from its first point
    Vec3 at{0};              ///< where it is (a junction's centre, the goal)
    std::vector<int> nodes;  ///< the graph nodes it covers (a roundabout's ring nodes), empty for the goal
};

class TurnAdvisor {
public:
    /// Degrees a way must turn at a place on a road (a lay-by, a bay's mouth) to count as a turn.
    static constexpr float kTurnOffDegrees = 20;

    /// The manoeuvres of `way` (from the player on, ending at the goal) in order. `heading` is
    /// the player's (used for a junction right at the start); `reverseFrom` the index of the first
    /// point driven backwards (a dock), or -1.
    static std::vector<Manoeuvre> along(const RoadGraph* roads, const std::vector<Vec3>& way, Vec3 heading,
                                        int reverseFrom = -1);
    /// Signed degrees from direction `from` to `to` (flat), positive to the right, in (-180, 180].
    static float turnDegrees(Vec3 from, Vec3 to);
    /// What a turn of `degrees` (positive right) at a junction is called.
    static std::string classify(float degrees);
    /// The panel's glyph for a manoeuvre ("↰", "↱", "↖", "↗", "↑", "↶", "↺", "⇣", "⚑").
    static std::string glyph(const Manoeuvre& m);
    /// The panel's caption ("TURN LEFT", "ROUNDABOUT: 2ND EXIT", "ARRIVE ON THE LEFT", …).
    static std::string caption(const Manoeuvre& m);
};

}  // namespace rv::game
