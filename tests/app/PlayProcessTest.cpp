// `roadvane play` as the player starts it (SDL's offscreen video driver): a scene file that
// cannot be read is shown and reported, so is a damaged picture, and a second copy on a data
// folder in use is refused. Every start that cannot go on says why in one line and fails: no
// display, no OpenGL, a missing scene, asset folder or font; a usage error exits 2; with no
// display named at all a plain start plays the headless demo; --offline makes no request.
#include "BuildInfo.h"
#include "engine/prefs/DataDir.h"
#include "engine/prefs/DataDirLock.h"
#include "engine/prefs/SqlitePrefStore.h"
#include "engine/render/ImageCodec.h"
#include "support/TestTempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What one run left behind. The status stays -1 when the process could not be started or was ended
// by a signal, so such a run matches none of the statuses the tests expect.
struct PlayRun {
    int status = -1;
    std::string err;
    std::string out;
};

// The child's environment: a value sets a variable, nullopt removes it.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// A file that cannot be opened gives an empty string, not an error; the search or the decoding
// that follows then fails the test.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Starts the game in a child process, waits for it to end and collects its two outputs. There is
// no time limit, so the arguments or the start itself must make the run finish. Each call in the
// same work folder overwrites the outputs of the one before.
PlayRun play(const fs::path& work, std::vector<std::string> args, const EnvChanges& env = {}) {
    const fs::path errFile = work / "stderr.txt", outFile = work / "stdout.txt";
    pid_t pid = fork();
    if (pid == 0) {
        // This default comes before the caller's changes, so a test can replace it or take it
        // away. The audio settings come after them and hold in every run.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        for (const auto& [name, value] : env) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Under AddressSanitizer: Mesa leaks a few bytes when SDL unloads the GL driver at exit.
        const char* asan = std::getenv("ASAN_OPTIONS");
        // Added to the options already there, not put in their place: abort_on_error=1 becomes
        // abort_on_error=1:detect_leaks=0.
        setenv("ASAN_OPTIONS", ((asan != nullptr ? std::string(asan) + ":" : std::string()) + "detect_leaks=0").c_str(), 1);
        // The child's outputs go to files, so the parent does not have to empty pipes while it
        // waits.
        if (std::freopen(errFile.c_str(), "w", stderr) == nullptr ||
            std::freopen(outFile.c_str(), "w", stdout) == nullptr)
            _exit(126);
        // The pointers lead into args, which is the function's own copy and so may be handed out
        // as writable text. The null pointer marks the end for execv.
        std::vector<char*> argv{const_cast<char*>(ROADVANE_BINARY), const_cast<char*>("play")};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(ROADVANE_BINARY, argv.data());
        _exit(127);
    }
    PlayRun run;
    int status = 0;
    // Only a normal exit sets the status; one ended by a signal keeps the -1.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.err = readFile(errFile);
    run.out = readFile(outFile);
    return run;
}

/// The share of dark red pixels in the top 120 rows, where the notice's strip lies (its lines of
/// text, as many as the names and paths in it need, cover the rest).
double topStripRedShare(const rv::Image& image) {
    // Counts over the first 120 rows, or all of them in a lower picture. A picture without pixels
    // gives 0 instead of a division by zero.
    std::size_t red = 0, all = 0;
    for (int y = 0; y < 120 && y < image.height; ++y)
        for (int x = 0; x < image.width; ++x, ++all) {
            // Four bytes a pixel, row after row. In a picture 100 wide, the pixel at x 5 in row 2
            // starts at (2 * 100 + 5) * 4 = 820. The cast makes the whole product a size_t.
            const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
            // Red must be above 60 and more than three times both green and blue. (90, 20, 20)
            // counts; (200, 100, 90) does not, as 200 is below 300, and neither does white text.
            if (p[0] > 60 && p[0] > 3 * p[1] && p[0] > 3 * p[2]) ++red;
        }
    return all == 0 ? 0 : static_cast<double>(red) / static_cast<double>(all);
}

