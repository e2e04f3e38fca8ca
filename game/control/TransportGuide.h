#pragma once
// The car-transport level says what to do: the car to drive has a marker over it, its slot on the
// trailer one too, and the panel's arrow points from the car to the slot with the distance,
// under a line saying so.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"
#include "engine/ui/UiText.h"

#include <string>
#include <vector>

namespace rv::game {

class TransportGuide : public rv::Behaviour {
public:
    static rv::Ref<TransportGuide> instance;

    std::vector<rv::Ref<rv::SceneNode>> cars;   ///< in the order they are driven
    std::vector<rv::Ref<rv::SceneNode>> slots;  ///< their places on the trailer (shown one at a time)
    rv::Ref<rv::SceneNode> carMarker;           ///< floats over the car to drive
    rv::Ref<rv::SceneNode> slotMarker;          ///< floats over its slot
    rv::Ref<rv::SceneNode> panel;               ///< the arrow, the distance and the line
    rv::Ref<rv::SceneNode> arrow;               ///< turned toward the slot
    rv::Ref<rv::UiText> distanceText;
    rv::Ref<rv::UiText> hintText;

    /// The car driven now and its slot (empty when none), the arrow's turn and the distance shown.
    const std::string& car() const { return car_; }
    const std::string& slot() const { return slot_; }
    float bearing() const { return bearing_; }

    void awake() override;
    void onDestroy() override;
    void lateUpdate() override;

private:
    std::string car_, slot_;
    float bearing_ = 0;
    float clock_ = 0;
};

}  // namespace rv::game
