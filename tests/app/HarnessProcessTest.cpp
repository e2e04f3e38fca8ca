// The harness as a separate process: one answer per line, bad lines answered, and a preference
// write that was answered is on disk even when the process is killed right after.
#include "BuildInfo.h"
#include "engine/prefs/DataDirLock.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// One running copy of the game's `sim` command with a pipe for commands and a pipe for answers,
// used in lockstep. A test ends each Child with either finish() or kill9(), once: both close the
// two streams and collect the process, and neither can be called after the other.
struct Child {
    pid_t pid = -1;
    FILE* in = nullptr;   // we write commands here
    FILE* out = nullptr;  // and read answers here
    /// assets: an asset folder of the test's own, else the build tree's.
    explicit Child(const std::string& dataDir, const std::string& assets = "") {
        // In each pair index 0 is the reading end and index 1 the writing end. Commands travel
        // through toChild, answers come back through fromChild.
        int toChild[2], fromChild[2];
        // When a pipe cannot be made, pid stays -1 and the streams stay null, which is why a test
        // can check pid before it asks.
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        pid = fork();
        if (pid == 0) {
            // Standard input and output become the pipes. Standard error is left alone, so the
            // game's messages still show up in the test's own output.
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            // The child must drop its copy of the commands' writing end. If it kept it, its
            // standard input would never reach end of file when finish() closes the parent's end.
            close(toChild[1]);
            close(fromChild[0]);
            // Set after the fork, so only this child sees the other asset folder; the test's own
            // environment and later children are unchanged.
            if (!assets.empty()) setenv("ROADVANE_ASSETS", assets.c_str(), 1);
            // execl returns only when it fails. The child then leaves with _exit, which skips the
            // exit handlers and the unflushed buffers it inherited from the test program.
            execl(ROADVANE_BINARY, ROADVANE_BINARY, "sim", "--data-dir", dataDir.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // The parent gives up the child's ends for the same reason: with a copy of the answers'
        // writing end still open here, reading `out` would never come to an end after the child is
        // gone.
        close(toChild[0]);
        close(fromChild[1]);
        in = fdopen(toChild[1], "w");
        out = fdopen(fromChild[0], "r");
    }
    // Sends one command and blocks until its answer. The flush is needed because the command would
    // otherwise sit in the stream's buffer while both sides wait for each other. The answer keeps
    // its newline; an empty string means the child closed its output. An answer has to fit in
    // 65535 bytes, or its rest would be read as the answer to the next command.
    std::string ask(const std::string& line) {
        std::fputs((line + "\n").c_str(), in);
        std::fflush(in);
        char buf[65536];
        if (!std::fgets(buf, sizeof buf, out)) return "";
        return buf;
    }
    /// Closes the commands; the exit status.
    int finish() {
        // The order matters: closing the commands tells the child there are no more, reading to
        // the end keeps it from blocking on a full pipe while it writes its last answers, and only
        // then is it waited for.
        std::fclose(in);
        while (std::fgetc(out) != EOF) {}
        std::fclose(out);
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal gives -1, which no real exit status can equal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // SIGKILL cannot be caught, so the child gets no chance to save anything on its way out. The
    // wait makes sure the process is really gone, with the locks it held, before the test opens
    // the same data folder again.
    void kill9() {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::fclose(in);
        std::fclose(out);
    }
};

// Two processes share one folder in turn. The first acknowledges twenty writes and is killed, the
// second may know only what reached the disk.
TEST(HarnessProcess, AnswersEveryLineAndAcknowledgedWritesSurviveKill) {
    auto dir = std::filesystem::temp_directory_path() / ("rv-harness-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    {
        Child c(dir.string());
        ASSERT_GT(c.pid, 0);
        EXPECT_NE(c.ask("{not json").find("\"ok\":false"), std::string::npos);
        // The frame number is exactly 2, so the malformed line before it neither ended the process
        // nor ran a frame.
        EXPECT_NE(c.ask("{\"do\":\"frames\",\"n\":2}").find("\"frame\":2"), std::string::npos);
        // The values run from 0 to 19, so the second process has to find 19; an older number would
        // mean that an acknowledged write was lost. Each answer is checked because only an
        // acknowledged write is promised to survive.
        for (int i = 0; i < 20; ++i) {
            std::string a = c.ask("{\"do\":\"pref\",\"key\":\"Money\",\"int\":" + std::to_string(i) + "}");
            ASSERT_NE(a.find("\"ok\":true"), std::string::npos) << a;
        }
        c.kill9();
    }
    {
        Child c(dir.string());
        // A `pref` command without a value reads the key instead of writing it.
        EXPECT_NE(c.ask("{\"do\":\"pref\",\"key\":\"Money\"}").find("\"int\":19"), std::string::npos);
        c.kill9();
    }
    std::filesystem::remove_all(dir);
}

// Both helpers search the raw text of the answer, so they depend on compact JSON with no space
// after the colon.
bool ok(const std::string& answer) { return answer.find("\"ok\":true") != std::string::npos; }
// Asks for the error flag and for part of the message, so a command refused for some other reason
// does not pass.
bool refused(const std::string& answer, const std::string& part) {
    return answer.find("\"ok\":false") != std::string::npos && answer.find(part) != std::string::npos;
}

// One process takes all the rows in turn. After each bad line a plain `state` command must still
// succeed, which shows that the process lives on and that answers still match their commands.
TEST(HarnessProcess, BadBytesDeepNestingAndOutOfRangeNumbersGetAnErrorAndTheNextLineAnAnswer) {
    auto dir = std::filesystem::temp_directory_path() / ("rv-harness-bad-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    {
        // A stored text that is not UTF-8, as another program may leave it.
        Child c(dir.string());
        // The game makes the store and the row itself. An UPDATE that matches no row also returns
        // SQLITE_OK, so without this write the next step would change nothing unnoticed.
        ASSERT_TRUE(ok(c.ask(R"({"do":"pref","key":"Name","string":"x"})")));
        c.kill9();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &db), SQLITE_OK);
        // The three bytes are an A, a byte that UTF-8 never uses, and a B. The cast stores them as
        // text without checking them. The first row below expects the bad byte replaced by U+FFFD
        // and both letters kept.
        EXPECT_EQ(sqlite3_exec(db, "UPDATE string_prefs SET value = CAST(X'41FF42' AS TEXT) WHERE key = 'Name'",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    Child c(dir.string());
    ASSERT_GT(c.pid, 0);
    // The large numbers are chosen for what they would become if cut to 32 bits: 4294967297 is
    // 2^32 + 1 and would turn into 1, -4294967296 would turn into 0, and 18446744073709551615
    // would turn into -1. The refusals for scenes must repeat the number as it was written.
    const struct {
        const char* name;
        std::string line;
        const char* answerHas;  // nullptr: answered ok
    } rows[] = {
        {"stored text not UTF-8", R"({"do":"pref","key":"Name"})", "A\ufffdB"},
        {"raw bytes in a command", "{\"do\":\"node\",\"path\":\"\xff\xfe\"}", "malformed JSON"},
        {"raw bytes outside strings", "{\"do\":\xc3}", "malformed JSON"},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']'), "nested deeper"},
        {"deep nesting inside a command", R"({"do":"call","target":"X","method":"m","args":)" + std::string(50000, '['),
         "nested deeper"},
        {"frames past 32 bits", R"({"do":"frames","n":4294967297})", "must be a whole number of frames"},
        {"frames negative", R"({"do":"frames","n":-1})", "must be a whole number of frames"},
        {"frames huge unsigned", R"({"do":"frames","n":18446744073709551615})", "must be a whole number of frames"},
        {"seconds too many", R"({"do":"seconds","s":1e308})", "must be a number of seconds"},
        {"seconds not a number", R"({"do":"seconds","s":"x"})", "must be a number of seconds"},
        {"scene past 32 bits", R"({"do":"load","scene":4294967297})", "no scene 4294967297"},
        {"scene far negative", R"({"do":"load","scene":-4294967296})", "no scene -4294967296"},
    };
    for (const auto& row : rows) {
        const std::string answer = c.ask(row.line);
        // This row alone is expected to succeed; for the others answerHas is part of an error
        // message.
        if (std::string(row.name) == "stored text not UTF-8") {
            EXPECT_TRUE(ok(answer) && answer.find(row.answerHas) != std::string::npos) << row.name << ": " << answer;
        } else {
            EXPECT_TRUE(refused(answer, row.answerHas)) << row.name << ": " << answer;
        }
        ASSERT_NE(c.ask(R"({"do":"state"})").find("\"ok\":true"), std::string::npos) << "no answer after " << row.name;
    }
    // The `state` commands run no frames, so the first accepted count must give frame 1. Had
    // 4294967297 been cut down to 1 and run, this would be frame 2.
    EXPECT_NE(c.ask(R"({"do":"frames","n":1})").find("\"frame\":1"), std::string::npos) << "a refused count ran frames";
    c.kill9();
    std::filesystem::remove_all(dir);
}

// The test plays the other program: it takes the write lock on the store while the game runs,
// watches a write being refused, lets go, and repeats the same write. The first write comes before
// the lock so that the file and its tables exist.
TEST(HarnessProcess, AWriteHeldBackByAnotherProcesssLockIsAnsweredAsNotSaved) {
    auto dir = std::filesystem::temp_directory_path() / ("rv-harness-lock-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    Child c(dir.string());
    ASSERT_TRUE(ok(c.ask(R"({"do":"pref","key":"Money","int":1})")));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &db), SQLITE_OK);
    // IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first change.
    // Until the COMMIT no other connection can write.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The store tool says so too, with a failing exit status.
    const pid_t tool = fork();
    if (tool == 0) {
        // The tool's output is dropped and only its status counts. 126 and 127 stand for a failed
        // redirect and a failed exec, so neither is mistaken for the 1 expected below.
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
            _exit(126);
        execl(ROADVANE_BINARY, ROADVANE_BINARY, "prefs", "--data-dir", dir.c_str(), "Money", "--int", "3",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int toolStatus = 0;
    ASSERT_EQ(waitpid(tool, &toolStatus, 0), tool);
    EXPECT_TRUE(WIFEXITED(toolStatus) && WEXITSTATUS(toolStatus) == 1) << "status " << toolStatus;
    const std::string held = c.ask(R"({"do":"pref","key":"Money","int":2})");
    EXPECT_TRUE(refused(held, "not saved") && refused(held, "locked")) << held;
    // The running game answers with the new value although the store still holds 1.
    EXPECT_NE(c.ask(R"({"do":"pref","key":"Money"})").find("\"int\":2"), std::string::npos) << "the value is kept";
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The same value goes in again after the lock is gone. The game already had 2 in memory, so
    // reading 2 in the new process below shows that this repeat was really written and not dropped
    // as unchanged.
    EXPECT_TRUE(ok(c.ask(R"({"do":"pref","key":"Money","int":2})")));
    c.kill9();
    Child again(dir.string());
    EXPECT_NE(again.ask(R"({"do":"pref","key":"Money"})").find("\"int\":2"), std::string::npos);
    again.kill9();
    std::filesystem::remove_all(dir);
}

// A refused copy still answers its command with the reason and then ends with a failing status,
// while the first copy goes on writing as before.
TEST(HarnessProcess, ASecondCopyOnTheSameDataFolderIsRefused) {
    auto dir = std::filesystem::temp_directory_path() / ("rv-harness-twice-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    {
        Child first(dir.string());
        ASSERT_TRUE(ok(first.ask(R"({"do":"pref","key":"Money","int":5})")));
        Child second(dir.string());
        const std::string answer = second.ask(R"({"do":"pref","key":"Money","int":10})");
        EXPECT_TRUE(refused(answer, "in use by another running copy")) << answer;
        EXPECT_NE(second.finish(), 0);
        ASSERT_TRUE(ok(first.ask(R"({"do":"pref","key":"Money","int":5})")));
        EXPECT_EQ(first.finish(), 0);
    }
    {
        // The folder is free again once the first copy is gone, even killed.
        rv::DataDirLock held(dir);
        // Here the test process holds the folder itself, through the game's own lock class. The
        // end of the block destroys the lock, so the last Child can open the folder.
        ASSERT_TRUE(held.acquired());
        Child blocked(dir.string());
        EXPECT_TRUE(refused(blocked.ask(R"({"do":"state"})"), "in use"));
        blocked.finish();
    }
    Child c(dir.string());
    EXPECT_NE(c.ask(R"({"do":"pref","key":"Money"})").find("\"int\":5"), std::string::npos);
    c.kill9();
    std::filesystem::remove_all(dir);
}

/// Runs `roadvane prefs --data-dir dir args...`; its exit status, and its standard error in err.
int runPrefsTool(const std::filesystem::path& dir, const std::vector<std::string>& args, std::string& err) {
    // The file lies beside the data folder, not in it, so the redirect works when the folder does
    // not exist yet and adds nothing to its contents.
    const std::filesystem::path errFile = dir.string() + ".tool-err";
    const pid_t tool = fork();
    if (tool == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen(errFile.c_str(), "w", stderr) == nullptr)
            _exit(126);
        // The array only points into strings that live until the exec, and execv needs the null
        // pointer at its end.
        std::vector<const char*> argv{ROADVANE_BINARY, "prefs", "--data-dir", dir.c_str()};
        for (const std::string& a : args) argv.push_back(a.c_str());
        argv.push_back(nullptr);
        // execv takes pointers to non-const characters although it does not change them, hence the
        // cast.
        execv(ROADVANE_BINARY, const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    int status = 0;
    waitpid(tool, &status, 0);
    // Read after the wait, when the tool has written all it will write.
    std::ifstream in(errFile);
    err.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(errFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HarnessProcess, TheFolderLockHoldsWithoutItsFileAndAgainstTheStoreToolAndAPlantedLink) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("rv-harness-lockfile-" + std::to_string(getpid()));
    fs::remove_all(dir);
    {
        Child first(dir.string());
        ASSERT_TRUE(ok(first.ask(R"({"do":"pref","key":"Money","int":8})")));
        // With the name gone, a second copy could create a new file there and lock that one
        // without meeting the first copy's lock. The folder must still count as taken.
        fs::remove(dir / rv::kLockFileName);
        Child second(dir.string());
        EXPECT_TRUE(refused(second.ask(R"({"do":"state"})"), "in use by another running copy"));
        EXPECT_NE(second.finish(), 0);
        std::string err;
        // The tool is held to the same lock: it fails with 1, and the game still reads 8, not 100.
        EXPECT_EQ(runPrefsTool(dir, {"Money", "--int", "100"}, err), 1);
        EXPECT_NE(err.find("in use by another running copy"), std::string::npos) << err;
        EXPECT_NE(first.ask(R"({"do":"pref","key":"Money"})").find("\"int\":8"), std::string::npos);
        EXPECT_EQ(first.finish(), 0);
        // With the game gone the tool writes, and the next game reads what it wrote.
        EXPECT_EQ(runPrefsTool(dir, {"Money", "--int", "100"}, err), 0) << err;
        Child next(dir.string());
        EXPECT_NE(next.ask(R"({"do":"pref","key":"Money"})").find("\"int\":100"), std::string::npos);
        EXPECT_EQ(next.finish(), 0);
    }
    // The name has to be free first, because create_symlink fails on an existing one.
    fs::remove(dir / rv::kLockFileName);
    // The link points to a file that does not exist. Opening it in the usual way with permission
    // to create would make that file, so the test checks both the refusal and that the target
    // never appears.
    fs::create_symlink(dir / "elsewhere", dir / rv::kLockFileName);
    Child planted(dir.string());
    EXPECT_TRUE(refused(planted.ask(R"({"do":"state"})"), "not a plain file"));
    EXPECT_NE(planted.finish(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "elsewhere"))) << "the link's target was created";
    fs::remove_all(dir);
}

TEST(HarnessProcess, AnOverlongLineIsRefusedTheNextAnsweredAndACheckFails) {
    namespace fs = std::filesystem;
    const fs::path work = fs::temp_directory_path() / ("rv-harness-longline-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    {
        // The block closes the script before the fork, so it is complete on disk and the child
        // inherits no unwritten text.
        std::ofstream script(work / "script.jsonl", std::ios::binary);
        script << R"({"do":"frames","n":1})"
               << "\n";
        // 64u << 20 is 67,108,864, so this one line is a little longer than 64 MiB.
        script << R"({"do":"log","junk":")" << std::string((64u << 20) + 16, 'x') << "\"}\n";
        // Frame 2 is this line's frame on top of the first line's; the refused line between them
        // must add none.
        script << R"({"do":"frames","n":1,"expect":{"frame":2}})"
               << "\n";
    }
    const pid_t pid = fork();
    if (pid == 0) {
        if (std::freopen((work / "answers").c_str(), "w", stdout) == nullptr ||
            std::freopen("/dev/null", "w", stderr) == nullptr)
            _exit(126);
        execl(ROADVANE_BINARY, ROADVANE_BINARY, "sim", "--check", "--data-dir", (work / "data").c_str(), "--script",
              (work / "script.jsonl").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The last line's expectation is met, so the failing status comes from the refused line: under
    // --check a refusal counts as a failure.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    std::ifstream in(work / "answers");
    std::vector<std::string> answers;
    for (std::string line; std::getline(in, line);) answers.push_back(line);
    // Three lines in, three answers out. The long line gets one answer and is not split into
    // several commands.
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_TRUE(refused(answers[1], "line too long")) << answers[1];
    EXPECT_NE(answers[2].find("\"frame\":2"), std::string::npos) << answers[2];
    fs::remove_all(work);
}

TEST(HarnessProcess, ADamagedRoadGraphIsALoadFailureNamingTheFile) {
    namespace fs = std::filesystem;
    const fs::path work = fs::temp_directory_path() / ("rv-harness-roads-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    // The rows damage files, so they work on a copy; the build tree's assets are used by other
    // tests.
    fs::copy(fs::path(ROADVANE_BUILD_ASSET_DIR), work / "assets", fs::copy_options::recursive);
    const fs::path graph = work / "assets/roads/area1.json";
    std::ifstream whole(graph, std::ios::binary);
    // Read before the loop first empties the file, since the halved row is cut from this text.
    const std::string text{std::istreambuf_iterator<char>(whole), {}};
    // Several kinds of damage that must end alike. 1e400 is well-formed JSON, but a double ends
    // near 1.8e308, and the last row is sound JSON with a text in place of the number of lanes.
    const struct {
        const char* name;
        std::string content;
    } rows[] = {
        {"emptied", ""},
        {"halved", text.substr(0, text.size() / 2)},
        {"garbage", "\x01\x02 not a road graph"},
        {"number past a double", "{\"laneWidth\": 1e400, \"nodes\": [], \"edges\": []}"},
        {"negative number past a double", "{\"laneWidth\": -1e400, \"nodes\": [], \"edges\": []}"},
        {"a text where a number goes", R"({"nodes": [{"id": "a", "at": [0, 0, 0]}, {"id": "b", "at": [0, 0, 50]}],
                                          "edges": [{"id": "e", "from": "a", "to": "b", "lanes": "two"}]})"},
    };
    for (const auto& row : rows) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the child starts.
        std::ofstream(graph, std::ios::binary | std::ios::trunc) << row.content;
        Child c((work / "data").string(), (work / "assets").string());
        const std::string answer = c.ask(R"({"do":"load","scene":2})");
        EXPECT_TRUE(refused(answer, "failed to load") && refused(answer, "roads/area1.json"))
            << row.name << ": " << answer;
        // A scene that fails to load is an answer like any other; the process itself still ends
        // normally.
        EXPECT_EQ(c.finish(), 0) << row.name;
        fs::remove_all(work / "data");
    }
    fs::remove_all(work);
}

TEST(HarnessProcess, ADamagedPictureIsNamedInTheStateOnceDrawn) {
    namespace fs = std::filesystem;
    const fs::path work = fs::temp_directory_path() / ("rv-harness-picture-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy(fs::path(ROADVANE_BUILD_ASSET_DIR), work / "assets", fs::copy_options::recursive);
    std::ofstream(work / "assets/sprites/ui/button_orange.png", std::ios::binary | std::ios::trunc) << "not a picture";
    Child c((work / "data").string(), (work / "assets").string());
    // The order is to draw first and ask afterwards: the state is expected to name the picture
    // once a screenshot has used it.
    ASSERT_TRUE(ok(c.ask(R"({"do":"frames","n":3})")));
    const std::string shot = c.ask(R"({"do":"screenshot","file":"shot.png"})");
    // The skip returns from the test at once, so the child and the folder are dealt with before
    // it.
    if (!ok(shot)) {
        c.kill9();
        fs::remove_all(work);
        GTEST_SKIP() << "no offscreen drawing here: " << shot;
    }
    EXPECT_TRUE(fs::exists(work / "data" / "screenshots" / "shot.png"))
        << "a picture's name is inside the data folder's screenshots";
    const std::string state = c.ask(R"({"do":"state"})");
    // The searched text ends inside the entry, right after the opening quote of the reason, so the
    // wording of the reason is left open. It also requires this picture to be the first one
    // listed.
    EXPECT_NE(state.find(R"("assetProblems":[{"file":"sprites/ui/button_orange.png","reason":")"), std::string::npos)
        << state;
    EXPECT_NE(c.ask(R"({"do":"log"})").find("sprites/ui/button_orange.png cannot be used"), std::string::npos);
    EXPECT_EQ(c.finish(), 0);
    fs::remove_all(work);
}

}  // namespace
