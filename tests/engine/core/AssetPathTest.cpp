// The asset folder is looked for in one order: the environment (which --assets sets), the
// share folder beside an installed program (a build tree has one too, linked to the checkout's
// assets), then the last resort given (none on the desktop).
#include "engine/core/AssetPath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace rv {
namespace {

namespace fs = std::filesystem;

TEST(AssetPath, SearchOrder) {
    const fs::path prefix = fs::temp_directory_path() / ("roadvane-assets-" + std::to_string(getpid()));
    fs::remove_all(prefix);
    fs::create_directories(prefix / "share/roadvane/scenes");
    fs::create_directories(prefix / "bare/bin");
    struct Case {
        const char* what;
        std::string env;
        fs::path exe;
        fs::path expected;
    };
    const Case cases[] = {
        {"the environment first", "/opt/assets", prefix / "bin/roadvane", "/opt/assets"},
        {"installed: beside the program", "", prefix / "bin/roadvane", prefix / "bin/../share/roadvane"},
        {"no share folder: the build tree", "", prefix / "bare/bin/roadvane", "/build/assets"},
        {"program unknown: the build tree", "", "", "/build/assets"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fs::weakly_canonical(findAssetDirectory(c.env, c.exe, "/build/assets")),
                  fs::weakly_canonical(c.expected));
    }
    EXPECT_TRUE(findAssetDirectory("", prefix / "bare/bin/roadvane", "").empty()) << "a copied program finds none";
    fs::remove_all(prefix);
}

TEST(AssetPath, ABuildTreeFindsTheCheckoutsAssetsBesideItsPrograms) {
    if (std::getenv("ROADVANE_ASSETS")) GTEST_SKIP() << "ROADVANE_ASSETS is set";
    EXPECT_TRUE(fs::exists(assetDirectory() / "scenes" / "build.json")) << assetDirectory();
}

TEST(AssetPath, ResolvedPathsStayInsideTheFolder) {
    std::string error;
    EXPECT_EQ(resolveAssetPath("textures/tree.png", &error), assetDirectory() / "textures/tree.png");
    // The last path goes down before it climbs: sprites/../../x comes out as ../x.
    for (const char* bad : {"", "/etc/passwd", "../secret", "sprites/../../x"}) {
        SCOPED_TRACE(bad);
        // Emptied so that each bad path has to set a message of its own.
        error.clear();
        EXPECT_TRUE(resolveAssetPath(bad, &error).empty());
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace rv