// Gives each test a folder of its own for the copied assets, the data folder, the outputs and the
// screenshots. Tests that need a window look at their run with noWindow() first and skip when the
// machine has none.
class PlayProcess : public testing::Test {
protected:
    // A short name: the data folder's path is shown on screen, and a long one wraps over the
    // rows a test looks at.
    rv::test::TestTempDir dir{"play"};
    // Initialised from dir, so it must stay declared after it.
    const fs::path work = dir.path();
    // No offscreen GL on this machine: the tests that need a window are skipped.
    static bool noWindow(const PlayRun& r) {
        // These are the game's own messages for a window or a context that could not be made, so a
        // change of their wording has to be repeated here.
        return r.err.find("cannot open a window") != std::string::npos ||
               r.err.find("no OpenGL 3.3 context") != std::string::npos;
    }
};

// The damaged file lies in a copy given with --scenes-dir, while the rest of the assets stay as
// built. The failure has to reach the exit status, standard error and the log.
TEST_F(PlayProcess, ADamagedSceneFileIsShownReportedAndEndsWithAFailure) {
    const fs::path scenes = work / "scenes";
    fs::copy(fs::path(ROADVANE_BUILD_ASSET_DIR) / "scenes", scenes, fs::copy_options::recursive);
    const std::string start = readFile(scenes / "start.json");
    // The text was read in full before this stream empties the file. Half of a JSON object lacks
    // its closing brace, so it cannot be parsed.
    std::ofstream(scenes / "start.json", std::ios::trunc) << start.substr(0, start.size() / 2);
    const fs::path data = work / "data";
    // The frame count makes the run end by itself, which play() relies on.
    const PlayRun r = play(work, {"--data-dir", data.string(), "--scenes-dir", scenes.string(), "--frames", "5"});
    if (noWindow(r)) GTEST_SKIP() << "no offscreen window here: " << r.err;
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("failed to load"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("start.json"), std::string::npos) << r.err;
    const std::string log = readFile(data / "roadvane.log");
    EXPECT_NE(log.find("failed to load"), std::string::npos) << "the engine log is kept in the data folder";
}

TEST_F(PlayProcess, ADamagedPictureIsNamedOnScreenOnStandardErrorAndInTheLog) {
    const fs::path assets = work / "assets";
    fs::copy(fs::path(ROADVANE_BUILD_ASSET_DIR), assets, fs::copy_options::recursive);
    // The contents begin with the signature of a real PNG file and go on with junk, so a look at
    // the first bytes alone would accept them.
    std::ofstream(assets / "sprites/ui/button_orange.png", std::ios::binary | std::ios::trunc) << "\x89PNG\r\n\x1a\n garbage";
    const fs::path data = work / "data", shot = work / "shot.png";
    const PlayRun r = play(work, {"--assets", assets.string(), "--data-dir", data.string(), "--frames", "8",
                                  "--screenshot", shot.string()});
    if (noWindow(r)) GTEST_SKIP() << "no offscreen window here: " << r.err;
    // Unlike a damaged scene, a damaged picture is only reported, and the run still ends with 0.
    EXPECT_EQ(r.status, 0) << "a bad picture does not stop the game: " << r.err;
    EXPECT_NE(r.err.find("sprites/ui/button_orange.png cannot be used"), std::string::npos) << r.err;
    EXPECT_NE(readFile(data / "roadvane.log").find("sprites/ui/button_orange.png"), std::string::npos);
    // The notice strip across the top of the window: dark red between its lines of text.
    std::string error;
    const std::string png = readFile(shot);
    auto image = rv::decodeImage({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}, &error);
    ASSERT_TRUE(image) << error;
    // The strip's text covers part of its rows, so the test asks for more than 60 percent of red,
    // not for all of it.
    EXPECT_GT(topStripRedShare(*image), 0.6) << "the top rows of the window are the notice's strip";
}

