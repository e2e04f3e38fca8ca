// The layers of the tree and who may include whom: app → harness → game → engine, never
// backwards; the engine's folders in one order with the plain utilities at the bottom; no two
// folders of the game including each other (directly or round a loop); no library header in the
// game or the harness (the engine and the app's platform hosts wrap the libraries); and no
// header that includes itself round a loop. Every include is resolved to a file the way the
// compiler finds it (quoted: beside the including file, then from the checkout's root; angled:
// from the root), so no spelling slips past. The table of made-up trees shows each rule catching
// each spelling.
#include "BuildInfo.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The spelling is kept as written between the delimiters. The kind of delimiter is kept too, as it
// decides where resolve looks first.
struct Include {
    std::string spelling;
    bool angled = false;
};
/// Source file (relative to the checkout) → its #include lines.
using Tree = std::map<std::string, std::vector<Include>>;

// Lowest first: the index is the layer's rank, and a file may include its own rank or a lower one.
// brokenRules uses the indexes 1 and 2 for the game and the harness, so a change of order here
// must be carried over there. readTree takes the same names as the folders to scan.
const std::vector<std::string> kLayers = {"engine", "game", "harness", "app"};
/// The engine's folders, lowest first: a folder includes only its own and those before it.
const std::vector<std::string> kEngineOrder = {"base",   "prefs", "device", "core", "physics",
                                               "render", "audio", "net",    "ui"};
/// Headers of the libraries that only the engine and the app may include, by name prefix.
const std::vector<std::pair<std::string, std::vector<std::string>>> kLibraries = {
    {"Bullet", {"btBullet", "BulletCollision/", "BulletDynamics/", "LinearMath/", "bullet/"}},
    {"SDL", {"SDL.h", "SDL_", "SDL2/"}},
    {"OpenGL", {"GL/", "GLES2/", "GLES3/", "EGL/", "KHR/"}},
    {"OpenAL", {"AL/", "al.h", "alc.h"}},
    {"SQLite", {"sqlite3"}},
    {"curl", {"curl/"}},
    {"Emscripten", {"emscripten", "emscripten/"}},
};

// Rank of the path's first part, so "harness/H.h" gives 2 and "tests/X.cpp" gives -1, which means
// outside the layers.
int layerOf(const std::string& path) {
    std::string top = path.substr(0, path.find('/'));
    auto it = std::find(kLayers.begin(), kLayers.end(), top);
    return it == kLayers.end() ? -1 : int(it - kLayers.begin());
}

/// "game/level/Timer.h" → "level" (for prefix "game/"); "" outside it or directly in it.
std::string folderOf(const std::string& path, const std::string& prefix) {
    // rfind with position 0 only tests whether the path begins with the prefix.
    if (path.rfind(prefix, 0) != 0) return "";
    auto end = path.find('/', prefix.size());
    // A file directly under the prefix has no further slash and yields "", which exempts it from
    // the rules between folders.
    return end == std::string::npos ? "" : path.substr(prefix.size(), end - prefix.size());
}

// Works on the text alone and never touches the disk, so it serves the made-up trees as well.
// "engine/core/../prefs/P.h" becomes "engine/prefs/P.h", the form of the tree's keys.
std::string normal(const fs::path& p) { return p.lexically_normal().generic_string(); }

/// What an include names: a file of the tree, a library ("library:Bullet"), or "" (the standard
/// library, the system, a generated header).
std::string resolve(const std::string& file, const Include& inc, const std::set<std::string>& files) {
    // Only quoted includes look beside the including file. From game/level/A.h,
    // "../../engine/core/E.h" normalizes to "engine/core/E.h" and is found here.
    if (!inc.angled) {
        std::string beside = normal(fs::path(file).parent_path() / inc.spelling);
        if (files.count(beside)) return beside;
    }
    // Both kinds end up here, the quoted ones only after the search beside the file has failed.
    std::string fromRoot = normal(inc.spelling);
    if (files.count(fromRoot)) return fromRoot;
    // Reached only when no file of the tree matches, so a file of our own wins over a library
    // prefix. "btBulletDynamicsCommon.h" starts with "btBullet" and gives "library:Bullet".
    for (const auto& [name, prefixes] : kLibraries)
        for (const auto& p : prefixes)
            if (inc.spelling.rfind(p, 0) == 0) return "library:" + name;
    return "";
}

