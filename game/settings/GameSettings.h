#pragma once
// The maker's web site, a build setting: "makerHost" in assets/settings.json (a host name such as
// "www.example.com", shared with the consent and promotion scripts). Pages are opened through
// the device, over https only.
#include <string>
#include <string_view>

namespace rv::game {

/// The site's base address without a trailing slash, or "" when the setting is missing or is
/// not a plain https address (scheme and host, optionally a port).
std::string makerSite();
/// Opens makerSite() + `path` (which starts with "/"); false, with a log line, when refused.
bool openMakerPage(std::string_view path);
/// Whether `site` is a plain https base address as makerSite() accepts it.
bool isPlainHttpsSite(std::string_view site);

} // namespace rv::game
