// The layers of the tree and who may include whom: app → harness → game → engine, never
// backwards, and no two folders of the game including each other (directly or round a loop).
// The check reads the #include lines of every source; the cases below show it catches both.
#include "BuildInfo.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

/// Source file (relative to the checkout) → the checkout headers it includes.
using IncludeMap = std::map<std::string, std::vector<std::string>>;

// Enforces the include rules by reading the sources as text. readTree turns the checkout into a
// map from file to quoted includes, and backEdges and folderCycles are pure functions over such a
// map, so they can be tried on small made-up trees before they judge the real one. The order of
// this list is the rule itself: a layer's index is its rank, and a file may include only its own
// rank or lower.
const std::vector<std::string> kLayers = {"engine", "game", "harness", "app"};

// Ranks a path by its first folder: "engine/core/E.h" gives 0 and "app/main.cpp" gives 3. Anything
// outside the four layers gives -1.
int layerOf(const std::string& path) {
    std::string top = path.substr(0, path.find('/'));
    auto it = std::find(kLayers.begin(), kLayers.end(), top);
    return it == kLayers.end() ? -1 : int(it - kLayers.begin());
}

/// "game/level/Timer.h" → "level"; "" outside game/.
std::string gameFolderOf(const std::string& path) {
    if (path.rfind("game/", 0) != 0) return "";
    // The search starts after the five characters of "game/". A file directly in game/ has no
    // second slash and so belongs to no folder.
    auto end = path.find('/', 5);
    return end == std::string::npos ? "" : path.substr(5, end - 5);
}

/// One message per include that points to a higher layer.
std::vector<std::string> backEdges(const IncludeMap& includes) {
    std::vector<std::string> out;
    for (auto& [file, heads] : includes)
        for (auto& h : heads) {
            int from = layerOf(file), to = layerOf(h);
            // An unknown target is -1 and can never exceed a valid rank, so only the source needs
            // a check. Engine (0) including game (1) is reported; game including engine is not.
            if (from >= 0 && to > from) out.push_back(file + " includes " + h);
        }
    return out;
}

/// Each cycle between game folders, as "a -> b -> a" (each found once, from its smallest name).
std::vector<std::string> folderCycles(const IncludeMap& includes) {
    std::map<std::string, std::set<std::string>> edges;
    for (auto& [file, heads] : includes) {
        std::string from = gameFolderOf(file);
        if (from.empty()) continue;
        for (auto& h : heads) {
            std::string to = gameFolderOf(h);
            // Includes within one folder are dropped, or each such folder would count as a cycle
            // of its own.
            if (!to.empty() && to != from) edges[from].insert(to);
        }
    }
    // The set removes duplicates and sorts the messages, so the result can be compared with a
    // fixed list.
    std::set<std::string> found;
    std::vector<std::string> path;
    // Depth-first search in which path holds the folders from the start to the current one. It
    // steps only to names greater than the start and not yet on the path, which ends the recursion
    // and finds a loop from its smallest member alone. For a -> b -> c -> a, the walk from a
    // closes the loop; the walk from b reaches c and stops, since a is smaller than b.
    std::function<void(const std::string&)> walk = [&](const std::string& at) {
        // The lookup adds an empty entry for a folder without outgoing includes. Inserting into a
        // std::map leaves iterators valid, so the loops running over it are not disturbed.
        for (auto& next : edges[at]) {
            if (next == path.front()) {
                std::string text;
                for (auto& p : path) text += p + " -> ";
                found.insert(text + next);
            } else if (next > path.front() && std::find(path.begin(), path.end(), next) == path.end()) {
                path.push_back(next);
                walk(next);
                // Takes the folder off again, so the next neighbour is tried from the same path.
                path.pop_back();
            }
        }
    };
    for (auto& [start, _] : edges) {
        path = {start};
        walk(start);
    }
    return {found.begin(), found.end()};
}

IncludeMap readTree(const fs::path& root) {
    // Matches only quoted includes that begin the line, apart from blanks. Angle-bracket headers
    // and lines commented out with // are therefore ignored.
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    IncludeMap out;
    for (auto& layer : kLayers) {
        // The directory iterator would throw on a missing folder. Skipping it means that a wrong
        // root yields an empty map and no findings.
        if (!fs::exists(root / layer)) continue;
        for (auto& entry : fs::recursive_directory_iterator(root / layer)) {
            auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            // generic_string gives forward slashes on every platform, which the path helpers split
            // on.
            std::string rel = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            // Creates the entry even when the file includes nothing, so the map's keys list every
            // source read.
            auto& heads = out[rel];
            for (std::string line; std::getline(in, line);) {
                std::smatch m;
                // The include is kept as written, so it gets a layer only if it is spelled from
                // the checkout root.
                if (std::regex_search(line, m, include)) heads.push_back(m[1]);
            }
        }
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (auto& l : lines) out += "\n  " + l;
    return out;
}

TEST(Layers, TheCheckFindsBackEdgesAndFolderCycles) {
    struct Case {
        const char* what;
        IncludeMap tree;
        std::vector<std::string> back;
        std::vector<std::string> cycles;
    };
    const Case cases[] = {
        {"downward includes are fine",
         {{"app/main.cpp", {"harness/H.h", "game/level/A.h", "engine/core/E.h"}},
          {"harness/H.cpp", {"game/menus/M.h"}},
          {"game/level/A.cpp", {"game/menus/M.h", "engine/core/E.h"}}},
         {},
         {}},
        {"the engine including the game",
         {{"engine/core/E.cpp", {"game/level/A.h"}}},
         {"engine/core/E.cpp includes game/level/A.h"},
         {}},
        {"the game including the harness, the harness the program",
         {{"game/level/A.cpp", {"harness/H.h"}}, {"harness/H.cpp", {"app/SimHarness.h"}}},
         {"game/level/A.cpp includes harness/H.h", "harness/H.cpp includes app/SimHarness.h"},
         {}},
        {"two folders including each other",
         {{"game/level/A.cpp", {"game/services/S.h"}}, {"game/services/S.cpp", {"game/level/A.h"}}},
         {},
         {"level -> services -> level"}},
        {"a loop round three folders",
         {{"game/a/A.cpp", {"game/b/B.h"}}, {"game/b/B.cpp", {"game/c/C.h"}}, {"game/c/C.cpp", {"game/a/A.h"}}},
         {},
         {"a -> b -> c -> a"}},
    };
    // Both checks run on every tree, so a case also shows that one check stays silent about what
    // the other reports.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(backEdges(c.tree), c.back);
        EXPECT_EQ(folderCycles(c.tree), c.cycles);
    }
}

TEST(Layers, NoIncludeReachesALayerAbove) {
    // The macro's path must not end in a slash, or parent_path would strip only that and stay in
    // the same folder.
    IncludeMap tree = readTree(fs::path(ROADVANE_TEST_SOURCE_DIR).parent_path());
    // An empty tree has no back edges and would pass, so a header known to exist must be found
    // first.
    ASSERT_TRUE(tree.count("engine/core/Engine.h")) << "the checkout was not found";
    auto back = backEdges(tree);
    EXPECT_TRUE(back.empty()) << "includes against the layers (app → harness → game → engine):" << joined(back);
}

TEST(Layers, NoTwoGameFoldersIncludeEachOther) {
    IncludeMap tree = readTree(fs::path(ROADVANE_TEST_SOURCE_DIR).parent_path());
    auto cycles = folderCycles(tree);
    EXPECT_TRUE(cycles.empty()) << "game folders that include each other (reach across through game/seams):"
                                << joined(cycles);
}

} // namespace
