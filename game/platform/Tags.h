#pragma once
// The node tags the scripts look for, each defined once (the scene files use the same texts).
namespace rv::game::tags {

inline constexpr const char* Parking = "Parking";
inline constexpr const char* Crash = "Crash";
inline constexpr const char* Checkpoint1 = "Checkpoint1";
inline constexpr const char* Egg1 = "Egg1";
inline constexpr const char* Egg2 = "Egg2";
inline constexpr const char* Egg3 = "Egg3";
inline constexpr const char* Egg4 = "Egg4";
inline constexpr const char* Egg5 = "Egg5";
inline constexpr const char* Eggs[] = {Egg1, Egg2, Egg3, Egg4, Egg5};
inline constexpr const char* TrafficCar = "TrafficCar";  ///< every vehicle that drives by itself
inline constexpr const char* Cargo = "Cargo";
inline constexpr const char* Player = "Player";
inline constexpr const char* Finish = "Finish";

} // namespace rv::game::tags