/// Every rule broken by the tree, one line each, sorted.
std::vector<std::string> brokenRules(const Tree& tree) {
    // resolve can only find files that are keys of the tree, so a file without includes must be a
    // key as well.
    std::set<std::string> files;
    for (const auto& [file, _] : tree) files.insert(file);
    // A set both sorts the lines and drops repeats, so the same include written twice in a file is
    // reported once.
    std::set<std::string> out;
    // The graphs for the loop search, filled while the includes are checked one by one: game
    // folder to game folder, and header to header.
    std::map<std::string, std::set<std::string>> gameEdges, headerEdges;
    for (const auto& [file, includes] : tree) {
        for (const Include& inc : includes) {
            const std::string to = resolve(file, inc, files);
            if (to.empty()) continue;
            const std::string what = file + " includes " + (inc.angled ? "<" + inc.spelling + ">" : inc.spelling);
            if (to.rfind("library:", 0) == 0) {
                // 1 is the game and 2 the harness. substr(8) cuts off "library:", leaving the
                // library's name.
                if (layerOf(file) == 1 || layerOf(file) == 2) out.insert(what + ": a " + to.substr(8) + " header");
                // A library has no layer or folder, so none of the rules below apply to it.
                continue;
            }
            const int from = layerOf(file), into = layerOf(to);
            // A target outside the layers has rank -1 and can't exceed from. An including file
            // outside them is passed over by the first test.
            if (from >= 0 && into > from) out.insert(what + ": a layer above");
            const std::string ef = folderOf(file, "engine/"), et = folderOf(to, "engine/");
            // Both files must lie in a folder of the engine, and in different ones; includes
            // within a folder are free.
            if (!ef.empty() && !et.empty() && ef != et) {
                auto rank = [](const std::string& f) {
                    auto it = std::find(kEngineOrder.begin(), kEngineOrder.end(), f);
                    return it == kEngineOrder.end() ? -1 : int(it - kEngineOrder.begin());
                };
                // Tested before the ranks are compared, because a folder missing from the order
                // has rank -1 and would otherwise pass as the lowest of all.
                if (rank(ef) < 0 || rank(et) < 0) out.insert(what + ": an engine folder outside the order");
                else if (rank(et) > rank(ef)) out.insert(what + ": engine/" + et + " is above engine/" + ef);
            }
            const std::string gf = folderOf(file, "game/"), gt = folderOf(to, "game/");
            // Edges come from sources as well as headers, so two folders can form a loop without
            // any header loop. Includes within one folder are left out, or every such folder would
            // be a loop by itself.
            if (!gf.empty() && !gt.empty() && gf != gt) gameEdges[gf].insert(gt);
            // Unlike the folders, a header's edge to itself is kept: a header that includes itself
            // is a loop of one.
            if (file.size() > 2 && file.ends_with(".h") && to.ends_with(".h")) headerEdges[file].insert(to);
        }
    }
    // Loops, each reported once from its smallest member.
    auto loops = [&](std::map<std::string, std::set<std::string>>& edges, const std::string& kind) {
        // The chain from the start to the current node. Its front is the start, which walk
        // compares against.
        std::vector<std::string> path;
        // Goes depth first and steps only to names greater than the start, so each loop is found
        // from its smallest member alone. With a -> b -> c -> a, the walk from a reports it; the
        // walk from b reaches c, where a is neither the start nor greater than b, and stops. The
        // search in path keeps an inner loop that misses the start from recursing without end.
        std::function<void(const std::string&)> walk = [&](const std::string& at) {
            // edges[at] adds an empty entry for a node without edges. std::map keeps references to
            // its other elements valid, so the loops of the outer calls can go on.
            for (const auto& next : edges[at]) {
                if (next == path.front()) {
                    std::string text = kind + ": ";
                    for (const auto& p : path) text += p + " -> ";
                    out.insert(text + next);
                } else if (next > path.front() && std::find(path.begin(), path.end(), next) == path.end()) {
                    path.push_back(next);
                    walk(next);
                    path.pop_back();
                }
            }
        };
        // The names are copied first because walk can add entries to edges, and the map should not
        // grow while it is being iterated.
        std::vector<std::string> starts;
        for (const auto& [start, _] : edges) starts.push_back(start);
        for (const auto& start : starts) {
            path = {start};
            walk(start);
        }
    };
    loops(gameEdges, "game folders in a loop");
    loops(headerEdges, "headers in a loop");
    // Byte order, which the expected lists of the test must follow: "../" sorts before "<", and
    // "<" before letters.
    return {out.begin(), out.end()};
}

