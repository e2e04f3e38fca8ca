// Files the program writes beside earlier ones: screenshots named by the time that never replace
// one another, and the last run's log kept as .1.
#include "engine/core/FileNames.h"
#include "support/TestTempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Checks file naming against real files, since both functions under test decide by what is on
// disk. Each test gets its own fixture and so its own folder object, which it fills with write()
// and inspects with read(), telling files apart by their text.
struct FileNamesTest : testing::Test {
    rv::test::TestTempDir dir;
    static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(FileNamesTest, ScreenshotNamesCarryTheTimeAndNeverReplaceAnEarlierFile) {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so these fields mean 4 January 2027, 05:06:07.
    t.tm_year = 2027 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 4;
    t.tm_hour = 5;
    t.tm_min = 6;
    t.tm_sec = 7;
    // Lets mktime work out daylight saving itself. The time goes from local to time_t and back to
    // local, so the expected text holds in any ordinary time zone.
    t.tm_isdst = -1;
    const std::string stamp = rv::localTimestamp(std::mktime(&t));
    EXPECT_EQ(stamp, "20270104-050607");
    const fs::path base = dir / ("screenshot-" + stamp);
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        const fs::path p = rv::unusedPath(base, ".png");
        names.push_back(p.filename().string());
        // Creating the file is what moves the next name on; without it, every pass would get the
        // same unused path.
        write(p, "picture " + std::to_string(i));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"screenshot-20270104-050607.png", "screenshot-20270104-050607-2.png",
                                               "screenshot-20270104-050607-3.png"}));
    EXPECT_EQ(read(dir / names[0]), "picture 0") << "the first picture is still there";
}

TEST_F(FileNamesTest, TheLastLogIsKeptAsDotOne) {
    const fs::path log = dir / "roadvane.log";
    EXPECT_TRUE(rv::keepPrevious(log)) << "no log yet: nothing to keep";
    EXPECT_FALSE(fs::exists(dir / "roadvane.log.1"));
    write(log, "first run");
    ASSERT_TRUE(rv::keepPrevious(log));
    write(log, "second run");
    // A .1 file already exists by now, so this move has to replace it.
    ASSERT_TRUE(rv::keepPrevious(log));
    EXPECT_FALSE(fs::exists(log));
    EXPECT_EQ(read(dir / "roadvane.log.1"), "second run") << "only the run before is kept";
    // A folder in the way of the kept copy: the move fails and says why.
    write(log, "third run");
    fs::remove(dir / "roadvane.log.1");
    // The inner folder keeps this one from being empty, so a plain remove could not clear it out
    // of the way either.
    fs::create_directories(dir / "roadvane.log.1" / "x");
    std::string why;
    EXPECT_FALSE(rv::keepPrevious(log, &why));
    EXPECT_FALSE(why.empty());
}

}  // namespace
