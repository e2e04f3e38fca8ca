/*
 * Locks the folder and then a file in it, neither waiting, and keeps both descriptors open because
 * closing them lets the locks go. A lock held elsewhere or a lock file of the wrong kind sets
 * refused_ and gives up what was taken. Other failures leave refused_ false, and the object goes
 * on with the locks it got, perhaps none.
 */
#include "engine/prefs/DataDirLock.h"

#include "engine/base/Log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rv {

namespace {

std::string inUse(const std::filesystem::path& dir) {
    return "the data folder \"" + dir.string() + "\" is in use by another running copy of the game";
}

}  // namespace

DataDirLock::DataDirLock(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // flock belongs to an open file description: a second lock, even in this process, is refused too.
    dirFd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd_ >= 0 && ::flock(dirFd_, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close() may change errno.
        const int error = errno;
        ::close(dirFd_);
        dirFd_ = -1;
        if (error == EWOULDBLOCK) {
            refused_ = true;
            problem_ = inUse(dir);
            return;
        }
        log("data folder \"" + dir.string() + "\": cannot lock the folder (" + std::strerror(error) + ")");
    }
    const std::filesystem::path file = dir / kLockFileName;
    fileFd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // flock needs no write access, so a read-only descriptor will do. ELOOP, a symbolic link,
    // stays in errno for the test below.
    if (fileFd_ < 0 && errno != ELOOP) fileFd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat st {};
    // A failed open is refused only for ELOOP; an opened file is judged by its type, so a
    // directory, opened read-only above, is refused too.
    if (fileFd_ < 0 ? errno == ELOOP : ::fstat(fileFd_, &st) == 0 && !S_ISREG(st.st_mode)) {
        // Whatever it points at is not ours to lock or to create: someone put it there.
        refused_ = true;
        if (fileFd_ >= 0) ::close(fileFd_);
        fileFd_ = -1;
        problem_ =
            "the lock file \"" + file.string() + "\" is not a plain file (a symbolic link?); remove it and start again";
        log("data folder \"" + dir.string() + "\": " + problem_);
        release();
        return;
    }
    if (fileFd_ < 0) {
        if (dirFd_ < 0) {
            problem_ = std::strerror(errno);
            log("data folder \"" + dir.string() + "\": no lock file (" + problem_ +
                "); another copy of the game is not kept out");
        }
        return;
    }
    if (::flock(fileFd_, LOCK_EX | LOCK_NB) == 0) return;
    const int error = errno;
    ::close(fileFd_);
    fileFd_ = -1;
    if (error == EWOULDBLOCK) {
        refused_ = true;
        problem_ = inUse(dir);
        // Drops the folder's lock as well, so a refused object keeps nobody out.
        release();
    } else if (dirFd_ < 0) {
        problem_ = std::strerror(error);
        log("data folder \"" + dir.string() + "\": cannot lock (" + problem_ + "); another copy of the game is not kept out");
    }
}

DataDirLock::~DataDirLock() { release(); }

void DataDirLock::release() {
    if (fileFd_ >= 0) ::close(fileFd_);
    if (dirFd_ >= 0) ::close(dirFd_);
    // Marked closed, so the destructor's call after one in the constructor closes nothing twice.
    fileFd_ = dirFd_ = -1;
}

} // namespace rv