// Reads the real checkout into the same form as the made-up trees, so brokenRules treats both
// alike.
Tree readTree(const fs::path& root) {
    // Group 1 is the opening delimiter and group 2 the spelling. The pattern is anchored at the
    // line's start, so an include behind "//" does not count.
    static const std::regex include(R"re(^\s*#\s*include\s*([<"])([^>"]+)[>"])re");
    Tree out;
    for (const auto& layer : kLayers) {
        // A missing layer is skipped without an error; the test on the real tree checks separately
        // that the checkout was found.
        if (!fs::exists(root / layer)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / layer)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".inl")) continue;
            // Creates the entry even when the file has no includes, as resolve needs it among the
            // keys. The key is relative to the root and uses forward slashes on every platform.
            auto& includes = out[fs::relative(entry.path(), root).generic_string()];
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) {
                std::smatch m;
                if (std::regex_search(line, m, include)) includes.push_back({m[2], m[1] == "<"});
            }
        }
    }
    return out;
}

// Puts each broken rule on its own indented line of the failure message.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += "\n  " + l;
    return out;
}

// Short forms for the table below: q makes a quoted include, a makes an angled one.
Include q(std::string s) { return {std::move(s), false}; }
Include a(std::string s) { return {std::move(s), true}; }

// Each list of broken rules is compared whole, so a case fails on an extra report as well as on a
// missing one. A new case must give its lines sorted and name every rule its tree breaks.
TEST(Layers, TheCheckCatchesEverySpellingOfEveryRule) {
    struct Case {
        const char* what;
        Tree tree;
        std::vector<std::string> broken;
    };
    // Each tree lists every file it has; includes of files not in it are libraries or the system.
    const Case cases[] = {
        {"downward includes in every spelling are fine",
         {{"app/main.cpp", {q("harness/H.h"), a("game/level/A.h"), q("../engine/core/E.h"), a("SDL.h")}},
          {"harness/H.h", {q("../game/menus/M.h"), a("nlohmann/json.hpp")}},
          {"game/level/A.h", {q("game/menus/M.h"), q("../../engine/core/E.h"), a("vector")}},
          {"game/menus/M.h", {q("engine/core/E.h")}},
          {"engine/core/E.h", {q("engine/base/Log.h"), q("../prefs/P.h"), a("GL/gl.h")}},
          {"engine/prefs/P.h", {q("engine/base/Log.h")}},
          {"engine/base/Log.h", {}}},
         {}},
        {"the engine including the game, quoted, angled and relative",
         {{"engine/core/E.cpp", {q("game/level/A.h"), a("game/level/B.h"), q("../../game/level/C.h")}},
          {"game/level/A.h", {}},
          {"game/level/B.h", {}},
          {"game/level/C.h", {}}},
         {"engine/core/E.cpp includes ../../game/level/C.h: a layer above",
          "engine/core/E.cpp includes <game/level/B.h>: a layer above",
          "engine/core/E.cpp includes game/level/A.h: a layer above"}},
        {"the game including the harness, the harness the program",
         {{"game/level/A.cpp", {a("harness/H.h")}},
          {"harness/H.cpp", {q("../app/SimHarness.h")}},
          {"harness/H.h", {}},
          {"app/SimHarness.h", {}}},
         {"game/level/A.cpp includes <harness/H.h>: a layer above",
          "harness/H.cpp includes ../app/SimHarness.h: a layer above"}},
        {"library headers in the game and the harness",
         {{"game/level/A.cpp", {a("btBulletDynamicsCommon.h"), q("BulletCollision/X/btY.h"), a("SDL2/SDL.h")}},
          {"game/world/W.cpp", {q("sqlite3.h"), a("curl/curl.h"), a("AL/al.h")}},
          {"harness/H.cpp", {a("GLES3/gl3.h"), a("emscripten/html5.h"), a("EGL/egl.h")}}},
         {"game/level/A.cpp includes <SDL2/SDL.h>: a SDL header",
          "game/level/A.cpp includes <btBulletDynamicsCommon.h>: a Bullet header",
          "game/level/A.cpp includes BulletCollision/X/btY.h: a Bullet header",
          "game/world/W.cpp includes <AL/al.h>: a OpenAL header",
          "game/world/W.cpp includes <curl/curl.h>: a curl header",
          "game/world/W.cpp includes sqlite3.h: a SQLite header", "harness/H.cpp includes <EGL/egl.h>: a OpenGL header",
          "harness/H.cpp includes <GLES3/gl3.h>: a OpenGL header",
          "harness/H.cpp includes <emscripten/html5.h>: a Emscripten header"}},
        {"an engine folder including one above it, or one outside the order",
         {{"engine/core/E.cpp", {q("../render/R.h")}},
          {"engine/base/Log.h", {a("engine/core/E.h")}},
          {"engine/render/R.h", {q("engine/gizmo/G.h")}},
          {"engine/core/E.h", {}},
          {"engine/gizmo/G.h", {}}},
         {"engine/base/Log.h includes <engine/core/E.h>: engine/core is above engine/base",
          "engine/core/E.cpp includes ../render/R.h: engine/render is above engine/core",
          "engine/render/R.h includes engine/gizmo/G.h: an engine folder outside the order"}},
        {"two game folders including each other, one of them relatively",
         {{"game/level/A.cpp", {q("game/services/S.h")}},
          {"game/services/S.cpp", {q("../level/A.h")}},
          {"game/services/S.h", {}},
          {"game/level/A.h", {}}},
         {"game folders in a loop: level -> services -> level"}},
        {"a loop round three game folders",
         {{"game/a/A.cpp", {q("game/b/B.h")}},
          {"game/b/B.cpp", {a("game/c/C.h")}},
          {"game/c/C.cpp", {q("game/a/A.h")}},
          {"game/a/A.h", {}},
          {"game/b/B.h", {}},
          {"game/c/C.h", {}}},
         {"game folders in a loop: a -> b -> c -> a"}},
        {"headers including each other, directly and through a third",
         {{"engine/core/A.h", {q("B.h")}},
          {"engine/core/B.h", {a("engine/core/C.h")}},
          {"engine/core/C.h", {q("engine/core/A.h")}},
          {"engine/core/D.h", {q("D.h")}}},
         {"headers in a loop: engine/core/A.h -> engine/core/B.h -> engine/core/C.h -> engine/core/A.h",
          "headers in a loop: engine/core/D.h -> engine/core/D.h"}},
    };
    for (const auto& c : cases) {
        // Names the case in a failure, since all cases share the same expectation line.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(brokenRules(c.tree), c.broken) << joined(brokenRules(c.tree));
    }
}

TEST(Layers, TheTreeKeepsEveryRule) {
    Tree tree = readTree(fs::path(ROADVANE_TEST_SOURCE_DIR).parent_path());
    // Fatal on purpose: a wrong root would give an empty tree, which breaks no rule, and the test
    // would pass without having checked anything.
    ASSERT_TRUE(tree.count("engine/core/Engine.h")) << "the checkout was not found";
    auto broken = brokenRules(tree);
    EXPECT_TRUE(broken.empty()) << "includes against the layers (app → harness → game → engine; the engine's folders "
                                   "in the order base, prefs, device, core, physics, render, audio, net, ui; game "
                                   "folders reach across through game/seams; libraries only in engine/ and app/):"
                                << joined(broken);
}

} // namespace
