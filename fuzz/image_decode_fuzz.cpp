// Pictures come from the web and from cache files: any bytes must decode or be refused, never
// crash, and whatever decodes must be self-consistent.
#include <cstdint>
#include <cstdlib>

#include "engine/render/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    // A lower cap than the game's keeps each run quick; the cap check runs all the same.
    auto image = rv::decodeImage({data, size}, &error, 1024 * 1024);
    if (!image) {
        if (error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    if (image->width <= 0 || image->height <= 0 ||
        image->rgba.size() != static_cast<std::size_t>(image->width) * image->height * 4)
        std::abort();
    // Small results also go through the PNG encoder and back, which must be lossless.
    if (image->rgba.size() <= 64 * 64 * 4) {
        auto again = rv::decodeImage(rv::encodePng(*image));
        if (!again || again->width != image->width || again->rgba != image->rgba) std::abort();
    }
    return 0;
}
