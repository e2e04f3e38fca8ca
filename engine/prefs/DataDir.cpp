#include "engine/prefs/DataDir.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace rv {

namespace {

const char* nonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

std::filesystem::path homeDir() {
    if (const char* home = nonEmptyEnv("HOME")) return home;
    // Services and cron jobs may run without HOME; the password database still knows it.
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr && *pw->pw_dir != '\0')
        return pw->pw_dir;
    return std::filesystem::current_path();
}

} // namespace

std::filesystem::path defaultDataDir() {
    if (const char* dir = nonEmptyEnv("ROADVANE_DATA_DIR")) return dir;
    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = nonEmptyEnv("XDG_DATA_HOME"); xdg != nullptr && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "roadvane";
    return homeDir() / ".local" / "share" / "roadvane";
}

std::filesystem::path defaultPrefsFile() { return defaultDataDir() / kPrefsFileName; }

} // namespace rv
