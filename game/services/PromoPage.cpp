#include "game/services/PromoPage.h"

#include "game/services/UriReference.h"

#include <cstdint>
#include <vector>

namespace rv::game {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool endsWithNoCase(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    s = s.substr(s.size() - suffix.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

std::size_t clampStart(std::string_view page, int location) {
    if (location < 0) return 0;
    return static_cast<std::size_t>(location) > page.size() ? page.size() : static_cast<std::size_t>(location);
}

// Absolute as it stands, else resolved against the page address.
std::optional<std::string> absoluteOrResolved(const std::string& pageUrl, const std::string& ref) {
    if (isAbsoluteUri(ref)) return ref;
    return resolveUri(pageUrl, ref);
}

// UTF-16 code units of UTF-8 text; a byte that is not valid UTF-8 counts as one unit.
std::vector<std::uint16_t> utf16Units(std::string_view s) {
    std::vector<std::uint16_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        std::uint32_t cp = 0;
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
        if (ok) {
            cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
            for (int k = 1; k < len && ok; ++k) {
                const auto c = static_cast<unsigned char>(s[i + k]);
                ok = (c & 0xC0) == 0x80;
                cp = (cp << 6) | (c & 0x3F);
            }
        }
        if (!ok) {
            out.push_back(b);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<std::uint16_t>(cp));
        }
        i += static_cast<std::size_t>(len);
    }
    return out;
}

/// Searches of one page from positions that only grow: while the last answer lies at or after
/// the new start it is the answer again, so all searches together read the page about once.
class ForwardSearch {
public:
    ForwardSearch(std::string_view page, std::string_view needle, bool anyOf) : page_(page), needle_(needle), anyOf_(anyOf) {}
    std::size_t from(std::size_t start) {
        if (!asked_ || start < start_ || (found_ != npos && start > found_)) {
            found_ = anyOf_ ? page_.find_first_of(needle_, start) : page_.find(needle_, start);
            asked_ = true;
        }
        start_ = start;
        return found_;
    }

private:
    std::string_view page_, needle_;
    bool anyOf_;
    bool asked_ = false;
    std::size_t start_ = 0, found_ = npos;
};

} // namespace

std::string findQuotedText(std::string_view page, int startLocation) {
    const std::size_t q1 = page.find_first_of("'\"", clampStart(page, startLocation));
    if (q1 == npos) return "";
    const std::size_t q2 = page.find_first_of("'\"", q1 + 1);
    if (q2 == npos) return "";
    return std::string(page.substr(q1 + 1, q2 - q1 - 1));
}

std::optional<std::string> findTagAttribute(std::string_view page, std::string_view tag, std::string_view attribute,
                                            int& searchLocation) {
    const std::size_t t = page.find(tag, clampStart(page, searchLocation));
    if (t == npos) return std::nullopt;
    searchLocation = static_cast<int>(t);
    const std::size_t a = page.find(attribute, t);
    if (a == npos) return std::string();
    return findQuotedText(page, static_cast<int>(a));
}

PromoPageScan scanPromotionPage(std::string_view page, const std::string& pageUrl) {
    PromoPageScan scan;
    // Positions are ints in the scan's interface; a page beyond that is cut (bodies are capped far lower).
    if (page.size() > 0x7FFFFFF0u) page = page.substr(0, 0x7FFFFFF0u);
    // The same rules as findTagAttribute from each image tag on, with searches that never read
    // a part of the page twice: a page of many tags costs no more than a page of one.
    ForwardSearch tags(page, "<img", false), sources(page, "src", false), quotes(page, "'\"", true), closers(page, "'\"", true);
    std::size_t imageTag = 0;
    std::string_view src;
    for (std::size_t from = 0;; from = imageTag + 1) {
        imageTag = tags.from(from);
        if (imageTag == npos) {
            scan.logLine = "No image reference found in containing page";
            return scan;
        }
        src = {};
        if (const std::size_t a = sources.from(imageTag); a != npos)
            if (const std::size_t q1 = quotes.from(a); q1 != npos)
                if (const std::size_t q2 = closers.from(q1 + 1); q2 != npos) src = page.substr(q1 + 1, q2 - q1 - 1);
        if (!src.empty() && !endsWithNoCase(src, ".gif")) break;
    }
    const int searchLocation = static_cast<int>(imageTag) + 1;
    scan.pictureUrl = absoluteOrResolved(pageUrl, std::string(src));
    if (!scan.pictureUrl) return scan;

    // The last "<a " wholly before the image tag, else the first at or after it, else the last
    // "<area " wholly before it.
    std::size_t anchor = npos;
    if (imageTag >= 3) anchor = page.rfind("<a ", imageTag - 3);
    if (anchor == npos) anchor = page.find("<a ", static_cast<std::size_t>(searchLocation));
    if (anchor == npos && imageTag >= 6) anchor = page.rfind("<area ", imageTag - 6);
    if (anchor == npos) return scan;
    const std::size_t href = page.find("href", anchor);
    if (href == npos) return scan;
    const std::string link = findQuotedText(page, static_cast<int>(href));
    if (link == "#") {
        scan.linkUrl = pageUrl;
    } else if (!link.empty()) {
        scan.linkUrl = absoluteOrResolved(pageUrl, link);
    }
    return scan;
}

bool looksLikePictureAddress(std::string_view url) {
    return endsWithNoCase(url, ".jpg") || endsWithNoCase(url, ".jpeg") || endsWithNoCase(url, ".png");
}

std::string promoImageId(std::string_view pageUrl) {
    std::uint32_t h1 = 5381, h2 = 5381;
    const auto units = utf16Units(pageUrl);
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (i % 2 == 0) h1 = (h1 * 33u) ^ units[i];
        else h2 = (h2 * 33u) ^ units[i];
    }
    const std::uint32_t h = h1 + h2 * 1566083941u;
    return std::to_string(static_cast<std::int32_t>(h));
}

} // namespace rv::game
