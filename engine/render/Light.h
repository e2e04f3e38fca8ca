#pragma once
// A lamp: a street light, a lit window's glow, a vehicle's headlight. Spot lights shine along
// the node's forward axis within `spotAngle`; point lights all round. Each frame the renderer
// lights the world with the few nearest the camera (higher `priority` first: the player's own
// headlights before the street lamps).
#include "engine/base/Math.h"
#include "engine/core/Component.h"

namespace rv {

class Light : public Component {
public:
    static const int kLiveKind;
    int liveKind() const override { return kLiveKind; }

    Color color{1, 0.9f, 0.75f, 1};
    float intensity = 1;
    float range = 12;     ///< metres to where it has faded out
    float spotAngle = 0;  ///< full cone angle in degrees; 0: a point light
    int priority = 0;
};

}  // namespace rv
