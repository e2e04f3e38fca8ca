/*
 * Reads cache files whole and replaces a main file together with its companions. commitSet writes
 * every file to a .tmp sibling through writeTemp, removes the old main file, then renames the
 * companions and finally main into place. syncFolder makes those directory changes durable at the
 * points where their order matters.
 */
#include "game/services/CacheFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace rv::game::cache {
namespace {

// std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2. An isdst of
// -1 lets mktime work out daylight saving for that date.
std::time_t toTimeT(const LocalDateTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// A stamp of -1 leaves the natural write time; mktime also returns -1 when it cannot convert a
// date.
bool writeTemp(const std::string& path, const std::string& bytes, std::time_t stamp = -1) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        // write may accept fewer bytes than asked, so the loop goes on from where it stopped.
        done += static_cast<std::size_t>(n);
    }
    bool ok = true;
    if (stamp != static_cast<std::time_t>(-1)) {
        const struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
        ok = ::futimens(fd, times) == 0;
    }
    // fsync and close stand before ok in their conditions, so both run even after an earlier step
    // failed and the descriptor is released.
    ok = ::fsync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

void syncFolder(const std::string& file) {
    const std::string folder = std::filesystem::path(file).parent_path().string();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// An empty file gives an empty string; nullopt means missing, unreadable or not a regular file.
std::optional<std::string> readAll(const std::string& path) {
    if (!exists(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<LocalDateTime> lastWriteLocal(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    std::tm tm{};
    const std::time_t t = st.st_mtime;
    if (!::localtime_r(&t, &tm)) return std::nullopt;
    return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

bool commitSet(const std::vector<std::pair<std::string, std::string>>& companions,
               const std::pair<std::string, std::string>& main, const LocalDateTime& stamp) {
    auto tempOf = [](const std::string& p) { return p + ".tmp"; };
    // The picture carries the stamp from the start, so it never shows another write time.
    bool ok = writeTemp(tempOf(main.first), main.second, toTimeT(stamp));
    for (auto& [path, bytes] : companions) ok = ok && writeTemp(tempOf(path), bytes);
    if (!ok) {
        ::unlink(tempOf(main.first).c_str());
        for (auto& c : companions) ::unlink(tempOf(c.first).c_str());
        return false;
    }
    ::unlink(main.first.c_str());
    // Puts the removal of main on disk before any companion changes, so a crash cannot bring the
    // old main back beside new companions.
    syncFolder(main.first);
    // A failed rename returns with main absent, which readers see as no cached set.
    for (auto& c : companions)
        if (::rename(tempOf(c.first).c_str(), c.first.c_str()) != 0) return false;
    if (::rename(tempOf(main.first).c_str(), main.first.c_str()) != 0) return false;
    syncFolder(main.first);
    return true;
}

} // namespace rv::game::cache
