/*
 * Runs the promotion banner loader against canned network answers, a simulated device clock and a
 * cache directory of its own. A test sets up answers, clock and cache files, builds the scene with
 * make(), steps frames with run(), then looks at the banner, the log, the requests and the files
 * left behind. Activating the node starts the loader, so whatever the start should see must be in
 * place before make(). Calling make() again over the same directory plays the next start of the
 * game, which is how the cache is tested.
 */
#include "ServicesFixture.h"

#include "engine/device/Device.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "game/services/CacheFiles.h"
#include "game/services/PromoLoader.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace rv::game::test {
namespace {

namespace fs = std::filesystem;

// An even grey JPEG of the given size; the tests depend on its dimensions, not on what it shows.
std::string picture(int w, int h) {
    Image img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 128)};
    auto bytes = encodeJpeg(img);
    return std::string(bytes.begin(), bytes.end());
}

class PromoLoaderTest : public ServicesTest {
protected:
    PromoLoaderTest() {
        // The process id and the test name keep test runs going on side by side out of each
        // other's cache.
        dir = fs::temp_directory_path() / ("promo_test_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left, so each test starts
        // without a cache.
        fs::remove_all(dir);
        device().cacheDir = dir;
        device().setNow({2026, 5, 1, 10, 0, 0});
    }
    ~PromoLoaderTest() override { fs::remove_all(dir); }
    SimDevice& device() { return static_cast<SimDevice&>(engine.device()); }

    // Replaces the scene, so frame, button and the returned loader belong to the latest call.
    // Paths needed after another make() have to be copied out first.
    PromoLoader* make() {
        clearScene();
        frame = scene.createNode("Frame");
        // Frame and banner start hidden, so a banner seen later was shown by the loader.
        frame->setActive(false);
        SceneNode* b = frame->createChild("Banner");
        b->setActive(false);
        b->addComponent<UiImage>();
        button = b->addComponent<UiButton>();
        SceneNode* n = scene.createNode("Promo");
        // Inactive until the fields below are set, so the loader doesn't start without its page,
        // fallback link and button.
        n->setActive(false);
        auto* p = n->addComponent<PromoLoader>();
        p->containingPageGeneral = kPage;
        p->urlToOpenGeneral = "https://fallback.example/";
        p->buttonFrame = frame;
        p->gumb = button;
        n->setActive(true);
        return p;
    }
    // The page names its picture by the relative address banner.jpg, which resolves against the
    // page's folder to the address answered here.
    void servePage(const std::string& html) {
        fake->setAnswer(kPage, html, 200, 1);
        fake->setAnswer("https://promo.example/games/banner.jpg", picture(480, 320), 200, 1);
    }
    // Both nodes count: an active button inside a hidden frame is not a shown banner.
    bool bannerShown() const { return frame->activeSelf() && button->node().activeSelf(); }

    static constexpr const char* kPage = "https://promo.example/games/page.html";
    static constexpr const char* kHtml = R"(<a href="https://store.example/other"><img src="banner.jpg"></a>)";
    fs::path dir;
    SceneNode* frame = nullptr;
    UiButton* button = nullptr;
};

TEST_F(PromoLoaderTest, RefreshShowsAndCachesTheBanner) {
    servePage(kHtml);
    PromoLoader* p = make();
    // Until the page has been read, the general link stands in for the one found beside the
    // picture.
    EXPECT_EQ(p->urlToOpen, "https://fallback.example/");
    run(6);
    // Page first, then picture, each asked for once.
    EXPECT_EQ(fake->takeRequested(), (std::vector<std::string>{kPage, "https://promo.example/games/banner.jpg"}));
    EXPECT_TRUE(bannerShown());
    EXPECT_EQ(p->urlToOpen, "https://store.example/other");
    EXPECT_TRUE(logged("Zadnji sprite kreator"));
    EXPECT_EQ(p->GetCacheFilePath(), dir.string() + "/" + p->GetImageID() + "1.");
    std::ifstream link(p->GetURLToOpenFilePath()), page(p->GetContainingURLFilePath());
    std::string linkText((std::istreambuf_iterator<char>(link)), {}), pageText((std::istreambuf_iterator<char>(page)), {});
    EXPECT_EQ(linkText, "https://store.example/other");
    EXPECT_EQ(pageText, kPage);
    // A leftover .tmp file would mean that a cache write wasn't carried through to its final name.
    for (auto& e : fs::directory_iterator(dir)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
    ASSERT_TRUE(p->sprite);
    EXPECT_EQ(button->targetImage()->sprite, p->sprite->name);
    EXPECT_EQ(SpriteLibrary::find(p->sprite->name), p->sprite);
    EXPECT_EQ(p->sprite->rect(), (PixelRect{0, 0, 480, 320}));
    EXPECT_EQ(p->image->wrapMode, TextureWrap::Clamp);

    // The next start shows the cached banner at once and downloads nothing while it is fresh.
    fake->clearAnswers();
    // Two hours after the write, inside the four hours for which the cache stays fresh. The
    // answers are gone too, so the banner can only come from the files.
    device().setNow({2026, 5, 1, 12, 0, 0});
    p = make();
    run(3);
    EXPECT_TRUE(bannerShown());
    EXPECT_TRUE(fake->takeRequested().empty());
    EXPECT_EQ(p->urlToOpen, "https://store.example/other");
    EXPECT_TRUE(logged("Loadana lsika iz cache"));
}

TEST_F(PromoLoaderTest, ALargePageIsScannedBesideTheFrames) {
    // Half a megabyte of tags before the banner: scanned on a worker while frames go on.
    std::string html;
    while (html.size() < 512 * 1024) html += "<img src='spacer.gif'>";
    // The banner's tag comes last, so the scan has to pass over the whole run of spacer pictures
    // to find it.
    servePage(html + kHtml);
    PromoLoader* p = make();
    // The worker needs real time while frames are simulated, hence the short sleep between them.
    // The limit of 600 frames ends the test if the banner never comes.
    for (int i = 0; i < 600 && !bannerShown(); ++i) {
        run(1);
        if (!bannerShown()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(bannerShown());
    EXPECT_EQ(p->urlToOpen, "https://store.example/other");
}

TEST_F(PromoLoaderTest, WithReadsInStepALargePagesPictureIsAskedForOnAFixedFrame) {
    // The harness's promise: the same script asks for the picture on the same frame, however
    // long the scan beside the frames takes on this machine.
    engine.scenes().setLoadsInStep(true);
    std::string html;
    while (html.size() < 2 * 1024 * 1024) html += "<img src='spacer.gif'>";
    std::vector<int> frames;
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Without an empty cache, the later attempts would show the saved banner and not ask for
        // the picture.
        fs::remove_all(dir);
        fake->takeRequested();
        servePage(html + kHtml);
        make();
        // Counts the frames stepped before the one that asks for the picture, and stays at 200 if
        // none does.
        int frame = 0;
        for (; frame < 200; ++frame) {
            run(1);
            const auto asked = fake->takeRequested();
            if (std::find(asked.begin(), asked.end(), "https://promo.example/games/banner.jpg") != asked.end()) break;
        }
        frames.push_back(frame);
    }
    // Four attempts that all ran out at 200 would also be equal, so the first must be shown to
    // have succeeded.
    EXPECT_LT(frames[0], 200);
    EXPECT_EQ(frames, std::vector<int>(frames.size(), frames[0]));
}

// The sprite covers the picture's own 200 by 100 pixels, not the 480 by 320 of the usual banner.
TEST_F(PromoLoaderTest, ASmallerPictureShowsWhole) {
    fake->setAnswer(kPage, kHtml, 200, 1);
    fake->setAnswer("https://promo.example/games/banner.jpg", picture(200, 100), 200, 1);
    PromoLoader* p = make();
    run(6);
    EXPECT_TRUE(bannerShown());
    ASSERT_TRUE(p->sprite);
    EXPECT_EQ(p->sprite->rect(), (PixelRect{0, 0, 200, 100}));
}

TEST_F(PromoLoaderTest, CacheAgeCountsWholeDays) {
    servePage(kHtml);
    PromoLoader* first = make();
    run(6);
    // The picture's write time is on the game's clock.
    auto written = cache::lastWriteLocal(first->GetCacheFilePath());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->toString(), "2026-05-01 10:00:00");
    struct Row {
        LocalDateTime now;
        bool old;
    };
    // The limit is four full hours: 13:59:59 is still fresh and 14:00:00 is old. The next day at
    // 12:00 the hours beyond whole days are only 2, so looking at them alone would wrongly find
    // the cache fresh.
    const Row rows[] = {
        {{2026, 5, 1, 12, 0, 0}, false},  // 2 hours
        {{2026, 5, 1, 13, 59, 59}, false},
        {{2026, 5, 1, 14, 0, 0}, true},   // 4 hours
        {{2026, 5, 2, 12, 0, 0}, true},   // 1 day and 2 hours: old, days count
        {{2026, 6, 1, 10, 0, 0}, true},
    };
    for (const Row& row : rows) {
        device().setNow(row.now);
        PromoLoader* p = make();
        EXPECT_EQ(p->IsCacheOld(), row.old) << row.now.toString();
    }
}

TEST_F(PromoLoaderTest, ForeignOrDamagedCacheIsOld) {
    servePage(kHtml);
    PromoLoader* p = make();
    run(6);
    // Copied because the make() calls below replace this loader.
    const std::string picturePath = p->GetCacheFilePath(), pagePath = p->GetContainingURLFilePath();
    { std::ofstream(pagePath, std::ios::trunc) << "https://other.example/"; }
    // A cache saved for another page doesn't count, however recent it is. Writing the right
    // address back makes the same picture fresh again.
    EXPECT_TRUE(make()->IsCacheOld());
    { std::ofstream(pagePath, std::ios::trunc) << kPage; }
    EXPECT_FALSE(make()->IsCacheOld());
    // A torn picture: not shown, counts as missing, downloaded again.
    { std::ofstream(picturePath, std::ios::trunc | std::ios::binary) << "\xff\xd8\xff\xe0 torn"; }
    fake->takeRequested();
    p = make();
    run(1);  // the first frame reads the cache
    EXPECT_FALSE(bannerShown());
    EXPECT_TRUE(p->IsCacheOld());
    run(6);
    // The page and the picture, both asked for again because the damaged file counted as missing.
    EXPECT_EQ(fake->takeRequested().size(), 2u);
    EXPECT_TRUE(bannerShown());
}

TEST_F(PromoLoaderTest, FailuresAreLoggedAndChangeNothing) {
    struct Row {
        const char* name;
        std::string pageBody;
        int pageStatus;
        std::string pictureBody;
        const char* logLine;
    };
    // The rows fail one stage after another: fetching the page, finding a picture in it, the
    // picture's size, and decoding it. The 16 by 320 picture is a proper JPEG and is refused for
    // its shape.
    const Row rows[] = {
        {"page error", "", 404, "", "Error opening containing page: HTTP/1.1 404 Not Found"},
        {"no image", "<p>none</p>", 200, "", "No image reference found in containing page"},
        {"narrow picture", kHtml, 200, picture(16, 320), "Invalid image detected at URL https://promo.example/games/banner.jpg"},
        {"not a picture", kHtml, 200, "<html>", "Invalid image detected at URL https://promo.example/games/banner.jpg"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A banner cached earlier would be shown despite the failure, so each row starts without
        // one.
        fs::remove_all(dir);
        fake->setAnswer(kPage, row.pageBody, row.pageStatus, 1);
        fake->setAnswer("https://promo.example/games/banner.jpg", row.pictureBody, 200, 1);
        PromoLoader* p = make();
        run(6);
        EXPECT_TRUE(logged(row.logLine));
        EXPECT_FALSE(bannerShown());
        EXPECT_FALSE(fs::exists(p->GetCacheFilePath()));
    }
}

TEST_F(PromoLoaderTest, APictureAddressIsThePictureItself) {
    fake->setAnswer("https://promo.example/Banner.JPG", picture(480, 320), 200, 1);
    clearScene();
    PromoLoader* p = make();
    // The address itself ends in a picture extension, in capitals here, so it is fetched as the
    // banner and no page is scanned.
    p->containingPageGeneral = "https://promo.example/Banner.JPG";
    p->BeginRefreshImage();
    run(3);
    EXPECT_TRUE(bannerShown());
    EXPECT_EQ(fake->takeRequested().size(), 2u);  // the start's own refresh, then this one
}

TEST_F(PromoLoaderTest, OpensOnlyWebLinks) {
    struct Row {
        const char* link;
        bool opened;
    };
    // The host must match as a whole: a known name followed by another domain, or placed before an
    // @ where it is only user information, is refused. Capitals, a www prefix and a port do no
    // harm.
    const Row rows[] = {
        {"https://play.example/store/apps/x", true},
        {"HTTP://PROMO.example/", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"market://details?id=x", false},
        {"", false},
        // Web addresses only on the maker's hosts (the settings') or the promotion page's own.
        {"https://store.example/app", false},
        {"//play.example/x", false},
        {"https://play.example.evil.example/", false},
        {"https://play.example@evil.example/", false},
        {"https://www.play.example:8443/x", true},
    };
    PromoLoader* p = make();
    for (const Row& row : rows) {
        p->urlToOpen = row.link;
        takeEvents();
        p->OpenLink();
        EXPECT_EQ(device().takeOpened().size(), row.opened ? 1u : 0u) << row.link;
        // The press is reported even when the link is refused.
        EXPECT_EQ(takeEvents(), std::vector<std::string>{"PromoButton"});
    }
}

} // namespace
} // namespace rv::game::test
