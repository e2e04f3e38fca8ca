#pragma once
// Texts, colours and paths of the settings panel, the one-time dialogs and the code exchange.
#include "engine/core/Math.h"

namespace rv::game::settings {

// Option labels.
inline constexpr const char* On = "ON";
inline constexpr const char* Off = "OFF";
inline constexpr const char* Fps30 = "30";
inline constexpr const char* Fps60 = "60";
inline constexpr const char* SteeringWheel = "STEERING WHEEL";
inline constexpr const char* Accelerometer = "ACCELEROMETER";
inline constexpr const char* Arrows = "L/R ARROWS";
inline constexpr const char* GearSemiAutomatic = "SEMI - AUTOMATIC";
inline constexpr const char* GearAutomatic = "AUTOMATIC";
inline constexpr const char* GrassLow = "LOW";
inline constexpr const char* GrassMed = "MED";
inline constexpr const char* GrassHigh = "HIGH";
inline constexpr const char* GrassOff = "OFF";
// The world's look: quality, time of day and weather, by their stored values ("AUTO": the
// device's or the level's own).
inline constexpr const char* LookAuto = "AUTO";
inline constexpr const char* QualityLabels[] = {"LOW", "MEDIUM", "HIGH"};
inline constexpr const char* TimeOfDayLabels[] = {LookAuto, "DAY", "DUSK", "NIGHT"};
inline constexpr const char* WeatherLabels[] = {LookAuto, "CLEAR", "RAIN"};
// SettingsMenu::awake joins this, the stored date and ConsentLineEnd without adding separators, so
// the inner spaces of both pieces must stay.
inline constexpr const char* ConsentLineStart = "ON ";
inline constexpr const char* ConsentLineEnd = " YOU AGREED TO THIS DIALOG";

// Button tints.
inline constexpr Color Green{0, 1, 0, 1};
// The components are red, green, blue and alpha, each from 0 to 1.
inline constexpr Color Red{1, 0, 0, 1};
inline constexpr Color White{1, 1, 1, 1};

// Pages on the maker's site.
inline constexpr const char* PrivacyPolicyPath = "/legal/privacypolicy.html";
// Paths begin with a slash and carry no host.
inline constexpr const char* TermsPath = "/legal/tos.html";
inline constexpr const char* CookiePolicyPath = "/policy.html";

// Code exchange messages.
inline constexpr const char* NeedAllKeys = "YOU NEED TO ENTER ALL THREE KEYS!";
inline constexpr const char* OwnKeyUsed = "YOU CAN'T USE YOUR GENERATED KEY!";
inline constexpr const char* SameKeyTwice = "YOU CAN'T USE SAME KEY FOR TWO OR MORE INPUT FIELDS!";
inline constexpr const char* InvalidKeys = "ONE OR MORE KEYS ARE INVALID!";
inline constexpr const char* BonusUnlocked = "BONUS TRUCK IS UNLOCKED!";

// Resolution label.
inline constexpr const char* ResolutionSeparator = " x ";

} // namespace rv::game::settings
