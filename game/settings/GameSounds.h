#pragma once
// The game's own sounds, synthesised on first use and registered by name in the clip library,
// so scene files set clip fields with these names ("clip": "ambient").
namespace rv::game::sounds {

inline constexpr const char* Click = "click";          // button press
inline constexpr const char* Pickup = "pickup";        // gift egg, parked car
inline constexpr const char* Ambient = "ambient";      // level background loop
inline constexpr const char* EngineHum = "engineHum";  // vehicle engine loop (pitch follows speed)
inline constexpr const char* MenuMusic = "menuMusic";  // main-menu music loop
inline constexpr const char* BrakeSqueal = "brakeSqueal";  // hard braking at speed
inline constexpr const char* ReverseBeep = "reverseBeep";  // one beep of the reversing warning
inline constexpr const char* TyreScreech = "tyreScreech";  // tyres on a hard turn
inline constexpr const char* ImpactLight = "impactLight";  // a knock
inline constexpr const char* ImpactHeavy = "impactHeavy";  // a crash
inline constexpr const char* Horn = "horn";                // the truck's horn
inline constexpr const char* TurnChime = "turnChime";      // a turn announced on the panel
inline constexpr const char* CargoCreak = "cargoCreak";    // the load straining at its place

/// Registers the generators (done at start-up by a static initialiser; safe to call again).
void registerGameSounds();

} // namespace rv::game::sounds
