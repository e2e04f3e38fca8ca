/*
 * Checks which folders defaultDataDir(), defaultPrefsFile() and cacheFolder() give for a set of
 * environment variables, and that simulated devices do not share a cache folder. The first two
 * tests walk a table: per row they set or unset the variables and then ask again, so an answer
 * remembered from an earlier row would fail. The environment belongs to the whole process, so
 * guards declared before the loop put the old values back when the test ends.
 */
#include "ScratchDir.h"
#include "engine/device/Device.h"
#include "engine/prefs/DataDir.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace rv {
namespace {

// Remembers one environment variable and restores it at scope exit. Unset and empty are kept
// apart: an empty optional makes the destructor unset the variable, while a saved "" is set again
// as "".
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        // Copied into a string, because the pointer from getenv may no longer be valid once set()
        // changes the variable.
        if (const char* v = std::getenv(name)) saved_ = v;
    }
    ~EnvGuard() { set(saved_ ? saved_->c_str() : nullptr); }
    void set(const char* value) const {
        if (value != nullptr) setenv(name_, value, 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; string literals do.
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(DataDir, OverrideThenXdgThenHome) {
    const struct {
        const char* override;
        const char* xdg;
        const char* home;
        const char* expected;
    } rows[] = {
        {"/data/rv", "/xdg", "/home/p", "/data/rv"},
        {"relative/dir", "/xdg", "/home/p", "relative/dir"},
        {nullptr, "/xdg", "/home/p", "/xdg/roadvane"},
        {"", "/xdg", "/home/p", "/xdg/roadvane"},  // set but empty counts as unset
        {nullptr, nullptr, "/home/p", "/home/p/.local/share/roadvane"},
        {nullptr, "", "/home/p", "/home/p/.local/share/roadvane"},
        {nullptr, "xdg-relative", "/home/p", "/home/p/.local/share/roadvane"},  // XDG forbids relative
    };
    EnvGuard override("ROADVANE_DATA_DIR"), xdg("XDG_DATA_HOME"), home("HOME");
    for (const auto& row : rows) {
        override.set(row.override);
        xdg.set(row.xdg);
        home.set(row.home);
        EXPECT_EQ(defaultDataDir(), std::filesystem::path(row.expected))
            << (row.override ? row.override : "-") << " " << (row.xdg ? row.xdg : "-");
        EXPECT_EQ(defaultPrefsFile(), std::filesystem::path(row.expected) / "prefs.sqlite");
    }
}

TEST(CacheFolder, TheUsersOwnFolderNeverASharedOne) {
    test::ScratchDir scratch;
    // Named strings, because the rows below hold pointers into them.
    const std::string x = (scratch.path() / "x").string(), h = (scratch.path() / "h").string();
    // Without HOME the answer depends on the account that runs the test, so the expected folder is
    // worked out here from its password entry.
    const passwd* pw = getpwuid(getuid());
    const std::filesystem::path account = pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/'
                                              ? std::filesystem::path(pw->pw_dir) / ".cache" / "roadvane"
                                              : scratch.path() / "data" / "cache";
    const struct {
        const char* xdg;
        const char* home;
        std::filesystem::path expected;
    } rows[] = {
        {x.c_str(), h.c_str(), scratch.path() / "x" / "roadvane"},
        {nullptr, h.c_str(), scratch.path() / "h" / ".cache" / "roadvane"},
        {"relative", h.c_str(), scratch.path() / "h" / ".cache" / "roadvane"},
        {nullptr, nullptr, account},  // no HOME: the account's home, else the data folder
        {"", "", account},
    };
    EnvGuard xdg("XDG_CACHE_HOME"), home("HOME");
    for (const auto& row : rows) {
        xdg.set(row.xdg);
        home.set(row.home);
        SystemDevice device;
        device.fallbackCacheDir = scratch.path() / "data" / "cache";
        EXPECT_EQ(device.cacheFolder(), row.expected) << (row.xdg ? row.xdg : "-") << " " << (row.home ? row.home : "-");
    }
}

TEST(CacheFolder, EachSimulatedDeviceHasAPrivateOneRemovedWithIt) {
    std::filesystem::path first, second;
    {
        // Both get the same argument, so the folders must differ by something other than that
        // number.
        SimDevice a(7), b(7);
        first = a.cacheFolder();
        second = b.cacheFolder();
        EXPECT_NE(first, second);
        EXPECT_EQ(a.cacheFolder(), first);
        // Exactly mode 0700: one extra bit for group or others fails the comparison.
        EXPECT_EQ(std::filesystem::status(first).permissions(), std::filesystem::perms::owner_all);
    }
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second));
}

} // namespace
} // namespace rv
