// The same script gives the same run however busy the machine is: a play through the menus,
// the loading scene and a level with traffic, run alone and then as several copies at once,
// answers the same lines bit for bit (the real milliseconds a `loading` wait took aside).
#include "BuildInfo.h"
#include "SimProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

/// The answers of a run, one per line, without the wall-clock members.
std::vector<std::string> answers(const fs::path& log) {
    std::vector<std::string> lines;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("value") && j["value"].is_object()) j["value"].erase("waitedMs");
        lines.push_back(j.is_discarded() ? line : j.dump());
    }
    return lines;
}

TEST(FlowRepeatable, SameAnswersAloneAndBesideBusyCopies) {
    fs::path dir = fs::temp_directory_path() / ("rv-repeat-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path script = fs::path(ROADVANE_TEST_SOURCE_DIR) / "app/repeatable_run.jsonl";
    ASSERT_EQ(rv::test::waitSim(rv::test::startSim(script, dir / "alone.log")), 0) << "alone: see the expectations above";
    const std::vector<std::string> alone = answers(dir / "alone.log");
    ASSERT_GT(alone.size(), 30u);

    // The copies compete for the cores with each other, so the scene reader of each runs late.
    constexpr int kCopies = 6;
    std::vector<pid_t> pids;
    for (int i = 0; i < kCopies; ++i) pids.push_back(rv::test::startSim(script, dir / ("busy" + std::to_string(i) + ".log")));
    for (int i = 0; i < kCopies; ++i) {
        SCOPED_TRACE("copy " + std::to_string(i));
        EXPECT_EQ(rv::test::waitSim(pids[static_cast<std::size_t>(i)]), 0);
        std::vector<std::string> busy = answers(dir / ("busy" + std::to_string(i) + ".log"));
        ASSERT_EQ(busy.size(), alone.size());
        for (std::size_t l = 0; l < alone.size(); ++l) EXPECT_EQ(busy[l], alone[l]) << "answer " << l + 1;
    }
    fs::remove_all(dir);
}

} // namespace
