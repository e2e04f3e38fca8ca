#pragma once
// Names for files the program writes beside earlier ones it must not replace.
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace rv {

/// The local time `t` as "yyyymmdd-HHMMSS" (sorts as it reads).
std::string localTimestamp(std::time_t t);

/// `base` + `extension` when no such file exists yet, else the first free of
/// `base`-2`extension`, `base`-3`extension`, …
std::filesystem::path unusedPath(const std::filesystem::path& base, std::string_view extension);

/// Moves `file` (when it exists) to `file`.1, replacing an older one, so the last run's copy is
/// kept while a new one is written. False with the reason when the move failed.
bool keepPrevious(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace rv
