#pragma once
// Keeps the menu's view alive: the camera swings slowly a few degrees about a point on the
// display floor and rises and sinks a little, so the depot reads as a place and not a still
// picture. The motion is a function of the time since the menu opened (smooth, bounded, and
// back through the view the scene placed at each half swing); nothing else moves the camera.
#include "engine/base/Math.h"
#include "engine/core/Behaviour.h"

namespace rv::game {

class MenuCameraDrift : public rv::Behaviour {
public:
    rv::Vec3 pivot{0, 1.5f, 2};  ///< world point the camera swings about: the display bay
    float swingDegrees = 3.5f;   ///< largest turn to either side
    float swingSeconds = 26;     ///< one full swing there and back
    float riseMetres = 0.25f;    ///< largest rise or fall
    float riseSeconds = 17;
    bool still = false;  ///< the player asked for less motion: the view stays as placed

    struct Pose {
        rv::Vec3 position{0.0f};
        rv::Quat rotation{1, 0, 0, 0};
    };
    /// The placed pose turned by `yawDegrees` about the vertical through `pivot`, raised by `rise`.
    static Pose turned(const Pose& placed, rv::Vec3 pivot, float yawDegrees, float rise);
    float yawAt(double seconds) const;
    float riseAt(double seconds) const;

    void awake() override;
    void update() override;

private:
    Pose placed_;
    double seconds_ = 0;
};

} // namespace rv::game
