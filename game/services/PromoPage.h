#pragma once
// The promotion page scan: the first usable image reference and the link of the anchor around
// it, found by literal, case-sensitive searches (no HTML parsing). Any bytes are accepted.
#include <optional>
#include <string>
#include <string_view>

namespace rv::game {

/// The characters strictly between the first quote (' or ") at or after startLocation and the
/// next quote of either kind; "" when there is no such pair.
std::string findQuotedText(std::string_view page, int startLocation);

/// Finds `tag` at or after searchLocation; none when absent (searchLocation unchanged). Else
/// searchLocation = the tag's start and the result is the quoted text after the first
/// `attribute` at or after it ("" when the attribute is absent).
std::optional<std::string> findTagAttribute(std::string_view page, std::string_view tag, std::string_view attribute,
                                            int& searchLocation);

struct PromoPageScan {
    /// Address of the picture to download; none when the page holds no usable image reference
    /// (or it cannot be resolved).
    std::optional<std::string> pictureUrl;
    /// The new link to open; none when the link stays unchanged.
    std::optional<std::string> linkUrl;
    /// A line for the log ("No image reference found in containing page"), or "".
    std::string logLine;
};

/// Scans `page`, fetched from `pageUrl`, for the picture and its link.
PromoPageScan scanPromotionPage(std::string_view page, const std::string& pageUrl);

/// Whether the address ends (in any letter case) with ".jpg", ".jpeg" or ".png".
bool looksLikePictureAddress(std::string_view url);

/// The image id of a page address: a 32-bit hash over its 16-bit character codes, in decimal.
std::string promoImageId(std::string_view pageUrl);

} // namespace rv::game
