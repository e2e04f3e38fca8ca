#pragma once
// Tells the driver the load is about to go: "CARGO SHIFTING!" on the driving panel and a creak
// when the bed pushes the cargo sideways, forwards or backwards nearly as hard as friction holds
// it (the ratio of the bed's sideways push to its push up), or a piece already slides on it.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/UiText.h"

#include <string>
#include <vector>

namespace rv::game {

class CargoActivator;

class CargoShiftWarning : public rv::Behaviour {
public:
    static rv::Ref<CargoShiftWarning> instance;

    rv::Ref<rv::UiText> warningText;       ///< shown while the warning is on
    rv::Ref<rv::AudioSource> creakSource;  ///< plays the creak as it comes on
    std::string creakClip = "cargoCreak";
    float warnAt = 0.5f;       ///< push ratio (sideways over up) that warns; the pieces slide from about 0.8
    float slideSpeed = 0.3f;   ///< m/s of a piece across the bed that warns too
    float holdSeconds = 1.5f;  ///< the warning stays this long after the last push that warned
    float smoothing = 0.25f;   ///< seconds over which the push is averaged (a kerb's jolt is shorter)
    float settleSeconds = 1;   ///< no warning while the truck settles after it appears

    bool shifting = false;  ///< the warning is on
    float demand = 0;       ///< the averaged push ratio now
    float peakDemand = 0;   ///< the highest since the level started
    float slip = 0;         ///< m/s of the fastest piece across the bed now

    void awake() override;
    void onDestroy() override;
    void fixedUpdate() override;
    void lateUpdate() override;

private:
    rv::Ref<CargoActivator> cargo_;
    rv::Vec3 lastVelocity_{0};
    rv::Vec3 push_{0, 9.81f, 0};  // the averaged push of the bed, m/s²
    bool haveLast_ = false;
    float present_ = 0;                // seconds the truck has been there
    std::vector<rv::Vec3> lastLocal_;  // each piece's place in the truck's space at the last step
    float sinceWarn_ = 1e9f;
};

}  // namespace rv::game
