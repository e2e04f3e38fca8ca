#pragma once
// Picture decoding and encoding for pictures that come from outside (web, cache files) and for
// screenshots. PNG through libpng, JPEG through libjpeg-turbo. Corrupt, truncated or oversized
// input yields nullopt with a reason, never a crash.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rv {

/// A decoded picture: 8-bit RGBA, rows top to bottom, width * height * 4 bytes.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

/// Largest picture decodeImage accepts by default, in pixels (64 MiB of RGBA).
inline constexpr int kDefaultMaxImagePixels = 4096 * 4096;

/// Decodes a PNG or JPEG (told apart by their signatures). The header is read first and a
/// picture with more than maxPixels pixels is refused before any pixel memory is allocated.
/// On failure returns nullopt and, when error is given, a one-line reason.
std::optional<Image> decodeImage(std::span<const std::uint8_t> bytes, std::string* error = nullptr,
                                 int maxPixels = kDefaultMaxImagePixels);

/// Encodes as baseline JPEG (alpha dropped); quality 1..100. Empty on failure or empty image.
std::vector<std::uint8_t> encodeJpeg(const Image& image, int quality = 90);

/// Encodes as 8-bit RGBA PNG. Empty on failure or empty image.
std::vector<std::uint8_t> encodePng(const Image& image);

} // namespace rv
