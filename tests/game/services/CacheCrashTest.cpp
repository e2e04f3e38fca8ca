// Kills a process that keeps replacing the banner cache: whatever it leaves behind, a picture
// that is there decodes whole and sits with the page address and the link written with it.
#include "engine/render/ImageCodec.h"
#include "game/services/CacheFiles.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

namespace rv::game::test {
namespace {

namespace fs = std::filesystem;

// Generation g: a picture g + 17 pixels wide, its link "link g", its page "page g".
std::string pictureOf(int g) {
    Image img{17 + g % 300, 24, {}};
    img.rgba.assign(static_cast<std::size_t>(img.width) * img.height * 4, static_cast<std::uint8_t>(g));
    auto bytes = encodeJpeg(img);
    return std::string(bytes.begin(), bytes.end());
}

[[noreturn]] void runWriter(const fs::path& dir, int first) {
    alarm(20);  // never outlive a parent that failed to kill us
    for (int g = first;; ++g) {
        if (!cache::commitSet({{(dir / "x3.").string(), "link " + std::to_string(g)},
                               {(dir / "x2.").string(), "page " + std::to_string(g)}},
                              {(dir / "x1.").string(), pictureOf(g)}, LocalDateTime{2026, 1, 1, 12, 0, 0}))
            _exit(3);
    }
}

TEST(CacheCrash, APictureNeverOutlivesItsCompanions) {
    const fs::path dir = fs::temp_directory_path() / ("cache_crash_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A whole set to start from, so a kill during a slow first write still leaves one behind.
    ASSERT_TRUE(cache::commitSet({{(dir / "x3.").string(), "link 0"}, {(dir / "x2.").string(), "page 0"}},
                                 {(dir / "x1.").string(), pictureOf(0)}, LocalDateTime{2026, 1, 1, 12, 0, 0}));
    std::mt19937 rng(20261223);
    int withPicture = 0;
    for (int round = 0; round < 60; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) runWriter(dir, round * 1000 + 1);
        usleep(std::uniform_int_distribution<int>(500, 40000)(rng));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;

        auto picture = cache::readAll((dir / "x1.").string());
        if (!picture) continue;  // between removing the old picture and placing the new one
        ++withPicture;
        auto decoded = decodeImage({reinterpret_cast<const std::uint8_t*>(picture->data()), picture->size()});
        ASSERT_TRUE(decoded) << "round " << round << ": torn picture";
        auto link = cache::readAll((dir / "x3.").string());
        auto page = cache::readAll((dir / "x2.").string());
        ASSERT_TRUE(link && page) << "round " << round;
        const int g = std::stoi(link->substr(5));
        EXPECT_EQ(*page, "page " + std::to_string(g));
        EXPECT_EQ(decoded->width, 17 + g % 300) << "round " << round << ": picture of another generation";
    }
    EXPECT_GT(withPicture, 5);
    fs::remove_all(dir);
}

} // namespace
} // namespace rv::game::test
