#pragma once
// The web hosts the game's own links may open: the maker's site and the pages named in the
// settings (social pages, the store page, the consent service). A link from elsewhere — a
// downloaded page, a changed setting — to any other host is not opened.
#include <string>
#include <vector>

namespace rv::game {

/// The host of an http or https address (lower case, without user, port or brackets); empty for
/// anything else, a scheme-relative "//host/x" included.
std::string webLinkHost(const std::string& url);

/// The allowed hosts, from the settings.
std::vector<std::string> allowedLinkHosts();

/// Whether url is an http or https address on an allowed host (or a subdomain of one), or on
/// alsoHost when given.
bool webLinkAllowed(const std::string& url, const std::string& alsoHost = "");

/// Opens one of the game's links through the device: an http or https address only on an
/// allowed host (or alsoHost), any other only with one of appSchemes. False (and a log line)
/// when refused.
bool openGameLink(const std::string& url, const std::vector<std::string>& appSchemes = {},
                  const std::string& alsoHost = "");

}  // namespace rv::game
