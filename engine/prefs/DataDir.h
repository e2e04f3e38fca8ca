#pragma once
// Where the game keeps the files it writes (preferences and the like).
#include <filesystem>

namespace rv {

/// File name of the preferences store inside the data folder.
inline constexpr const char* kPrefsFileName = "prefs.sqlite";

/// $ROADVANE_DATA_DIR if set, else $XDG_DATA_HOME/roadvane, else $HOME/.local/share/roadvane.
std::filesystem::path defaultDataDir();

/// The preferences file inside defaultDataDir().
std::filesystem::path defaultPrefsFile();

} // namespace rv
