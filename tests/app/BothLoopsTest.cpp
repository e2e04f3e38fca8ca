// The window's loop and the harness's play the same game. A level stood in for 30 s of paced
// frames in a real window (`roadvane play` under Xvfb: real frame lengths, the GL renderer, the
// system device) and run under the harness to the same physics step leaves every vehicle and the
// character in the same place, with the same events; and scenarios run through the window
// (`play --script`) answer as under the harness. Skipped where Xvfb is missing.
#include "BuildInfo.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

constexpr double kSameWithin = 0.5;  // metres

// The sanitizer build runs the game several times slower: a paced window run there would take
// minutes and measure the sanitizer. These run in the release suite.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

bool haveXvfb() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((fs::path(dir) / "xvfb-run").c_str(), X_OK) == 0 &&
            access((fs::path(dir) / "Xvfb").c_str(), X_OK) == 0)
            return true;
    return false;
}

/// Runs a program (looked up in PATH) with stdin from `in` (or /dev/null), stdout to `out`,
/// stderr to `err`; its exit status, -1 when it did not exit normally.
int run(const std::vector<std::string>& args, const fs::path& out, const fs::path& err, const fs::path& in = {}) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_VIDEODRIVER");
        if (!std::freopen(in.empty() ? "/dev/null" : in.c_str(), "r", stdin) ||
            !std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr))
            _exit(126);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<json> answers(const fs::path& p) {
    std::vector<json> out;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(json::parse(line, nullptr, false));
    return out;
}

