#pragma once
// Tags, texts and analytics names that more than one level script uses.
#include "game/platform/Money.h"  // addMoney, used by the level scripts

namespace rv::game {

namespace tags {
inline constexpr const char* Parking = "Parking";
inline constexpr const char* Crash = "Crash";
inline constexpr const char* Checkpoint1 = "Checkpoint1";
inline constexpr const char* Egg1 = "Egg1";
inline constexpr const char* Egg2 = "Egg2";
inline constexpr const char* Egg3 = "Egg3";
inline constexpr const char* Egg4 = "Egg4";
inline constexpr const char* Egg5 = "Egg5";
inline constexpr const char* Eggs[] = {Egg1, Egg2, Egg3, Egg4, Egg5};
inline constexpr const char* TrafficCar = "TrafficCar";
inline constexpr const char* Cargo = "Cargo";
inline constexpr const char* Player = "Player";
inline constexpr const char* Finish = "Finish";
} // namespace tags

/// The level outside the progression: no cargo bonus, never stored as progress.
inline constexpr int kTransportLevelId = 530;

} // namespace rv::game
