/*
 * Builds web addresses from the makerHost setting and opens them on the device. openMakerPage asks
 * makerSite for the base, which isPlainHttpsSite must accept, then appends the path; a bad base or
 * path logs a line and returns false.
 */
#include "game/settings/GameSettings.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/device/Device.h"
#include "game/platform/AppSettings.h"

namespace rv::game {

bool isPlainHttpsSite(std::string_view site) {
    constexpr std::string_view scheme = "https://";
    if (site.substr(0, scheme.size()) != scheme) return false;
    std::string_view rest = site.substr(scheme.size());
    if (rest.empty() || rest.size() > 253 || rest.front() == '.' || rest.front() == '-') return false;
    bool port = false;
    for (char c : rest) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (c == ':' && !port) { port = true; continue; }
        if (port && !(c >= '0' && c <= '9')) return false;
        if (!ok) return false;  // no user info, path, query or spaces: they could redirect the link
    }
    return rest.back() != ':';
}

std::string makerSite() {
    // One setting names the maker's site for every script: "makerHost".
    std::string host = appSetting("makerHost");
    std::string site = host.empty() ? std::string() : "https://" + host;
    while (!site.empty() && site.back() == '/') site.pop_back();
    // An empty host fails the scheme check, so it also yields "".
    return isPlainHttpsSite(site) ? site : std::string();
}

bool openMakerPage(std::string_view path) {
    std::string site = makerSite();
    if (site.empty()) {
        log("Settings: makerHost is missing or not a plain host name; link not opened");
        return false;
    }
    if (path.empty() || path.front() != '/') {
        log("Settings: page path must start with /; link not opened");
        return false;
    }
    return engine().device().openUrl(site + std::string(path), {"https"});
}

} // namespace rv::game
