#pragma once
// The parking guide on the driving panel near the bay: the metres from the truck's leading end
// (its rear while in reverse) to the bay's line, and whether the truck stands straight with the
// bay ("STRAIGHT ✓") or which way and how far to straighten ("STRAIGHTEN ◀ 12°"). With the
// reversing sensors: the metres to the nearest obstacle behind while in reverse.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"
#include "engine/ui/UiText.h"

#include <string>

namespace rv::game {

class ParkingGuide : public Behaviour {
public:
    static Ref<ParkingGuide> instance;

    Ref<SceneNode> panel;        ///< shown within `within` metres of the bay
    Ref<UiText> distanceText;    ///< "BAY 8 m"
    Ref<UiText> straightText;    ///< "STRAIGHT ✓", "STRAIGHTEN ◀ 12°"
    Ref<SceneNode> sensorPanel;  ///< shown in reverse with an obstacle in the sensors' range
    Ref<UiText> sensorText;      ///< "▮▮▮  1.8 m"
    float within = 45;           ///< metres to the bay at which the guide shows
    float straightDegrees = 6;   ///< at most this far off the bay's line counts as straight
    float refreshSeconds = 0.1f;

    bool shown() const { return panel && panel->activeInHierarchy(); }
    float metres() const { return metres_; }
    /// Degrees from the bay's line to the truck's (positive: its nose points right of it).
    float angle() const { return angle_; }
    bool straight() const { return std::abs(angle_) <= straightDegrees; }
    /// Metres behind from the sensors (-1: nothing in range or not reversing).
    float behind() const { return behind_; }

    void awake() override;
    void onDestroy() override;
    void lateUpdate() override;

private:
    float metres_ = 0, angle_ = 0, behind_ = -1;
    float sinceRefresh_ = 1e9f;
};

}  // namespace rv::game
