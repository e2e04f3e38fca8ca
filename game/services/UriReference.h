#pragma once
// Addresses as RFC 3986 reads them: whether a reference is absolute (has a scheme), and the
// resolution of a relative reference against a base address (section 5.2).
#include <optional>
#include <string>
#include <string_view>

namespace rv::game {

/// True when `ref` starts with a scheme ("https:", "g:") and holds no control characters.
bool isAbsoluteUri(std::string_view ref);

/// `ref` resolved against the absolute address `base`; nullopt when base is not absolute or
/// either holds control characters.
std::optional<std::string> resolveUri(std::string_view base, std::string_view ref);

} // namespace rv::game