/// The window's loop under Xvfb: `roadvane play ARGS`.
std::vector<std::string> inWindow(std::vector<std::string> args) {
    std::vector<std::string> all{"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", ROADVANE_BINARY, "play"};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

struct Area {
    int scene, section, level;
};

class BothLoops : public testing::TestWithParam<Area> {
protected:
    void SetUp() override {
        if (kSanitized) GTEST_SKIP() << "too slow under the sanitizers";
        if (!haveXvfb()) GTEST_SKIP() << "no Xvfb here";
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        work = fs::temp_directory_path() / ("rv-both-" + std::to_string(getpid()) + "-" + name);
        fs::remove_all(work);
        fs::create_directories(work);
    }
    void TearDown() override {
        if (!work.empty() && !HasFailure()) fs::remove_all(work);
    }

    /// A data folder holding the hand-off of the level selection for `area`.
    fs::path dataFor(const std::string& name, const Area& area) {
        fs::path dir = work / name;
        std::ofstream script(work / (name + "-prefs.jsonl"));
        for (auto [key, value] : std::map<std::string, int>{{"ControlsDialog", 1},
                                                            {"MapSection", area.section},
                                                            {"LevelID", area.level},
                                                            {"SelectedVehicle", 0},
                                                            {"Timer", 300},
                                                            {"LevelMoney", 500}})
            script << json{{"do", "pref"}, {"key", key}, {"int", value}}.dump() << "\n";
        script.close();
        EXPECT_EQ(run({ROADVANE_BINARY, "sim", "--data-dir", dir.string(), "--script",
                       (work / (name + "-prefs.jsonl")).string()},
                      work / (name + "-prefs.out"), work / (name + "-prefs.err")),
                  0);
        return dir;
    }

    fs::path work;
};

std::map<std::string, json> bodies(const json& world) {
    std::map<std::string, json> out;
    for (const json& v : world.at("vehicles")) out[v.at("path").get<std::string>()] = v;
    if (!world.at("character").is_null()) out["character"] = world.at("character");
    return out;
}

/// Metres between two places across the ground (a body dropped onto the ground at the start has
/// not gone anywhere).
double apartFlat(const json& a, const json& b) {
    const json& p = a.at("position");
    const json& q = b.at("position");
    return std::hypot(p[0].get<double>() - q[0].get<double>(), p[2].get<double>() - q[2].get<double>());
}

double apart(const json& a, const json& b) {
    const json& p = a.at("position");
    const json& q = b.at("position");
    return std::hypot(p[0].get<double>() - q[0].get<double>(), p[1].get<double>() - q[1].get<double>(),
                      p[2].get<double>() - q[2].get<double>());
}

TEST_P(BothLoops, ALevelStoodInForThirtySecondsIsTheSameWorldInTheWindowAndUnderTheHarness) {
    const Area area = GetParam();
    const fs::path playData = dataFor("play", area), simData = dataFor("sim", area);
    const fs::path playState = work / "play-state.json", simState = work / "sim-state.json";

    // 30 s of paced frames in the window, standing on foot at the start.
    ASSERT_EQ(run(inWindow({"--scene", std::to_string(area.scene), "--frames", "1800", "--data-dir", playData.string(),
                            "--state-out", playState.string()}),
                  work / "play.out", work / "play.err"),
              0)
        << readFile(work / "play.err");
    const json played = json::parse(readFile(playState), nullptr, false);
    ASSERT_TRUE(played.is_object() && played.contains("fixedSteps")) << readFile(playState);
    ASSERT_EQ(played.at("scene"), area.scene) << "the level did not start in the window";
    const std::int64_t steps = played.at("fixedSteps").get<std::int64_t>();
    EXPECT_GT(steps, 1000) << "the window ran under 20 s of game time in 1800 frames";

    // The harness from the same start to the same physics step; where everything stood at its
    // first step too.
    {
        std::ofstream script(work / "sim.jsonl");
        script << json{{"do", "steps"}, {"n", 1}}.dump() << "\n" << json{{"do", "world"}}.dump() << "\n";
        script << json{{"do", "steps"}, {"n", steps}}.dump() << "\n";
    }
    ASSERT_EQ(run({ROADVANE_BINARY, "sim", "--scene", std::to_string(area.scene), "--data-dir", simData.string(),
                   "--script", (work / "sim.jsonl").string(), "--state-out", simState.string()},
                  work / "sim.out", work / "sim.err"),
              0)
        << readFile(work / "sim.err");
    const std::vector<json> simAnswers = answers(work / "sim.out");
    ASSERT_EQ(simAnswers.size(), 3u) << readFile(work / "sim.out");
    const json simmed = json::parse(readFile(simState), nullptr, false);
    ASSERT_TRUE(simmed.is_object()) << readFile(simState);
    ASSERT_EQ(simmed.at("fixedSteps"), steps);

    const auto windowBodies = bodies(played), harnessBodies = bodies(simmed), start = bodies(simAnswers[1].at("value"));
    ASSERT_EQ(windowBodies.size(), harnessBodies.size());
    for (const auto& [path, body] : windowBodies) {
        auto it = harnessBodies.find(path);
        ASSERT_NE(it, harnessBodies.end()) << path << " is only in the window's world";
        EXPECT_LE(apart(body, it->second), kSameWithin)
            << path << ": window " << body.dump() << ", harness " << it->second.dump();
    }
    EXPECT_EQ(played.at("events"), simmed.at("events"));
    for (const char* path : {"/TruckAndCargo/Truck", "character"}) {
        ASSERT_TRUE(start.count(path) && windowBodies.count(path)) << path;
        EXPECT_LE(apartFlat(start.at(path), windowBodies.at(path)), kSameWithin)
            << path << " did not stay where it stood at the start";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryArea, BothLoops,
                         testing::Values(Area{2, 11, 501}, Area{3, 21, 503}, Area{4, 31, 505}, Area{5, 41, 520}),
                         [](const testing::TestParamInfo<Area>& info) {
                             return "Section" + std::to_string(info.param.section);
                         });

/// Answers without the one wall-clock figure (`waitedMs`), for comparing runs.
json withoutWallClock(json j) {
    if (j.is_object()) {
        j.erase("waitedMs");
        for (auto& [key, value] : j.items()) value = withoutWallClock(value);
    } else if (j.is_array()) {
        for (auto& value : j) value = withoutWallClock(value);
    }
    return j;
}

class ScriptInWindow : public testing::TestWithParam<std::string> {};

TEST_P(ScriptInWindow, AnswersAsUnderTheHarness) {
    if (kSanitized) GTEST_SKIP() << "too slow under the sanitizers";
    if (!haveXvfb()) GTEST_SKIP() << "no Xvfb here";
    const fs::path work = fs::temp_directory_path() / ("rv-script-" + std::to_string(getpid()) + "-" + GetParam());
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path script = fs::path(ROADVANE_TEST_SOURCE_DIR) / "scenarios" / (GetParam() + ".jsonl");
    EXPECT_EQ(run(inWindow({"--check", "--data-dir", (work / "play").string(), "--script", script.string()}),
                  work / "play.out", work / "play.err"),
              0)
        << readFile(work / "play.err");
    EXPECT_EQ(
        run({ROADVANE_BINARY, "sim", "--check", "--data-dir", (work / "sim").string(), "--script", script.string()},
            work / "sim.out", work / "sim.err"),
        0)
        << readFile(work / "sim.err");
    const std::vector<json> window = answers(work / "play.out"), harness = answers(work / "sim.out");
    ASSERT_EQ(window.size(), harness.size());
    ASSERT_FALSE(window.empty());
    for (std::size_t i = 0; i < window.size(); ++i)
        EXPECT_EQ(withoutWallClock(window[i]), withoutWallClock(harness[i])) << "answer " << i + 1 << " of " << script;
    if (!HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScriptInWindow, testing::Values("level_drive_exit", "menus_level_start"));

}  // namespace

namespace {

// The harness's frame lengths and step counts: bad values are refused with a reason and the
// next line is answered; a state file that cannot be written fails the run.
TEST(HarnessFrames, BadLengthsAndStepCountsAreRefusedAndAnUnwritableStateFileFailsTheRun) {
    const fs::path work = fs::temp_directory_path() / ("rv-frames-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    std::ofstream(work / "plain-file") << "not a folder";
    const std::vector<std::pair<json, std::string>> cases = {
        {{{"do", "frames"}, {"n", 2}, {"dt", 0}}, "frame length"},
        {{{"do", "frames"}, {"n", 2}, {"dt", -0.5}}, "frame length"},
        {{{"do", "frames"}, {"n", 2}, {"dt", 1.5}}, "frame length"},
        {{{"do", "frames"}, {"n", 2}, {"dt", "fast"}}, "frame length"},
        {{{"do", "frames"}, {"n", 2}, {"dt", json::array()}}, "1 to 100000"},
        {{{"do", "steps"}, {"n", -1}}, "physics steps"},
        {{{"do", "steps"}, {"n", "ten"}}, "physics steps"},
        {{{"do", "world"}, {"near", 3}}, "unknown member"},
        // A level whose first launch shows the controls dialog: the game stands still under it.
        {{{"do", "load"}, {"scene", 2}}, ""},
        {{{"do", "steps"}, {"n", 5000}}, "frozen"},
    };
    {
        std::ofstream script(work / "bad.jsonl");
        for (const auto& [command, error] : cases) script << command.dump() << "\n";
        script << json{{"do", "frames"}, {"n", 0}}.dump() << "\n";
        script << json{{"do", "frames"}, {"n", 3}, {"dt", {0.05, 0.0167}}}.dump() << "\n";
    }
    const fs::path stateFile = work / "plain-file" / "state.json";
    EXPECT_EQ(run({ROADVANE_BINARY, "sim", "--fresh-data-dir", "--script", (work / "bad.jsonl").string(), "--state-out",
                   stateFile.string()},
                  work / "out", work / "err"),
              1)
        << "the state was not written";
    EXPECT_NE(readFile(work / "err").find(stateFile.string()), std::string::npos) << readFile(work / "err");
    const std::vector<json> got = answers(work / "out");
    ASSERT_EQ(got.size(), cases.size() + 2);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].second.empty()) continue;
        EXPECT_EQ(got[i].value("ok", true), false) << cases[i].first.dump();
        EXPECT_NE(got[i].value("error", "").find(cases[i].second), std::string::npos)
            << cases[i].first.dump() << " → " << got[i].dump();
    }
    // Uneven frames, the list taken in turn: the clock adds up their lengths.
    EXPECT_NEAR(got.back().at("value").at("time").get<double>() -
                    got[cases.size()].at("value").at("time").get<double>(),
                0.05 + 0.0167 + 0.05, 1e-5);
    fs::remove_all(work);
}

}  // namespace
