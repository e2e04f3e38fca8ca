/*
 * Reduces web addresses to their bare host and compares that with the hosts named in the settings
 * before a link is opened. openGameLink is the entry point: it sends http and https addresses
 * through webLinkAllowed, which builds the allowed list anew on each call, so a changed setting
 * counts at once.
 */
#include "game/services/LinkHosts.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "game/platform/AppSettings.h"

#include <algorithm>
#include <cctype>

namespace rv::game {

std::string webLinkHost(const std::string& url) {
    const std::string scheme = urlScheme(url);
    if (scheme != "http" && scheme != "https") return "";
    const std::size_t start = scheme.size() + 1;
    if (url.compare(start, 2, "//") != 0) return "";
    const std::size_t from = start + 2;
    const std::size_t end = url.find_first_of("/?#\\", from);
    std::string authority = url.substr(from, end == std::string::npos ? std::string::npos : end - from);
    if (const auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    std::string host;
    if (!authority.empty() && authority[0] == '[') {
        // An IPv6 address has colons of its own, so it is taken up to the bracket and not up to
        // the first colon.
        const auto close = authority.find(']');
        if (close == std::string::npos) return "";
        host = authority.substr(1, close - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!host.empty() && host.back() == '.') host.pop_back();  // "host." is the same host
    return host;
}

std::vector<std::string> allowedLinkHosts() {
    std::vector<std::string> hosts;
    auto add = [&hosts](std::string host) {
        for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!host.empty() && std::find(hosts.begin(), hosts.end(), host) == hosts.end())
            hosts.push_back(std::move(host));
    };
    add(appSetting("makerHost", "www.pelmint.example"));
    add(appSetting("consentHost", "adservice.example"));
    for (const char* key : {"facebookPageLink", "youTubeLink", "instagramLink", "appStoreLink"})
        add(webLinkHost(appSetting(key, "")));
    return hosts;
}

bool webLinkAllowed(const std::string& url, const std::string& alsoHost) {
    const std::string host = webLinkHost(url);
    if (host.empty()) return false;
    std::vector<std::string> hosts = allowedLinkHosts();
    // alsoHost may be a full address or a bare host. A bare host is compared as given, so it must
    // be in lower case.
    if (!alsoHost.empty()) hosts.push_back(webLinkHost(alsoHost).empty() ? alsoHost : webLinkHost(alsoHost));
    auto within = [&host](const std::string& allowed) {
        return host == allowed || (host.size() > allowed.size() &&
                                   host.compare(host.size() - allowed.size(), allowed.size(), allowed) == 0 &&
                                   host[host.size() - allowed.size() - 1] == '.');
    };
    return std::any_of(hosts.begin(), hosts.end(), within);
}

bool openGameLink(const std::string& url, const std::vector<std::string>& appSchemes, const std::string& alsoHost) {
    const std::string scheme = urlScheme(url);
    if ((scheme == "http" || scheme == "https") && !webLinkAllowed(url, alsoHost)) {
        log("Link refused (host not allowed): " + url);
        return false;
    }
    // Other schemes skip the host check; the device gets appSchemes to decide on them.
    return engine().device().openUrl(url, appSchemes);
}

}  // namespace rv::game
