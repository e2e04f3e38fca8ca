// The whole flow across two launches of the real program on one data folder: the first plays
// tests/scenarios/flow_full.jsonl from an empty folder and quits from the main menu; the second
// reads back every key it left and checks the menu starts from them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

/// Runs `roadvane sim --check` on a script with the given data folder; its exit status.
int runChecked(const fs::path& dataDir, const fs::path& script, const fs::path& log) {
    pid_t pid = fork();
    if (pid == 0) {
        if (FILE* f = std::freopen(log.c_str(), "w", stdout)) (void)f;
        execl(ROADVANE_BINARY, ROADVANE_BINARY, "sim", "--check", "--data-dir", dataDir.c_str(), "--script",
              script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FlowRelaunch, KeysOfAWholePlaySurviveQuitAndRelaunch) {
    fs::path dir = fs::temp_directory_path() / ("rv-flow-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path source = ROADVANE_TEST_SOURCE_DIR;
    EXPECT_EQ(runChecked(dir / "data", source / "scenarios/flow_full.jsonl", dir / "first.log"), 0)
        << "first launch: see the expectations printed above";
    ASSERT_TRUE(fs::exists(dir / "data" / "prefs.sqlite")) << "the play stored its keys";
    EXPECT_EQ(runChecked(dir / "data", source / "game/flow/flow_relaunch.jsonl", dir / "second.log"), 0)
        << "second launch: see the expectations printed above";
    fs::remove_all(dir);
}

} // namespace
