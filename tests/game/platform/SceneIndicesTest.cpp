// The scene build indices the code names agree with the build table the game loads.
#include "BuildInfo.h"
#include "game/platform/SceneIndices.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace rv::game::test {
namespace {

TEST(SceneIndices, MatchTheBuildTable) {
    const auto file = std::filesystem::path(ROADVANE_BUILD_ASSET_DIR) / "scenes" / "build.json";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    const auto table = nlohmann::json::parse(in);
    // A map sorts by index, so the order of the entries in the file and in the code plays no part
    // in the comparison.
    std::map<int, std::string> listed;
    for (const auto& s : table.at("scenes")) listed[s.at("index").get<int>()] = s.at("name").get<std::string>();

    std::map<int, std::string> named;
    for (const auto& s : scenes::kBuildScenes) named[s.index] = s.name;
    EXPECT_EQ(named, listed) << "game/platform/SceneIndices.h and " << file << " list different scenes";

    int levels = 0;
    // Names starting with "Level" are what counts as a level in the table, checked against
    // isLevel() by index.
    for (const auto& [index, name] : listed)
        if (name.rfind("Level", 0) == 0) {
            ++levels;
            EXPECT_TRUE(scenes::isLevel(index)) << name << " at " << index << " is not counted as a level";
        }
    // Both ends are included: levels from 2 to 4 would give 4 - 2 + 1 = 3. A gap in the range
    // makes the count too small.
    EXPECT_EQ(levels, scenes::LastLevel - scenes::FirstLevel + 1) << "every index between the first and last level is a level";
}

} // namespace
} // namespace rv::game::test
