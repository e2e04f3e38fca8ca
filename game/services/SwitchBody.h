#pragma once
// The remote switches' answer: the whole body is one decimal integer in the 32-bit range, with
// optional white space around it and an optional leading sign.
#include "engine/core/Routine.h"

#include <optional>
#include <string>
#include <string_view>

namespace rv::game {

std::optional<int> parseSwitchBody(std::string_view body);

/// Downloads a remote switch from `url` and stores its number under `key`. Offline, `offline`
/// is stored (after logging `offlineLog`, when given); a body that is not one number leaves
/// the stored value as it was.
Routine fetchRemoteSwitch(std::string url, std::string key, int offline, std::string offlineLog);

} // namespace rv::game
