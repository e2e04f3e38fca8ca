#pragma once
// Every key of the preferences store, spelled exactly as stored (case-sensitive; the odd
// spellings are part of the saved data and must stay as they are).
namespace rv::game::keys {

// Progress and money.
inline constexpr const char* Money = "Money";
inline constexpr const char* FinishedLevelID = "FinishedLevelID";
inline constexpr const char* PlayCounter = "PlayCounter";
// Hand-off from the menus to a level.
inline constexpr const char* LevelID = "LevelID";
inline constexpr const char* Timer = "Timer";
inline constexpr const char* LevelMoney = "LevelMoney";
inline constexpr const char* MapSection = "MapSection";
inline constexpr const char* SelectedVehicle = "SelectedVehicle";
inline constexpr const char* TransportMoney = "TransportMoney";
inline constexpr const char* NextLevel = "NextLevel";
// Garage and gift eggs.
inline constexpr const char* Vehicle1Unlocked = "Vehicle1Unlocked";
inline constexpr const char* Vehicle2Unlocked = "Vehicle2Unlocked";
inline constexpr const char* Vehicle3Unlocked = "Vehicle3Unlocked";
inline constexpr const char* Vehicle4Unlocked = "Vehicle4Unlocked";
inline constexpr const char* Vehicle5Unlocked = "Vehicle5Unlocked";
inline constexpr const char* VehicleUnlocked[] = {nullptr, Vehicle1Unlocked, Vehicle2Unlocked, Vehicle3Unlocked,
                                                  Vehicle4Unlocked, Vehicle5Unlocked};
inline constexpr const char* Egg1 = "Egg1";
inline constexpr const char* Egg2 = "Egg2";
inline constexpr const char* Egg3 = "Egg3";
inline constexpr const char* Egg4 = "Egg4";
inline constexpr const char* Egg5 = "Egg5";
inline constexpr const char* Eggs[] = {Egg1, Egg2, Egg3, Egg4, Egg5};
inline constexpr const char* UnlockAll = "UnlockAll";
// Options.
inline constexpr const char* SoundCheck = "SoundCheck";
inline constexpr const char* ControlType = "ControlType";
inline constexpr const char* GearMode = "GearMode";
inline constexpr const char* FpsLock = "FpsLock";
inline constexpr const char* Vsync = "Vsync";
inline constexpr const char* FogOnOFF = "FogOnOFF";
inline constexpr const char* VegetationOnOFF = "VegetationOnOFF";
inline constexpr const char* SideObjects = "SideObjects";
inline constexpr const char* ColorFX = "ColorFX";
inline constexpr const char* Grass = "Grass";
inline constexpr const char* Resolution = "Resolution";
inline constexpr const char* ResolutionWidth = "ResolutionWidth";
inline constexpr const char* ResolutionHeight = "ResolutionHeight";
// The world's look, read when a level starts: Quality 0 low, 1 medium, 2 high (missing: by the
// device); TimeOfDay 0 the level's own, 1 day, 2 dusk, 3 night; Weather 0 the level's own,
// 1 clear, 2 rain.
inline constexpr const char* Quality = "Quality";
inline constexpr const char* TimeOfDay = "TimeOfDay";
inline constexpr const char* Weather = "Weather";
// One-time dialogs and prompts.
inline constexpr const char* ControlsDialog = "ControlsDialog";
inline constexpr const char* InfoDialog = "InfoDialog";
inline constexpr const char* Cookies = "Cookies";
inline constexpr const char* RateDialog = "RateDialog";
inline constexpr const char* RateDialogHide = "RateDialogHide";
inline constexpr const char* odabranYes = "odabranYes";
inline constexpr const char* FacebookShared = "FacebookShared";
inline constexpr const char* FacebookInvited = "FacebookInvited";
inline constexpr const char* ShareDialogClosed = "ShareDialogClosed";
inline constexpr const char* InviteDialogClosed = "InviteDialogClosed";
// Consent and advertising.
inline constexpr const char* Consent = "Consent";
inline constexpr const char* DateAndTime = "DateAndTime";
inline constexpr const char* NoAds = "NoAds";
inline constexpr const char* RewardAdWatched = "RewardAdWatched";
inline constexpr const char* AdSelector = "AdSelector";
inline constexpr const char* AdSwitch = "AdSwitch";
inline constexpr const char* AdCountActivator = "AdCountActivator";
// Added by the game beyond the table above; they never change the meaning of a key there.
// Best time of a level finished through its checkpoint, whole seconds: "BestTime" + the level id.
inline constexpr const char* BestTimePrefix = "BestTime";
// The first-level hints done or skipped, one bit each (bit i: hint i in the order shown).
inline constexpr const char* HintsDone = "HintsDone";
// Most stars a level earned at a finish, 1 to 3: "Stars" + the level id.
inline constexpr const char* StarsPrefix = "Stars";
// The achievements earned, one bit each (bit i: achievement i of ProgressRecord's list).
inline constexpr const char* Achievements = "Achievements";
// The map areas a level was delivered in, one bit each (bit a-1: area a).
inline constexpr const char* AreasDelivered = "AreasDelivered";
// The last deliveries, newest first: "level,seconds,cargo kept,money" joined by ';'.
inline constexpr const char* DeliveryLog = "DeliveryLog";
// 1: no camera swing in the menus.
inline constexpr const char* ReduceMotion = "ReduceMotion";
// The player's choice of no network at all (1: every web request fails at once; the ads, the
// switches, the consent query and the promotion fall back as on a failed request).
inline constexpr const char* Offline = "Offline";
// Bonus code exchange.
inline constexpr const char* generiraniKey = "generiraniKey";

} // namespace rv::game::keys
