/*
 * Tests the search of a promotion page for a picture and its link, along with the helpers it rests
 * on: reference resolving, quoted text, tag attributes, the picture address check and the image
 * id. Tables pin the expected results first. Then the quick scan is compared with referenceScan, a
 * slow scan built here from findTagAttribute, findQuotedText and resolveUri. A change of rules
 * therefore has to be made in both scans, and a fault in a shared helper shows up in the helper's
 * own tests rather than in the comparison.
 */
#include "BuildInfo.h"
#include "game/services/PromoPage.h"
#include "game/services/UriReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace rv::game::test {
namespace {

TEST(UriReference, ResolvesTheRfc3986Examples) {
    std::ifstream in(std::string(ROADVANE_TEST_SOURCE_DIR) + "/game/services/fixtures/rfc3986-examples.txt");
    // Stops at once, because an unopened stream would give no rows and leave just the count below
    // to fail.
    ASSERT_TRUE(in) << "fixture missing";
    std::string line;
    int rows = 0;
    const std::string base = "http://a/b/c/d;p?q";
    while (std::getline(in, line)) {
        if (line.empty() || line.rfind("# ", 0) == 0) continue;  // "#s" is a reference
        auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        // Splits at the first tab: the reference on the left, the expected target on the right.
        std::string ref = line.substr(0, tab), target = line.substr(tab + 1);
        // A row writes the empty reference as two quote marks.
        if (ref == "\"\"") ref.clear();
        EXPECT_EQ(resolveUri(base, ref).value_or("<none>"), target) << "reference " << ref;
        ++rows;
    }
    // The loop passes by itself when it reads no rows, so the count guards against a shortened
    // fixture. Adding a reference to the fixture means changing this number.
    EXPECT_EQ(rows, 23);
    // Bases beyond the fixture's one.
    const struct {
        const char *base, *ref, *target;
    } more[] = {
        {"http://a", "g", "http://a/g"},  // no path: the reference goes under the root
        {"http://a", "../g", "http://a/g"},
        {"http://a/", "g", "http://a/g"},
    };
    for (const auto& row : more) EXPECT_EQ(resolveUri(row.base, row.ref).value_or("<none>"), row.target) << row.base << " + " << row.ref;
    // The base has to be absolute, and a reference with a line break inside is refused; both give
    // no value.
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
    // The search starts at index 1, past the first quote, so the mark that closes 'a' is taken as
    // an opening one and the blank between the two words is the result.
    EXPECT_EQ(findQuotedText("'a' 'b'", 1), " ");
    int loc = 0;
    // No tag at all gives no value and leaves loc alone. The tag without a source below gives an
    // empty string instead and sets loc to the tag's position, 2.
    EXPECT_FALSE(findTagAttribute("<p>nothing</p>", "<img", "src", loc));
    EXPECT_EQ(loc, 0);
    EXPECT_EQ(findTagAttribute("ab<img alt=x>", "<img", "src", loc).value_or("?"), "");
    EXPECT_EQ(loc, 2);
    // loc is also where the search starts, so leaving it at 2 would miss the tag at 0.
    loc = 0;
    // The search for a quote does not end with the tag: the unquoted pic.png is passed over and
    // the next quoted text, z, is returned.
    EXPECT_EQ(findTagAttribute("<img src=pic.png> <b class='z'>", "<img", "src", loc).value_or("?"), "z");
}

TEST(PromoPage, ScanFindsThePictureAndItsLink) {
    const std::string page = "https://m.example/pub/games/promo.html";
    struct Row {
        const char* name;
        const char* text;
        std::optional<std::string> picture, link;
        // Defaults to false so that rows which find a picture can leave it out.
        bool noImage = false;
    };
    // Relative addresses resolve against the page's folder, /pub/games/: "../go" becomes /pub/go
    // and "banner.jpg" becomes /pub/games/banner.jpg. A picture without a link is still a result,
    // while no picture means no link either. Tag names match in lower case only.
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
        // The message must appear exactly when no picture is expected; a missing link alone must
        // not cause it.
        EXPECT_EQ(scan.logLine == "No image reference found in containing page", row.noImage);
    }
}

