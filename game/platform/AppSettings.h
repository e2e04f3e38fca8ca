#pragma once
// Build settings of the game kept out of the code (ad application key, host names): read from
// assets/settings.json, a flat JSON object of strings. A missing file or key gives the fallback.
#include <string>

namespace rv::game {

/// The string setting `key` of assets/settings.json, or `fallback` when absent.
std::string appSetting(const std::string& key, const std::string& fallback = "");

/// Forgets the cached file (tests that write settings).
void reloadAppSettings();

} // namespace rv::game
