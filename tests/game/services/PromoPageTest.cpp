#include "BuildInfo.h"
#include "game/services/PromoPage.h"
#include "game/services/UriReference.h"

#include <gtest/gtest.h>

#include <fstream>

namespace rv::game::test {
namespace {

TEST(UriReference, ResolvesTheRfc3986Examples) {
    std::ifstream in(std::string(ROADVANE_TEST_SOURCE_DIR) + "/game/services/fixtures/rfc3986-examples.txt");
    ASSERT_TRUE(in) << "fixture missing";
    std::string line;
    int rows = 0;
    const std::string base = "http://a/b/c/d;p?q";
    while (std::getline(in, line)) {
        if (line.empty() || line.rfind("# ", 0) == 0) continue;  // "#s" is a reference
        auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        std::string ref = line.substr(0, tab), target = line.substr(tab + 1);
        if (ref == "\"\"") ref.clear();
        EXPECT_EQ(resolveUri(base, ref).value_or("<none>"), target) << "reference " << ref;
        ++rows;
    }
    EXPECT_EQ(rows, 23);
    EXPECT_FALSE(resolveUri("not/absolute", "g"));
    EXPECT_FALSE(resolveUri("http://a/b", "g\nh"));
    EXPECT_TRUE(isAbsoluteUri("https://x/y"));
    EXPECT_FALSE(isAbsoluteUri("pic.png"));
    EXPECT_FALSE(isAbsoluteUri("/pic.png"));
}

TEST(PromoPage, QuotedTextAndTagAttribute) {
    EXPECT_EQ(findQuotedText(R"(href="a'b")", 0), "a");  // either quote closes
    EXPECT_EQ(findQuotedText("x 'q' y", 0), "q");
    EXPECT_EQ(findQuotedText("x 'unclosed", 0), "");
    EXPECT_EQ(findQuotedText("no quotes", 0), "");
    EXPECT_EQ(findQuotedText("'a' 'b'", 1), " ");
    int loc = 0;
    EXPECT_FALSE(findTagAttribute("<p>nothing</p>", "<img", "src", loc));
    EXPECT_EQ(loc, 0);
    EXPECT_EQ(findTagAttribute("ab<img alt=x>", "<img", "src", loc).value_or("?"), "");
    EXPECT_EQ(loc, 2);
    loc = 0;
    EXPECT_EQ(findTagAttribute("<img src=pic.png> <b class='z'>", "<img", "src", loc).value_or("?"), "z");
}

TEST(PromoPage, ScanFindsThePictureAndItsLink) {
    const std::string page = "https://m.example/pub/games/promo.html";
    struct Row {
        const char* name;
        const char* text;
        std::optional<std::string> picture, link;
        bool noImage = false;
    };
    const Row rows[] = {
        {"anchor before a bare file name", R"(<a href="https://store.example/app">x</a><img src="banner.jpg">)",
         "https://m.example/pub/games/banner.jpg", "https://store.example/app"},
        {"anchor around the picture", R"(<a  id=1 href='../go'><img src='/i/b.png'></a>)",
         "https://m.example/i/b.png", "https://m.example/pub/go"},
        {"gif skipped in any case", R"(<img src="x.GIF"><a href="https://l/"><img src="y.jpg">)",
         "https://m.example/pub/games/y.jpg", "https://l/"},
        {"empty source skipped", R"(<img src=""><img src="http://p/q.jpg">)", "http://p/q.jpg", std::nullopt},
        {"hash opens the page itself", R"(<a href="#"><img src="b.jpg"></a>)", "https://m.example/pub/games/b.jpg",
         page},
        {"empty link leaves it", R"(<a href=""><img src="b.jpg"></a>)", "https://m.example/pub/games/b.jpg",
         std::nullopt},
        {"anchor after the picture", R"(<img src="b.jpg"> <a href="https://after/">)",
         "https://m.example/pub/games/b.jpg", "https://after/"},
        {"area before the picture", R"(<area href="https://area/"><img src="b.jpg">)",
         "https://m.example/pub/games/b.jpg", "https://area/"},
        {"no anchor", R"(<img src="b.jpg">)", "https://m.example/pub/games/b.jpg", std::nullopt},
        {"anchor without href", R"(<a name=x><img src="b.jpg">)", "https://m.example/pub/games/b.jpg",
         std::nullopt},
        {"unquoted link takes the next quoted text", R"(<a href=https://u/ title="t"><img src="b.jpg">)",
         "https://m.example/pub/games/b.jpg", "https://m.example/pub/games/t"},
        {"no image", "<html><body>hello</body></html>", std::nullopt, std::nullopt, true},
        {"only gifs", R"(<img src="a.gif"><img src="b.gif">)", std::nullopt, std::nullopt, true},
        {"empty page", "", std::nullopt, std::nullopt, true},
        {"upper-case tag is not a tag", R"(<IMG SRC="b.jpg">)", std::nullopt, std::nullopt, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PromoPageScan scan = scanPromotionPage(row.text, page);
        EXPECT_EQ(scan.pictureUrl, row.picture);
        EXPECT_EQ(scan.linkUrl, row.link);
        EXPECT_EQ(scan.logLine == "No image reference found in containing page", row.noImage);
    }
}

TEST(PromoPage, PictureAddressesAndImageIds) {
    EXPECT_TRUE(looksLikePictureAddress("https://a/B.JPG"));
    EXPECT_TRUE(looksLikePictureAddress("https://a/b.jpeg"));
    EXPECT_TRUE(looksLikePictureAddress("https://a/b.Png"));
    EXPECT_FALSE(looksLikePictureAddress("https://a/b.html"));
    EXPECT_FALSE(looksLikePictureAddress("png"));
    // Values of the two-accumulator hash over UTF-16 code units.
    const std::pair<const char*, const char*> ids[] = {
        {"", "371857150"},
        {"a", "372029373"},
        {"ab", "1093630535"},
        {"https://host/p0.html", "-1357382543"},
        {"https://www.pelmint.example/pubgames/and/0026102/0026102Small.html", "1809867802"},
        {"http://x/\xc3\xa9\xf0\x9f\x98\x80", "2070834713"},  // é and a character beyond 16 bits
    };
    for (auto [url, id] : ids) EXPECT_EQ(promoImageId(url), id) << url;
}

} // namespace
} // namespace rv::game::test