// Both signs are tried because they overflow to different infinities.
TEST_F(PlayProcess, ANumberPastADoubleInASceneIsShownReportedAndEndsWithAFailure) {
    for (const char* number : {"1e400", "-1e400"}) {
        const fs::path scenes = work / "scenes";
        // Each pass starts from a fresh copy; otherwise the second would add its number to a file
        // the first had already changed.
        fs::remove_all(scenes);
        fs::copy(fs::path(ROADVANE_BUILD_ASSET_DIR) / "scenes", scenes, fs::copy_options::recursive);
        std::string start = readFile(scenes / "start.json");
        // Puts a member right after the first brace, so the start reads {"comment": 1e400, and the
        // rest of the object follows unchanged. The number is then the only thing wrong with the
        // file.
        start.replace(start.find('{'), 1, std::string("{\"comment\": ") + number + ",");
        std::ofstream(scenes / "start.json", std::ios::trunc) << start;
        const fs::path data = work / "data";
        const PlayRun r = play(work, {"--data-dir", data.string(), "--scenes-dir", scenes.string(), "--frames", "5"});
        if (noWindow(r)) GTEST_SKIP() << "no offscreen window here: " << r.err;
        EXPECT_EQ(r.status, 1) << number << ": " << r.err;
        // The error is placed at the root, "/", and not at the comment member: the whole file is
        // rejected while it is parsed.
        EXPECT_NE(r.err.find("start.json: /: not valid JSON"), std::string::npos) << number << ": " << r.err;
    }
}

TEST_F(PlayProcess, ABrokenShaderOrSettingsFileIsNamedOnScreenAndTheGameGoesOn) {
    // Each file is paired with the text that must name it. The shader is reported by its name
    // without the .frag ending.
    const struct {
        const char* file;
        const char* named;
    } rows[] = {
        {"settings.json", "settings.json cannot be used"},
        {"shaders/standard.frag", "shaders/standard cannot be used"},
    };
    for (const auto& row : rows) {
        const fs::path assets = work / "assets";
        // A fresh copy for each row, so that the settings damaged in the first one cannot bring up
        // the notice in the second.
        fs::remove_all(assets);
        fs::copy(fs::path(ROADVANE_BUILD_ASSET_DIR), assets, fs::copy_options::recursive);
        // The same text serves for both files, as it is neither JSON nor shader source.
        std::ofstream(assets / row.file, std::ios::binary | std::ios::trunc) << "{ this is not what it should be";
        const fs::path data = work / "data", shot = work / "shot.png";
        const PlayRun r = play(work, {"--assets", assets.string(), "--data-dir", data.string(), "--scene", "1",
                                      "--frames", "8", "--screenshot", shot.string()});
        if (noWindow(r)) GTEST_SKIP() << "no offscreen window here: " << r.err;
        EXPECT_EQ(r.status, 0) << row.file << ": " << r.err;
        EXPECT_NE(r.err.find(row.named), std::string::npos) << row.file << ": " << r.err;
        std::string error;
        const std::string png = readFile(shot);
        auto image = rv::decodeImage({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}, &error);
        ASSERT_TRUE(image) << error;
        EXPECT_GT(topStripRedShare(*image), 0.6) << row.file << ": the notice's strip is across the top of the window";
    }
}

TEST_F(PlayProcess, AStoreHeldByAnotherProgramIsToldOnScreenAndOnStandardError) {
    const fs::path data = work / "data";
    {
        // The first run creates the store that is locked below and shows whether a window can be
        // opened at all, before any lock is held.
        const PlayRun first = play(work, {"--data-dir", data.string(), "--frames", "3"});
        if (noWindow(first)) GTEST_SKIP() << "no offscreen window here: " << first.err;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data / "prefs.sqlite").c_str(), &db), SQLITE_OK);
    // The lock is held for the whole of the next run, so the game has to start and finish without
    // being able to save.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const fs::path shot = work / "shot.png";
    const PlayRun r = play(work, {"--data-dir", data.string(), "--frames", "8", "--screenshot", shot.string()});
    // Released as soon as the run is over and before the checks, one of which can leave the test
    // early.
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // A store that cannot be written does not end the game; the player is told and the run still
    // succeeds.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("PROGRESS CANNOT BE SAVED NOW: THE SAVED GAME IS IN USE BY ANOTHER PROGRAM"),
              std::string::npos)
        << r.err;
    std::string error;
    const std::string png = readFile(shot);
    auto image = rv::decodeImage({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}, &error);
    ASSERT_TRUE(image) << error;
    EXPECT_GT(topStripRedShare(*image), 0.6) << "the notice's strip is across the top of the window";
}

