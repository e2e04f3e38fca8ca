// Without its font files the UI still writes: the built-in pixel font lays out every letter, so
// the message naming the missing file can be read.
#include "engine/ui/UiFont.h"
#include "support/TestTempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace rv {
namespace {

TEST(UiFont, WithoutItsFilesTheBuiltInFontStillWritesAndSaysWhatIsMissing) {
    test::TestTempDir empty;
    const char* before = std::getenv("ROADVANE_FONT_DIR");
    const std::string saved = before ? before : "";
    setenv("ROADVANE_FONT_DIR", empty.path().c_str(), 1);
    UiFont font;
    if (before) setenv("ROADVANE_FONT_DIR", saved.c_str(), 1);
    else unsetenv("ROADVANE_FONT_DIR");

    EXPECT_FALSE(font.available());
    EXPECT_NE(font.problem().find(empty.path().string() + "/DejaVuSans.ttf"), std::string::npos) << font.problem();
    EXPECT_NE(font.problem().find("install fonts-dejavu-core"), std::string::npos);
    UiFont::Layout one, two;
    font.layout("Install fonts-dejavu-core", false, 28, 0, 100, TextAlign::Left, one);
    EXPECT_EQ(one.glyphs.size(), 24u) << "every character but the space has its glyph";
    EXPECT_EQ(one.lines, 1);
    // Wider than the box: the words wrap onto lines of their own.
    font.layout("THE GAME COULD NOT START", true, 28, 200, 400, TextAlign::Center, two);
    EXPECT_GT(two.lines, 1);
    for (const auto& g : two.glyphs) EXPECT_GT(g.max.x - g.min.x, 0.0f);
}

TEST(UiFont, TheSystemFontReportsNoProblem) {
    if (std::getenv("ROADVANE_FONT_DIR")) GTEST_SKIP() << "ROADVANE_FONT_DIR is set";
    UiFont font;
    if (!font.available()) GTEST_SKIP() << font.problem();
    EXPECT_TRUE(font.problem().empty());
}

}  // namespace
}  // namespace rv
