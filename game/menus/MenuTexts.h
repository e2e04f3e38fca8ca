#pragma once
// Texts the front end shows and the log lines and analytics events it writes.
namespace rv::game::texts {

inline constexpr const char* Loading = "LOADING...";
inline constexpr const char* StartingGame = "STARTING GAME...";
inline constexpr const char* NoAdManager = "LevelLoader.LevelSceneName - Error ADMANAGER INSTANCE";
inline constexpr const char* MainMenuScene = "MainMenu";
inline constexpr const char* LevelsState = "Levels";
// The record panel.
inline constexpr const char* NoDeliveries = "NO DELIVERIES YET: FINISH A LEVEL TO SEE IT HERE";
// The level cards.
inline constexpr const char* AreaTown = "TOWN";
inline constexpr const char* AreaCountry = "COUNTRY";
inline constexpr const char* AreaPort = "PORT";
inline constexpr const char* AreaPass = "MOUNTAIN PASS";
inline constexpr const char* CarTransport = "CAR TRANSPORT";
inline constexpr const char* StarsHelp =
    "\u2605 FINISH     \u2605 KEEP ALL THE CARGO     \u2605 FINISH IN UNDER 60 % OF THE TIME LIMIT";

} // namespace rv::game::texts

namespace rv::game::events {

inline constexpr const char* PurchaseOf[] = {nullptr, "Cargo2Unlocked", "Cargo3Unlocked", "Cargo4Unlocked",
                                              "Cargo5Unlocked", "Cargo2DriveUnlocked"};
inline constexpr const char* DriveVehicle = "DriveVehicle";

} // namespace rv::game::events