// The counterpart to the damaged starts: with the assets as built the same kind of run must end
// with 0, so a 1 elsewhere comes from the damage.
TEST_F(PlayProcess, AnUndamagedStartEndsWellAndLeavesTheLog) {
    const fs::path data = work / "data";
    const PlayRun r = play(work, {"--data-dir", data.string(), "--frames", "3"});
    if (noWindow(r)) GTEST_SKIP() << "no offscreen window here: " << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(data / "roadvane.log"));
}

TEST_F(PlayProcess, ASecondCopyOnADataFolderInUseSaysSoAndFails) {
    const fs::path data = work / "data";
    // The test process stands in for the first copy by taking the game's own lock on the folder,
    // and keeps it until the test ends.
    rv::DataDirLock first(data);
    ASSERT_TRUE(first.acquired());
    const PlayRun r = play(work, {"--data-dir", data.string(), "--frames", "3"});
    if (noWindow(r)) GTEST_SKIP() << "no offscreen window here: " << r.err;
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("in use by another running copy"), std::string::npos) << r.err;
}

// The window's colour near its lower left corner: the start-failure panel is dark red there.
bool showsTheFailurePanel(const fs::path& shot) {
    // A screenshot that was never written reads as empty and cannot be decoded, so it counts as no
    // panel.
    const std::string png = readFile(shot);
    auto image = rv::decodeImage({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()});
    if (!image) return false;
    // The pixel four columns in, in the fourth row from the bottom; in a picture 720 high that is
    // row 716.
    const std::uint8_t* p = &image->rgba[(static_cast<std::size_t>(image->height - 4) * image->width + 4) * 4];
    // The same proportions as for the notice's strip, but red only has to pass 20, so a darker red
    // is accepted here.
    return p[0] > 20 && p[0] > 3 * p[1] && p[0] > 3 * p[2];
}

TEST_F(PlayProcess, AStartThatCannotGoOnSaysWhyInOneLineShowsItAndFails) {
    fs::create_directories(work / "fonts");  // a font folder without the fonts
    // One way for a start to fail: args are added to the common arguments, env changes the child's
    // environment, and says is the text that standard error must contain.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        EnvChanges env;
        const char* says;
    };
    const Case cases[] = {
        {"a start scene not in the build table", {"--scene", "99"}, {}, "there is no scene 99 in the build table"},
        {"a missing asset folder",
         {},
         {{"ROADVANE_ASSETS", (work / "no-assets").string()}},
         "does not exist or holds no scenes"},
        {"a missing font", {}, {{"ROADVANE_FONT_DIR", (work / "fonts").string()}}, "install fonts-dejavu-core"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path shot = work / "shot.png";
        // Without this, the picture left by the previous case could pass for this one's.
        fs::remove(shot);
        std::vector<std::string> args = {"--data-dir", (work / "data").string(), "--frames",
                                         "3",          "--screenshot",           shot.string()};
        // The case's arguments follow the common ones, so each run still has its frame limit and
        // its screenshot.
        args.insert(args.end(), c.args.begin(), c.args.end());
        const PlayRun r = play(work, args, c.env);
        if (noWindow(r)) GTEST_SKIP() << "no offscreen window here: " << r.err;
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(showsTheFailurePanel(shot)) << "the reason is shown in the window too";
    }
}

