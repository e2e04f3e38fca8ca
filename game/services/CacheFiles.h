#pragma once
// Files of the temporary cache folder: whole reads, last write time on the local clock, and a
// set of files replaced so that a crash never leaves a picture without its companions.
#include "engine/device/Device.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rv::game::cache {

bool exists(const std::string& path);
std::optional<std::string> readAll(const std::string& path);
/// Last write time as a local date and time; none when the file is missing.
std::optional<LocalDateTime> lastWriteLocal(const std::string& path);

/// Replaces `companions` and then `main`, each written whole to a temporary file and renamed
/// over the old one. `main` goes away first and comes back last, so whenever it exists its
/// companions are the ones written with it. Its write time is set to `stamp` (local clock).
bool commitSet(const std::vector<std::pair<std::string, std::string>>& companions,
               const std::pair<std::string, std::string>& main, const LocalDateTime& stamp);

} // namespace rv::game::cache
