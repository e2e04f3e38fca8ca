#pragma once
// Launches of the real program (`roadvane sim --check`) for the flow tests.
#include "BuildInfo.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace rv::test {

/// Starts `roadvane sim --check --script script` with its answers written to `log`; the data
/// folder is `dataDir`, or a fresh one when empty. The child's pid (-1 when it cannot start).
inline pid_t startSim(const std::filesystem::path& script, const std::filesystem::path& log,
                      const std::filesystem::path& dataDir = {}) {
    pid_t pid = fork();
    if (pid == 0) {
        if (FILE* f = std::freopen(log.c_str(), "w", stdout)) (void)f;
        if (dataDir.empty())
            execl(ROADVANE_BINARY, ROADVANE_BINARY, "sim", "--check", "--fresh-data-dir", "--script", script.c_str(),
                  static_cast<char*>(nullptr));
        else
            execl(ROADVANE_BINARY, ROADVANE_BINARY, "sim", "--check", "--data-dir", dataDir.c_str(), "--script",
                  script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

/// Waits for a started child; its exit status (-1 when it did not exit normally).
inline int waitSim(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace rv::test