TEST_F(PlayProcess, NoDisplayOrNoOpenGlFailsWithWhatToDo) {
    const fs::path data = work / "data", shot = work / "shot.png";
    // An ordinary run decides about skipping. The cases below cannot do that themselves, since
    // they are meant to produce the very messages that noWindow() looks for.
    const PlayRun normal = play(work, {"--data-dir", data.string(), "--frames", "2"});
    if (noWindow(normal)) GTEST_SKIP() << "no offscreen window here: " << normal.err;
    struct Case {
        const char* what;
        EnvChanges env;
        std::vector<const char*> says;
    };
    // Removing SDL_VIDEODRIVER undoes the offscreen default that play() sets, and removing
    // WAYLAND_DISPLAY keeps a desktop session's display from being used instead. Each list holds
    // the cause and the remedy, and both must be in the message.
    const Case cases[] = {
        {"no OpenGL driver",
         {{"SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so.1"}},
         {"no OpenGL 3.3 context", "install libgl1"}},
        {"a display that cannot be opened",
         {{"SDL_VIDEODRIVER", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"DISPLAY", ":64999"}},
         {"cannot open a window", "\":64999\"", "xvfb-run"}},
        {"no display at all, in a check run",
         {{"SDL_VIDEODRIVER", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"DISPLAY", std::nullopt}},
         {"no display is set", "xvfb-run"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed for the last check of the loop, which would otherwise find an earlier picture.
        fs::remove(shot);
        const PlayRun r =
            play(work, {"--data-dir", data.string(), "--frames", "3", "--screenshot", shot.string()}, c.env);
        // With a frame count and a screenshot asked for, even the case without any display has to
        // fail; the next test leaves both out and gets the demo instead.
        EXPECT_EQ(r.status, 1) << r.err;
        for (const char* text : c.says) EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("roadvane play: "), std::string::npos);
        EXPECT_FALSE(fs::exists(shot)) << "nothing was drawn, so no picture claims otherwise";
    }
}

TEST_F(PlayProcess, WithNoDisplayNamedAtAllAPlainStartSaysSoAndPlaysTheDemo) {
    // A short demo script of its own: the whole drive is scenario.demo's (minutes under the
    // sanitizers); here the fallback runs the demo, checked, and prints the summary after it.
    const fs::path assets = work / "assets";
    // The assets are copied because the demo script in them is replaced, twice.
    fs::copy(fs::path(ROADVANE_BUILD_ASSET_DIR), assets, fs::copy_options::recursive);
    std::ofstream(assets / "demo" / "demo.jsonl", std::ios::trunc)
        << "{\"do\":\"frames\",\"n\":3}\n{\"do\":\"state\",\"expect\":{\"scene\":0}}\n";
    const EnvChanges noDisplay = {
        {"SDL_VIDEODRIVER", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"DISPLAY", std::nullopt}};
    // No frame count and no screenshot are given, which makes this the plain start that may fall
    // back to the demo. The end of the script ends the run.
    const PlayRun r = play(work, {"--assets", assets.string(), "--data-dir", (work / "data").string()}, noDisplay);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("no display is set"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("headless demo"), std::string::npos) << r.err;
    // The first command runs three frames, so its answer must carry frame 3.
    EXPECT_NE(r.out.find("{\"ok\":true,\"value\":{\"frame\":3"), std::string::npos) << r.out;
    // The short script never starts a level or earns anything, hence level 0 and no money.
    EXPECT_NE(r.out.find("Level 0 not finished, money $0."), std::string::npos)
        << "the summary after the answers: " << r.out;

    // A demo that does not go as scripted ends with a failure.
    std::ofstream(assets / "demo" / "demo.jsonl", std::ios::trunc) << "{\"do\":\"state\",\"expect\":{\"scene\":5}}\n";
    // The script now expects scene 5 where the run above was in scene 0, so the failed expectation
    // has to become the status of the whole program.
    const PlayRun failed = play(work, {"--assets", assets.string(), "--data-dir", (work / "data").string()}, noDisplay);
    EXPECT_EQ(failed.status, 1) << failed.err;
}

// An unknown option, a size that is not one and a count that is not a number. There is no skip for
// a missing window here: these must end with 2 on any machine, so the arguments have to be judged
// before a window is needed.
TEST_F(PlayProcess, UsageErrorsExitTwo) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--bogus"}, {"--size", "big"}, {"--frames", "many"}}) {
        SCOPED_TRACE(args.front());
        const PlayRun r = play(work, args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_FALSE(r.err.empty());
    }
}

