// The whole flow across two launches of the real program on one data folder: the first plays
// tests/scenarios/flow_full.jsonl from an empty folder and quits from the main menu; the second
// reads back every key it left and checks the menu starts from them.
#include "BuildInfo.h"
#include "SimProcess.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

/// Runs `roadvane sim --check` on a script with the given data folder; its exit status.
int runChecked(const fs::path& dataDir, const fs::path& script, const fs::path& log) {
    return rv::test::waitSim(rv::test::startSim(script, log, dataDir));
}

/// Every key of the store file as "int:N" or "string:S", read behind the game's back.
std::map<std::string, std::string> storedKeys(const fs::path& file) {
    std::map<std::string, std::string> keys;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return keys;
    }
    for (const char* table : {"int", "string"}) {
        std::string sql = std::string("SELECT key, value FROM ") + table + "_prefs";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) continue;
        while (sqlite3_step(st) == SQLITE_ROW)
            keys[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                std::string(table) + ":" + reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return keys;
}

TEST(FlowRelaunch, KeysOfAWholePlaySurviveQuitAndRelaunch) {
    fs::path dir = fs::temp_directory_path() / ("rv-flow-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path source = ROADVANE_TEST_SOURCE_DIR;
    EXPECT_EQ(runChecked(dir / "data", source / "scenarios/flow_full.jsonl", dir / "first.log"), 0)
        << "first launch: see the expectations printed above";
    ASSERT_TRUE(fs::exists(dir / "data" / "prefs.sqlite")) << "the play stored its keys";
    // Exactly these keys, no more: three levels finished (503 the last), 504 started twice and
    // lost, truck 1 bought for 8000 of the 8700 earned and selected, the first egg, arrows
    // chosen in the controls dialog, the sound switched off, consent given at the fixed clock;
    // and the game's own additions: the best time and the stars of each finished level, the hints
    // done, the achievements, the areas delivered in and the delivery log.
    const std::map<std::string, std::string> expected = {
        {"AdSelector", "int:2"},        {"AdSwitch", "int:0"},
        {"Consent", "int:1"},           {"ControlType", "int:3"},
        {"ControlsDialog", "int:1"},    {"Egg1", "int:1"},
        {"FinishedLevelID", "int:503"}, {"InviteDialogClosed", "int:0"},
        {"LevelID", "int:504"},         {"LevelMoney", "int:1750"},
        {"MapSection", "int:22"},       {"Money", "int:700"},
        {"NextLevel", "int:0"},         {"PlayCounter", "int:5"},
        {"RateDialog", "int:1"},        {"SelectedVehicle", "int:1"},
        {"ShareDialogClosed", "int:0"}, {"SoundCheck", "int:1"},
        {"Timer", "int:291"},           {"TransportMoney", "int:500"},
        {"Vehicle1Unlocked", "int:1"},  {"DateAndTime", "string:2026-01-01 12:00:00"},
        {"BestTime501", "int:9"},       {"BestTime502", "int:13"},
        {"BestTime503", "int:15"},      {"HintsDone", "int:31"},
        {"Stars501", "int:3"},          {"Stars502", "int:3"},
        {"Stars503", "int:3"},          {"Achievements", "int:13"},
        {"AreasDelivered", "int:3"},    {"DeliveryLog", "string:503,15,2,1700;502,13,2,1450;501,9,2,1200"},
    };
    EXPECT_EQ(storedKeys(dir / "data" / "prefs.sqlite"), expected);
    EXPECT_EQ(runChecked(dir / "data", source / "app/flow_relaunch.jsonl", dir / "second.log"), 0)
        << "second launch: see the expectations printed above";
    fs::remove_all(dir);
}

} // namespace
