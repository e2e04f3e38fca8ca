#pragma once
// The goals marked in the world: once the player is within `reach` of the next goal, the
// checkpoint gate glows (its colour pulses towards white) and the parking bay is outlined by
// four glowing corner posts, so either stands out among the houses from far off.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/SceneNode.h"

#include <string>
#include <vector>

namespace rv {
class MeshRenderer;
}

namespace rv::game {

class GoalMarkers : public Behaviour {
public:
    static Ref<GoalMarkers> instance;

    float reach = 150;  ///< metres (flat) from the player at which the goal is marked
    float pulseHz = 1.2f;
    float postHeight = 4.5f;  ///< the bay's corner posts

    /// The goal marked now ("checkpoint", "parking"), "" when none.
    const std::string& marked() const { return marked_; }

    void start() override;
    void lateUpdate() override;

private:
    struct Lit {
        Ref<MeshRenderer> renderer;
        Color base;
    };
    void light(std::vector<Lit>& parts, float glow);
    std::vector<Lit> gate_, bay_;
    Ref<SceneNode> posts_;
    std::string marked_, near_;
    float time_ = 0, lookedAt_ = -1;
};

}  // namespace rv::game
