// The harness as a separate process: one answer per line, bad lines answered, and a preference
// write that was answered is on disk even when the process is killed right after.
#include "BuildInfo.h"
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the real program behind two pipes and talks to it one line at a time. The constructor forks
// and connects the pipes, ask() sends a command and blocks for its answer, and kill9() ends the
// process and closes both streams. The test runs two such processes in turn on one data folder, so
// the second can only know what the first left on disk.
struct Child {
    pid_t pid = -1;
    FILE* in = nullptr;   // we write commands here
    FILE* out = nullptr;  // and read answers here
    explicit Child(const std::string& dataDir) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            execl(ROADVANE_BINARY, ROADVANE_BINARY, "sim", "--data-dir", dataDir.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers and stream buffers
            // copied from the test process.
            _exit(127);
        }
        // The parent must drop its copies of the child's ends: while it held the answer pipe's
        // write end, fgets in ask() would never see end of file after the program died.
        close(toChild[0]);
        close(fromChild[1]);
        in = fdopen(toChild[1], "w");
        out = fdopen(fromChild[0], "r");
    }
    std::string ask(const std::string& line) {
        std::fputs((line + "\n").c_str(), in);
        // A stream on a pipe is buffered, so without the flush both sides would wait for each
        // other.
        std::fflush(in);
        char buf[8192];
        if (!std::fgets(buf, sizeof buf, out)) return "";
        return buf;
    }
    void kill9() {
        ::kill(pid, SIGKILL);
        // Waits until the process is really gone, so the next one does not share the data folder
        // with it.
        waitpid(pid, nullptr, 0);
        std::fclose(in);
        std::fclose(out);
    }
};

TEST(HarnessProcess, AnswersEveryLineAndAcknowledgedWritesSurviveKill) {
    auto dir = std::filesystem::temp_directory_path() / ("rv-harness-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    {
        Child c(dir.string());
        ASSERT_GT(c.pid, 0);
        EXPECT_NE(c.ask("{not json").find("\"ok\":false"), std::string::npos);
        EXPECT_NE(c.ask("{\"do\":\"frames\",\"n\":2}").find("\"frame\":2"), std::string::npos);
        for (int i = 0; i < 20; ++i) {
            std::string a = c.ask("{\"do\":\"pref\",\"key\":\"Money\",\"int\":" + std::to_string(i) + "}");
            ASSERT_NE(a.find("\"ok\":true"), std::string::npos) << a;
        }
        // SIGKILL cannot be caught, so nothing can be saved on the way out. The last acknowledged
        // value, 19, must already be stored.
        c.kill9();
    }
    {
        Child c(dir.string());
        EXPECT_NE(c.ask("{\"do\":\"pref\",\"key\":\"Money\"}").find("\"int\":19"), std::string::npos);
        c.kill9();
    }
    std::filesystem::remove_all(dir);
}

} // namespace
