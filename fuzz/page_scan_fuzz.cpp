// The promotion page comes from the web: the scan must take any bytes without crashing, and
// whatever it returns must be an address that the scan's own rules allow.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/services/PromoPage.h"
#include "game/services/UriReference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    static const std::string base = "https://www.pelmint.example/pubgames/and/0026102/0026102Small.html";
    rv::game::PromoPageScan scan = rv::game::scanPromotionPage(page, base);
    if (scan.pictureUrl && !rv::game::isAbsoluteUri(*scan.pictureUrl)) std::abort();
    if (scan.linkUrl && !rv::game::isAbsoluteUri(*scan.linkUrl)) std::abort();
    if (!scan.pictureUrl && scan.linkUrl) std::abort();  // a link is only taken around a picture
    // The input also serves as a reference and as a base.
    if (auto r = rv::game::resolveUri(base, page); r && !rv::game::isAbsoluteUri(*r)) std::abort();
    (void)rv::game::resolveUri(page, "../g?y#s");
    int loc = static_cast<int>(size % 7);
    (void)rv::game::findTagAttribute(page, "<a ", "href", loc);
    (void)rv::game::promoImageId(page);
    return 0;
}
