#pragma once
// One running game per data folder: an advisory lock on a file in the folder, held for the
// life of the object and let go by the system when the process ends, however it ends.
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

    /// False only when another process (or another lock in this one) holds the folder. A folder
    /// that cannot hold a lock file (read-only) does not stop the game: its store reads only.
    bool acquired() const { return !heldElsewhere_; }
    /// Why the lock could not be taken, for a message.
    const std::string& problem() const { return problem_; }

private:
    int fd_ = -1;
    bool heldElsewhere_ = false;
    std::string problem_;
};

} // namespace rv
