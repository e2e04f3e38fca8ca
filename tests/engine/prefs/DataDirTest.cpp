#include "engine/prefs/DataDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace rv {
namespace {

class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) saved_ = v;
    }
    ~EnvGuard() { set(saved_ ? saved_->c_str() : nullptr); }
    void set(const char* value) const {
        if (value != nullptr) setenv(name_, value, 1);
        else unsetenv(name_);
    }

private:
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

} // namespace
} // namespace rv
