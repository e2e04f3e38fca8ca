#pragma once
// Where the player is to go next and the way there along the roads: the checkpoint until it
// is passed, then the parking place, then (on the levels that end on foot) the house. The path
// runs from whatever the player controls (the vehicle, or the character on foot) along the
// lanes of the road graph; on foot the last stretch to the house is walked round the truck and
// whatever else stands in the way.
// Read by the harness, the autopilot and whatever draws the way.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"

#include <string>
#include <vector>

namespace rv::game {

class Guidance : public Behaviour {
public:
    static Ref<Guidance> instance;

    Ref<SceneNode> checkpoint;
    Ref<SceneNode> parking;
    Ref<SceneNode> finish;
    Ref<SceneNode> character;
    Ref<SceneNode> vehicle;  ///< the truck

    struct Plan {
        std::string goal;         ///< "checkpoint", "parking", "finish", or "" when there is none
        float distance = 0;       ///< metres along the way
        std::vector<Vec3> path;   ///< from the player to the goal
    };

    /// The next goal, "" when the run is over or there is none.
    std::string goal() const;
    /// The way from the player to the next goal.
    Plan plan() const;
    /// The way through every goal still ahead that `body` can reach as it is (a vehicle: the
    /// checkpoint and the parking place; on foot: the house), for following to the end.
    /// A parking place in a dock that is backed into (`reverseIn` bay): the way runs on past the
    /// dock's mouth and then back into it; `reverseFrom` gets the index of the first place driven
    /// to backwards (-1 when the whole way is driven forwards).
    std::vector<Vec3> route(const SceneNode& body, bool onFoot, int* reverseFrom = nullptr) const;
    /// What the player controls now: the character when on foot, else the driven vehicle.
    SceneNode* playerBody() const;

    void awake() override;

private:
    std::vector<Vec3> roadWay(const SceneNode& body, const Vec3& to, float* length, Vec3 heading) const;
    std::vector<Vec3> walkWay(const Vec3& from) const;
};

} // namespace rv::game
