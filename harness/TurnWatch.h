#pragma once
// Watches the turn panel while the autopilot drives (the autopilot command's "turns": true):
// for every junction the vehicle drives through (and every turn-off from a road it takes), when the panel first showed the manoeuvre
// there (as the next one or as "then"), how far ahead and at what speed. A junction counts as
// announced in time when it was shown at least 8 s of driving (at the speed then) and 120 m
// before it, or already when the drive began.
#include <nlohmann/json_fwd.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace rv {
class SceneNode;
}

namespace rv::game {

class TurnWatch {
public:
    explicit TurnWatch(SceneNode& vehicle);
    /// After each frame.
    void sample();
    /// {"junctions", "late", "lateAt", "leastMetres", "leastSeconds", "chimes" (manoeuvres rung
    /// in), "chimesHeard" (of them played: none with the sound option off)}.
    nlohmann::json result() const;

private:
    struct Shown {
        int metres = 0;
        float speedKmh = 0;
        bool atStart = false;
    };
    struct Crossing {
        std::string node;
        Shown shown;
        bool announced = false;
    };
    SceneNode* vehicle_;
    bool first_ = true;
    int inside_ = -1;  // the junction the vehicle is in, -1: none
    int chimesAtStart_ = 0, playedAtStart_ = 0;
    std::set<int> turnOffs_;      // places on a road (a lay-by, a bay) the panel turned off at
    std::map<int, Shown> shown_;  // per junction node, since the vehicle last drove through it
    std::vector<Crossing> crossings_;
};

}  // namespace rv::game
