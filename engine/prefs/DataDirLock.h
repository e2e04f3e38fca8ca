#pragma once
// One running game per data folder: advisory locks on the folder itself and on a file in it,
// held for the life of the object and let go by the system when the process ends, however it
// ends. The folder's own lock holds even when the lock file is deleted or replaced; the file's
// keeps out older copies of the game, which lock only the file.
#include <filesystem>
#include <string>

namespace rv {

/// File name of the lock inside the data folder.
inline constexpr const char* kLockFileName = "roadvane.lock";

class DataDirLock {
public:
    /// Tries to take the lock of `dir` (creating the folder and the file when needed).
    explicit DataDirLock(const std::filesystem::path& dir);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    /// False when another process (or another lock in this one) holds the folder, or when the
    /// lock file is not a plain file (a symbolic link planted there). A folder that cannot hold
    /// a lock file (read-only) does not stop the game: its store reads only.
    bool acquired() const { return !refused_; }
    /// Why the lock could not be taken, for a message.
    const std::string& problem() const { return problem_; }

private:
    void release();
    int dirFd_ = -1;
    int fileFd_ = -1;
    bool refused_ = false;
    std::string problem_;
};

} // namespace rv
