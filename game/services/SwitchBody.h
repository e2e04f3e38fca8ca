#pragma once
// The remote switches' answer: the whole body is one decimal integer in the 32-bit range, with
// optional white space around it and an optional leading sign.
#include <optional>
#include <string_view>

namespace rv::game {

std::optional<int> parseSwitchBody(std::string_view body);

} // namespace rv::game
