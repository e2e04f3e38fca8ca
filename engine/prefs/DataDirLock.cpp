#include "engine/prefs/DataDirLock.h"

#include "engine/base/Log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rv {

DataDirLock::DataDirLock(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path file = dir / kLockFileName;
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) {
        problem_ = std::strerror(errno);
        log("data folder \"" + dir.string() + "\": no lock file (" + problem_ + "); another copy of the game is not kept out");
        return;
    }
    // flock belongs to this open file: a second lock, even in this process, is refused too.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    const int error = errno;
    if (error == EWOULDBLOCK) {
        heldElsewhere_ = true;
        problem_ = "the data folder \"" + dir.string() + "\" is in use by another running copy of the game";
    } else {
        problem_ = std::strerror(error);
        log("data folder \"" + dir.string() + "\": cannot lock (" + problem_ + "); another copy of the game is not kept out");
    }
    ::close(fd_);
    fd_ = -1;
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace rv
