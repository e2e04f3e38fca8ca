// `roadvane play` as the player starts it (SDL's offscreen video driver): a scene file that
// cannot be read is shown and reported, so is a damaged picture, and a second copy on a data
// folder in use is refused.
#include "BuildInfo.h"
#include "engine/prefs/DataDirLock.h"
#include "engine/render/ImageCodec.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct PlayRun {
    int status = -1;
    std::string err;
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

PlayRun play(const fs::path& work, std::vector<std::string> args) {
    const fs::path errFile = work / "stderr.txt";
    pid_t pid = fork();
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Under AddressSanitizer: Mesa leaks a few bytes when SDL unloads the GL driver at exit.
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", ((asan != nullptr ? std::string(asan) + ":" : std::string()) + "detect_leaks=0").c_str(), 1);
        if (std::freopen(errFile.c_str(), "w", stderr) == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
        std::vector<char*> argv{const_cast<char*>(ROADVANE_BINARY), const_cast<char*>("play")};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(ROADVANE_BINARY, argv.data());
        _exit(127);
    }
    PlayRun run;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.err = readFile(errFile);
    return run;
}

/// The share of dark red pixels in the top 120 rows, where the notice's strip lies (its lines of
/// text, as many as the names and paths in it need, cover the rest).
double topStripRedShare(const rv::Image& image) {
    std::size_t red = 0, all = 0;
    for (int y = 0; y < 120 && y < image.height; ++y)
        for (int x = 0; x < image.width; ++x, ++all) {
            const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
            if (p[0] > 60 && p[0] > 3 * p[1] && p[0] > 3 * p[2]) ++red;
        }
    return all == 0 ? 0 : static_cast<double>(red) / static_cast<double>(all);
}

class PlayProcess : public testing::Test {
protected:
    void SetUp() override {
        work = fs::temp_directory_path() / ("rv-play-" + std::to_string(getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(work);
        fs::create_directories(work);
    }
    void TearDown() override { fs::remove_all(work); }
    static bool noWindow(const PlayRun& r) { return r.err.find("no window") != std::string::npos; }
    fs::path work;
};

TEST_F(PlayProcess, ADamagedSceneFileIsShownReportedAndEndsWithAFailure) {
    const fs::path scenes = work / "scenes";
    fs::copy(fs::path(ROADVANE_BUILD_ASSET_DIR) / "scenes", scenes, fs::copy_options::recursive);
    const std::string start = readFile(scenes / "start.json");
    std::ofstream(scenes / "start.json", std::ios::trunc) << start.substr(0, start.size() / 2);
    const fs::path data = work / "data";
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
    std::ofstream(assets / "sprites/ui/button_orange.png", std::ios::binary | std::ios::trunc) << "\x89PNG\r\n\x1a\n garbage";
    const fs::path data = work / "data", shot = work / "shot.png";
    const PlayRun r = play(work, {"--assets", assets.string(), "--data-dir", data.string(), "--frames", "8",
                                  "--screenshot", shot.string()});
    if (noWindow(r)) GTEST_SKIP() << "no offscreen window here: " << r.err;
    EXPECT_EQ(r.status, 0) << "a bad picture does not stop the game: " << r.err;
    EXPECT_NE(r.err.find("sprites/ui/button_orange.png cannot be used"), std::string::npos) << r.err;
    EXPECT_NE(readFile(data / "roadvane.log").find("sprites/ui/button_orange.png"), std::string::npos);
    // The notice strip across the top of the window: dark red between its lines of text.
    std::string error;
    const std::string png = readFile(shot);
    auto image = rv::decodeImage({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}, &error);
    ASSERT_TRUE(image) << error;
    EXPECT_GT(topStripRedShare(*image), 0.6) << "the top rows of the window are the notice's strip";
}

TEST_F(PlayProcess, ANumberPastADoubleInASceneIsShownReportedAndEndsWithAFailure) {
    for (const char* number : {"1e400", "-1e400"}) {
        const fs::path scenes = work / "scenes";
        fs::remove_all(scenes);
        fs::copy(fs::path(ROADVANE_BUILD_ASSET_DIR) / "scenes", scenes, fs::copy_options::recursive);
        std::string start = readFile(scenes / "start.json");
        start.replace(start.find('{'), 1, std::string("{\"comment\": ") + number + ",");
        std::ofstream(scenes / "start.json", std::ios::trunc) << start;
        const fs::path data = work / "data";
        const PlayRun r = play(work, {"--data-dir", data.string(), "--scenes-dir", scenes.string(), "--frames", "5"});
        if (noWindow(r)) GTEST_SKIP() << "no offscreen window here: " << r.err;
        EXPECT_EQ(r.status, 1) << number << ": " << r.err;
        EXPECT_NE(r.err.find("start.json: /: not valid JSON"), std::string::npos) << number << ": " << r.err;
    }
}

TEST_F(PlayProcess, ABrokenShaderOrSettingsFileIsNamedOnScreenAndTheGameGoesOn) {
    const struct {
        const char* file;
        const char* named;
    } rows[] = {
        {"settings.json", "settings.json cannot be used"},
        {"shaders/standard.frag", "shaders/standard cannot be used"},
    };
    for (const auto& row : rows) {
        const fs::path assets = work / "assets";
        fs::remove_all(assets);
        fs::copy(fs::path(ROADVANE_BUILD_ASSET_DIR), assets, fs::copy_options::recursive);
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
        const PlayRun first = play(work, {"--data-dir", data.string(), "--frames", "3"});
        if (noWindow(first)) GTEST_SKIP() << "no offscreen window here: " << first.err;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data / "prefs.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const fs::path shot = work / "shot.png";
    const PlayRun r = play(work, {"--data-dir", data.string(), "--frames", "8", "--screenshot", shot.string()});
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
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

TEST_F(PlayProcess, AnUndamagedStartEndsWellAndLeavesTheLog) {
    const fs::path data = work / "data";
    const PlayRun r = play(work, {"--data-dir", data.string(), "--frames", "3"});
    if (noWindow(r)) GTEST_SKIP() << "no offscreen window here: " << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(data / "roadvane.log"));
}

TEST_F(PlayProcess, ASecondCopyOnADataFolderInUseSaysSoAndFails) {
    const fs::path data = work / "data";
    rv::DataDirLock first(data);
    ASSERT_TRUE(first.acquired());
    const PlayRun r = play(work, {"--data-dir", data.string(), "--frames", "3"});
    if (noWindow(r)) GTEST_SKIP() << "no offscreen window here: " << r.err;
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("in use by another running copy"), std::string::npos) << r.err;
}

} // namespace
