/*
 * Builds time-stamped names and keeps earlier files from being overwritten, by picking a free name
 * or by moving the old file aside.
 */
#include "engine/core/FileNames.h"

#include <system_error>

namespace rv {

std::string localTimestamp(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

std::filesystem::path unusedPath(const std::filesystem::path& base, std::string_view extension) {
    std::error_code ec;
    std::filesystem::path candidate = base.string() + std::string(extension);
    // symlink_status looks at a link itself, so a dangling link counts as taken. With "log.txt"
    // taken, the next try is "log-2.txt".
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(candidate, ec)); ++n)
        candidate = base.string() + "-" + std::to_string(n) + std::string(extension);
    return candidate;
}

bool keepPrevious(const std::filesystem::path& file, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return true;
    std::filesystem::rename(file, file.string() + ".1", ec);
    if (ec && error) *error = ec.message();
    return !ec;
}

}  // namespace rv
