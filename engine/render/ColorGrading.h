#pragma once
// A colour-grading effect: while enabled, the renderer grades the picture with these values
// (the component's `enabled` flag switches it). On a node with a camera it grades that camera;
// on a node without one it grades every camera of its scene (a scene-wide effect, so a scene
// piece can carry it without touching the camera's node).
#include "engine/base/Math.h"
#include "engine/core/Component.h"

namespace rv {

class ColorGrading : public Component {
public:
    /// Listed by the engine while active and enabled (the renderer reads the list each frame).
    static const int kLiveKind;
    int liveKind() const override { return kLiveKind; }

    float saturation = 1.15f;   ///< 1: unchanged
    float contrast = 1.08f;     ///< 1: unchanged, around mid grey
    float exposure = 0.0f;      ///< stops
    Color tint{1.0f, 0.97f, 0.92f, 1};  ///< multiplied in; white leaves the picture as it is

    /// Whether the renderer applies it now (enabled on an active node).
    bool applied() const { return isActiveAndEnabled(); }
};

} // namespace rv
