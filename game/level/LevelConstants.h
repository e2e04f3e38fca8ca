#pragma once
// Texts and numbers that more than one level script uses (the tags are in game/platform/Tags.h).
#include "game/platform/Money.h"  // addMoney, used by the level scripts
#include "game/platform/Tags.h"   // tags::, used by the level scripts

namespace rv::game {

/// The level outside the progression: no cargo bonus, never stored as progress.
inline constexpr int kTransportLevelId = 530;

/// The causes the end screens name (and the harness reads back as the panel's end reason).
namespace causes {
inline constexpr const char* HitACar = "You hit a car";
inline constexpr const char* IntoWater = "The truck went into the water";
inline constexpr const char* OverTheEdge = "The truck went over the edge";
inline constexpr const char* CargoHitBridge = "The cargo hit the bridge";
inline constexpr const char* HitTheCargo = "You hit the cargo on the truck";
inline constexpr const char* TimeIsUp = "Time is up";
inline constexpr const char* Crashed = "You crashed";
inline constexpr const char* MissedCheckpoint = "You missed the checkpoint";
inline constexpr const char* Delivered = "Delivered";
}  // namespace causes

/// The first-level hints, by the names the harness reads.
namespace hints {
inline constexpr const char* GetIn = "getIn";
inline constexpr const char* GasAndBrake = "gasAndBrake";
inline constexpr const char* FollowArrow = "followArrow";
inline constexpr const char* ParkInBay = "parkInBay";
inline constexpr const char* HouseOnFoot = "houseOnFoot";
}  // namespace hints

/// The cargo warning of the driving panel.
inline constexpr const char* kCargoShiftingText = "CARGO SHIFTING!";

} // namespace rv::game
