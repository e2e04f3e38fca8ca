#pragma once
// The remote switches' answer: the whole body is one decimal integer in the 32-bit range, with
// optional white space around it and an optional leading sign.
#include <optional>
#include <string_view>

namespace rv {
class WebRequest;
}

namespace rv::game {

std::optional<int> parseSwitchBody(std::string_view body);

/// What every switch does with its finished request: offline, `offline` is stored under `key`
/// (after `offlineLog`, when given); one whole number is logged and stored; anything else leaves
/// the stored value as it is. The switches' own routines wait for the request (member routines:
/// a shared free-function routine does not assemble with every compiler the tree is built by).
void storeSwitchAnswer(const WebRequest& request, const char* key, int offline, const char* offlineLog = nullptr);

} // namespace rv::game
