/*
 * Converts dates to and from seconds, checks link addresses, and supplies the device services of a
 * desktop run and of a simulated one. Both openUrl versions put the address through schemeAllowed
 * first; then one hands it to the browser or to xdg-open, the other adds it to a list. The
 * simulated clock adds the time that advance collects to its start date in seconds and converts
 * back, so toSeconds and fromSeconds must stay inverses.
 */
#include "engine/device/Device.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace rv {

std::string LocalDateTime::toString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

bool LocalDateTime::parse(const std::string& text, LocalDateTime& out) {
    LocalDateTime t;
    char tail;
    // The length and field widths pin the layout, and tail catches leftovers: "2026-01-01
    // 12:00:0x" fills six numbers and then tail, so sscanf returns 7 and the text is rejected.
    if (text.size() != 19 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                    &t.second, &tail) != 6)
        return false;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 || t.second > 59)
        return false;
    out = t;
    return true;
}

namespace {
// Days from 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int y, int m, int d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 is the count from 0000-03-01 to 1970-01-01. For
    // 1970-01-01, era is 4, yoe 369, doy 306 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
} // namespace

std::int64_t LocalDateTime::toSeconds() const {
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

LocalDateTime LocalDateTime::fromSeconds(std::int64_t s) {
    // Rounds down, not towards zero, so that rem stays in 0..86399: s = -1 gives day -1 and rem
    // 86399, which is 1969-12-31 23:59:59.
    std::int64_t days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
    std::int64_t rem = s - days * 86400;
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    // Takes out the leap days before dividing by 365. For the last day of an era, doe 146096, that
    // leaves 146096 - 100 + 4 - 1 = 145999 and year 399; without the last term it would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    LocalDateTime t;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
    t.hour = static_cast<int>(rem / 3600);
    t.minute = static_cast<int>(rem % 3600 / 60);
    t.second = static_cast<int>(rem % 60);
    return t;
}

std::string urlScheme(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return "";
    std::string scheme = url.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return "";
    for (char& c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "";
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

namespace {
#ifdef __EMSCRIPTEN__
EM_JS(int, openInNewTab, (const char* url), {
    // With noopener the browser returns null even when the tab opened; only a throw is a refusal.
    try { window.open(UTF8ToString(url), "_blank", "noopener,noreferrer"); return 1; } catch (e) { return 0; }
});
#endif
// The scheme arrives lower-cased and is compared exactly, so an entry of allowed must be
// lower-case to match.
bool schemeAllowed(const std::string& url, const std::vector<std::string>& allowed) {
    std::string s = urlScheme(url);
    if (s == "http" || s == "https") return true;
    return !s.empty() && std::find(allowed.begin(), allowed.end(), s) != allowed.end();
}
} // namespace

SystemDevice::SystemDevice(std::uint32_t seed) : rng_(seed) {}

std::filesystem::path SystemDevice::cacheFolder() {
    namespace fs = std::filesystem;
    fs::path dir = cacheDir;
    if (dir.empty()) {
        // The user's own folders only: a shared one (/tmp) would let another user plant files.
        auto absolute = [](const char* v) { return v != nullptr && *v == '/'; };
        const char* xdg = std::getenv("XDG_CACHE_HOME");
        const char* home = std::getenv("HOME");
        const passwd* pw = absolute(xdg) || absolute(home) ? nullptr : getpwuid(getuid());
        if (absolute(xdg)) dir = fs::path(xdg) / "roadvane";
        else if (absolute(home)) dir = fs::path(home) / ".cache" / "roadvane";
        else if (pw != nullptr && absolute(pw->pw_dir)) dir = fs::path(pw->pw_dir) / ".cache" / "roadvane";
        else dir = fallbackCacheDir;
        if (dir.empty()) return dir;
    }
    // Errors go into ec and are not thrown, so the path is returned even when the folder could not
    // be made. Owner-only permissions are set just on a folder missing until now; an existing one
    // keeps its own.
    std::error_code ec;
    if (!fs::exists(dir, ec)) {
        fs::create_directories(dir, ec);
        fs::permissions(dir, fs::perms::owner_all, ec);
    }
    return dir;
}

bool SystemDevice::openUrl(const std::string& url, const std::vector<std::string>& allowedSchemes) {
    if (!schemeAllowed(url, allowedSchemes)) {
        log("Link refused (scheme not allowed): " + url);
        return false;
    }
#ifdef __EMSCRIPTEN__
    // In the page: a new tab, with no handle back to the game's page.
    if (!openInNewTab(url.c_str())) {
        log("The browser blocked the new tab; link not opened: " + url);
        return false;
    }
    return true;
#else
    // An argument vector, never a shell: the address cannot become a command.
    std::string prog = "xdg-open";
    char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log("No program opens links on this system; link not opened: " + url);
        return false;
    }
    // The child must be waited for or it stays a zombie; a thread does it so the game does not
    // block. The result true means xdg-open was started, not that a page opened.
    std::thread([pid] {
        int status;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
#endif
}

int SystemDevice::randomRange(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes both ends, hence the - 1: (0, 3) gives 0, 1 or 2.
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(rng_);
}

float SystemDevice::randomRange(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    return std::uniform_real_distribution<float>(minInclusive, maxInclusive)(rng_);
}

LocalDateTime SystemDevice::now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

SimDevice::SimDevice(std::uint32_t seed, LocalDateTime start) : SystemDevice(seed), start_(start) {}

SimDevice::~SimDevice() {
    std::error_code ec;
    if (!ownCache_.empty()) std::filesystem::remove_all(ownCache_, ec);
}

std::filesystem::path SimDevice::cacheFolder() {
    if (!cacheDir.empty()) return SystemDevice::cacheFolder();
    if (ownCache_.empty()) {
        // A folder of this device alone (mkdtemp makes it private), removed with the device.
        std::string pattern = (std::filesystem::temp_directory_path() / "roadvane-sim-cache-XXXXXX").string();
        // mkdtemp writes the name it made into pattern itself. On failure ownCache_ stays empty
        // and the next call tries again.
        if (mkdtemp(pattern.data()) != nullptr) ownCache_ = pattern;
    }
    return ownCache_;
}

bool SimDevice::openUrl(const std::string& url, const std::vector<std::string>& allowedSchemes) {
    if (!schemeAllowed(url, allowedSchemes)) {
        log("Link refused (scheme not allowed): " + url);
        return false;
    }
    opened.push_back(url);
    return true;
}

LocalDateTime SimDevice::now() {
    return LocalDateTime::fromSeconds(start_.toSeconds() + static_cast<std::int64_t>(elapsed_));
}

std::vector<std::string> SimDevice::takeOpened() {
    // openedRead_ counts the links already handed out, while opened keeps them. Shortening opened
    // from outside would put this start past its end.
    std::vector<std::string> out(opened.begin() + static_cast<std::ptrdiff_t>(openedRead_), opened.end());
    openedRead_ = opened.size();
    return out;
}

} // namespace rv