// A loopback listener that counts the connections made to it, for a bounded time.
class ConnectionCounter {
public:
    // Opens the listener and starts the thread that accepts. If any step fails, the port stays 0
    // and no thread runs, which the test checks before using it.
    ConnectionCounter() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // The address was left with port 0, so bind picks a free one, and getsockname then writes
        // the chosen port back into addr. Tests running side by side therefore do not compete for
        // a fixed number.
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd_, 16) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
        // accept gives up after 100,000 microseconds, a tenth of a second, so the thread keeps
        // looking at stop_. 600 waits of that length make the minute named below.
        timeval tv{0, 100000};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        // Started last, once the socket listens. The thread uses this object's members, so the
        // object must stay where it is until the thread has been joined.
        thread_ = std::thread([this] {
            for (int i = 0; i < 600 && !stop_; ++i) {  // at most a minute
                int c = accept(fd_, nullptr, nullptr);
                if (c >= 0) {
                    // The connection is counted and closed at once without an answer; the request
                    // behind it simply fails.
                    ++count_;
                    close(c);
                }
            }
        });
    }
    // The order is to ask the thread to stop, wait for it, and only then close the socket. Closed
    // earlier, the descriptor's number could already belong to something else while the thread
    // still calls accept on it.
    ~ConnectionCounter() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
    }
    int port() const { return port_; }
    int count() const { return count_; }

private:
    int fd_ = -1, port_ = 0;
    // Atomic because the accepting thread writes the count while the test reads it; stop_ goes the
    // other way.
    std::atomic<int> count_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// An online run comes first and must reach the listener, since a count that stays the same proves
// nothing unless requests would have arrived there. Then offline is chosen in three ways, by
// argument, by environment and by stored setting, and none may add a connection.
TEST_F(PlayProcess, OfflineMakesNoNetworkRequestAtAll) {
    ConnectionCounter server;
    ASSERT_GT(server.port(), 0);
    // The game's hosts moved to the listener: the consent query at launch connects to it.
    const fs::path assets = work / "assets";
    fs::copy(fs::path(ROADVANE_BUILD_ASSET_DIR), assets, fs::copy_options::recursive);
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    // Both hosts lead to the same listener, so a request to either one is counted.
    std::ofstream(assets / "settings.json", std::ios::trunc)
        << "{\"makerHost\": \"" << host << "\", \"consentHost\": \"" << host << "\"}\n";
    // All four runs share the assets and the data folder. The stored setting therefore has to be
    // tried last: once written it stays in the folder, and it would have made the runs before it
    // offline as well.
    auto run = [&](std::vector<std::string> extra, const EnvChanges& env) {
        std::vector<std::string> args = {
            "--assets", assets.string(), "--data-dir", (work / "data").string(), "--frames", "40"};
        args.insert(args.end(), extra.begin(), extra.end());
        return play(work, args, env);
    };
    const PlayRun online = run({}, {});
    if (noWindow(online)) GTEST_SKIP() << "no offscreen window here: " << online.err;
    const int before = server.count();
    ASSERT_GT(before, 0) << "the game asks the consent service at launch";
    EXPECT_EQ(run({"--offline"}, {}).status, 0);
    EXPECT_EQ(run({}, {{"ROADVANE_OFFLINE", "1"}}).status, 0);
    {
        // The stored setting, as `roadvane prefs Offline --int 1` writes it.
        auto store = rv::SqlitePrefStore::open(work / "data" / rv::kPrefsFileName);
        store->setInt("Offline", 1);
        // An empty text from flush() means the value was written. The block then destroys the
        // store before the game opens the same file.
        ASSERT_EQ(store->flush(), "");
    }
    // No argument and no variable this time, so only the stored setting can keep the game offline.
    EXPECT_EQ(run({}, {}).status, 0);
    // Leaves the accepting thread time to count a connection that is still waiting in the queue,
    // before the number is compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(server.count(), before) << "offline: not one connection";
    EXPECT_NE(readFile(work / "data" / "roadvane.log").find("offline: no network request is made"), std::string::npos);
}

} // namespace