// The scan as the rules read, one search after another from each tag: the reference the quick
// scan must agree with.
PromoPageScan referenceScan(std::string_view page, const std::string& pageUrl) {
    PromoPageScan scan;
    int searchLocation = 0;
    std::optional<std::string> src;
    for (;;) {
        src = findTagAttribute(page, "<img", "src", searchLocation);
        // findTagAttribute has set searchLocation to the tag it found, so one step further keeps
        // the next round from finding the same tag again. The tag's own position is from here on
        // searchLocation - 1.
        searchLocation += 1;
        if (!src) {
            scan.logLine = "No image reference found in containing page";
            return scan;
        }
        // The length test comes first, since size() - 4 would wrap round for a shorter source and
        // substr would throw. Just the two spellings .gif and .GIF count, so a source ending in
        // .Gif is taken as a picture.
        const bool gif = src->size() >= 4 && (src->substr(src->size() - 4) == ".gif" || src->substr(src->size() - 4) == ".GIF");
        if (!src->empty() && !gif) break;
    }
    scan.pictureUrl = isAbsoluteUri(*src) ? *src : resolveUri(pageUrl, *src);
    // A source that cannot be resolved ends the scan with neither picture nor link, and without
    // the log line; later tags are not tried.
    if (!scan.pictureUrl) return scan;
    const std::size_t imageTag = static_cast<std::size_t>(searchLocation - 1);
    std::size_t anchor = std::string_view::npos;
    // The anchor nearest before the picture wins. rfind takes the last allowed start, and "<a " is
    // three characters long, so imageTag - 3 keeps the whole text in front of the image tag: with
    // the image at 10 it may start at 7 at the latest. The test before it keeps the unsigned
    // subtraction from wrapping.
    if (imageTag >= 3) anchor = page.rfind("<a ", imageTag - 3);
    // Without an anchor in front, the first one after the picture is used. An area tag comes last,
    // and counts only in front of the picture.
    if (anchor == std::string_view::npos) anchor = page.find("<a ", static_cast<std::size_t>(searchLocation));
    if (anchor == std::string_view::npos && imageTag >= 6) anchor = page.rfind("<area ", imageTag - 6);
    if (anchor == std::string_view::npos) return scan;
    // The search runs on past the end of the anchor tag, so an anchor without an href takes the
    // next one on the page, if there is one.
    const std::size_t href = page.find("href", anchor);
    if (href == std::string_view::npos) return scan;
    const std::string link = findQuotedText(page, static_cast<int>(href));
    // "#" gives the page's address unchanged, where resolving it would leave a "#" at the end. An
    // empty link leaves linkUrl unset.
    if (link == "#") scan.linkUrl = pageUrl;
    else if (!link.empty()) scan.linkUrl = isAbsoluteUri(link) ? link : resolveUri(pageUrl, link);
    return scan;
}

// Adds whole pieces until the size is reached, so the result may run slightly over: 17-byte pieces
// for 491520 bytes give 28913 copies, 491521 bytes. The piece must not be empty, or the loop would
// not end.
std::string repeated(const std::string& piece, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) out += piece;
    return out;
}

TEST(PromoPage, HostilePagesScanInOnePassWithTheSameResults) {
    const std::string base = "https://m.example/pub/games/promo.html";
    // Pages that made every tag search to the end of the page; 480 KB each.
    const std::size_t size = 480 * 1024;
    const struct {
        const char* name;
        std::string text;
        std::optional<std::string> picture;
    } rows[] = {
        {"tags without a source", repeated("<img s", size), std::nullopt},
        {"sources without quotes", repeated("<img src", size), std::nullopt},
        {"sources with one quote far away", repeated("<img src", size) + "'", std::nullopt},
        {"every tag sharing one far gif", repeated("<img src=", size) + "'x.gif'", std::nullopt},
        {"the picture at the very end", repeated("<img src='a.gif'", size) + "<img src='b.png'>",
         "https://m.example/pub/games/b.png"},
        {"many gifs then a far anchor", repeated("<img src=\"g.gif\">", size) + "<img src=\"p.jpg\"><a href=\"https://l/\">",
         "https://m.example/pub/games/p.jpg"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const PromoPageScan scan = scanPromotionPage(row.text, base);
        EXPECT_EQ(scan.pictureUrl, row.picture);
        // The one-search-at-a-time reference on a short piece of the same page agrees.
        const std::string piece = row.text.substr(0, 3000) + row.text.substr(row.text.size() - std::min<std::size_t>(200, row.text.size()));
        // The piece joins the first 3000 bytes to the last 200, because the far quote, picture or
        // anchor that decides the result sits at the end. The cut may split a tag, which does no
        // harm as both scans read the same text. The reference searches again from each tag, so it
        // gets the short piece and not the full page.
        const PromoPageScan quick = scanPromotionPage(piece, base), reference = referenceScan(piece, base);
        EXPECT_EQ(quick.pictureUrl, reference.pictureUrl);
        EXPECT_EQ(quick.linkUrl, reference.linkUrl);
        EXPECT_EQ(quick.logLine, reference.logLine);
    }
}

TEST(PromoPage, QuickScanAgreesWithTheReferenceOnMixedPages) {
    const std::string base = "https://m.example/pub/games/promo.html";
    // Fragments rather than whole tags, so that chance joins them into complete tags, broken tags
    // and quotes that never close.
    const char* pieces[] = {"<img", " src", "=", "'", "\"", "a.gif", "b.png", "<a ", "href", "#", "<area ", "x", ">", ".GIF"};
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same 2000 pages on
    // each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    for (int page = 0; page < 2000; ++page) {
        std::string text;
        // Runs from 1 to 40 pieces and starts over: page 39 has 40, page 40 has 1.
        const int count = 1 + page % 40;
        for (int i = 0; i < count; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // Uses the upper bits, since the low bits of such a generator repeat quickly; the
            // lowest one merely alternates.
            text += pieces[(seed >> 16) % std::size(pieces)];
        }
        const PromoPageScan quick = scanPromotionPage(text, base), reference = referenceScan(text, base);
        // Stops at the first page that differs and prints it, as one failing page is enough to
        // work from.
        ASSERT_EQ(quick.pictureUrl, reference.pictureUrl) << text;
        ASSERT_EQ(quick.linkUrl, reference.linkUrl) << text;
        ASSERT_EQ(quick.logLine, reference.logLine) << text;
    }
}

TEST(PromoPage, PictureAddressesAndImageIds) {
    // Letter case does not matter, but the dot does: bare "png" is refused.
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
    // The id is signed decimal text, so it can be negative, and the empty address has one too. The
    // last address is 15 bytes in UTF-8 but 12 UTF-16 units, the final character taking two, so
    // hashing bytes would not give its id.
    for (auto [url, id] : ids) EXPECT_EQ(promoImageId(url), id) << url;
}

} // namespace
} // namespace rv::game::test
