/*
 * Tests the picture codec by encoding generated images and decoding them again, and by decoding
 * stored fixtures in less common formats. A smooth test pattern gives the input for the round
 * trips, and helper functions rewrite the size fields of encoded files to make headers that lie
 * about their size. Damaged, cut and oversized input must give no image and, where an error string
 * is passed, a reason in it. Decoded images are always compared as four bytes per pixel in RGBA
 * order, row by row.
 */
#include "BuildInfo.h"
#include "engine/render/ImageCodec.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace rv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Both sides must be at least 2, since the gradients divide by w - 1 and h - 1. Alpha wraps round
// at 256: in the 37 x 21 image the last pixel has (36 + 20) * 7 = 392, stored as 136.
Image pattern(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            // Smooth so that JPEG keeps it close; alpha varies so PNG must keep it exactly.
            p[0] = static_cast<std::uint8_t>(x * 255 / (w - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (h - 1));
            p[2] = 128;
            p[3] = static_cast<std::uint8_t>((x + y) * 7);
        }
    return img;
}

// A missing file is reported here but does not stop the test, as a function that returns a value
// cannot use ASSERT. The caller then gets no bytes, which the decoder refuses.
Bytes fixture(const char* name) {
    std::ifstream in(std::string(ROADVANE_TEST_SOURCE_DIR) + "/engine/image/fixtures/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Does not check x and y; they must lie inside the image.
std::array<int, 4> pixel(const Image& img, int x, int y) {
    const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The CRC-32 that PNG uses, worked out bit by bit with the polynomial in reversed form.
std::uint32_t crc32(const std::uint8_t* data, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= data[i];
        // 0u - (c & 1u) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is applied only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void putBigEndian32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// Rewrites the size in a PNG's IHDR (which directly follows the signature) with a valid CRC,
// so that only the size is wrong.
Bytes pngWithSize(Bytes png, std::uint32_t w, std::uint32_t h) {
    // The 8-byte signature is followed by the chunk's 4-byte length and 4-byte type, which puts
    // the width at 16 and the height at 20. The CRC follows the 13 data bytes at 29 and has to be
    // worked out last, over the new size.
    putBigEndian32(&png[16], w);
    putBigEndian32(&png[20], h);
    putBigEndian32(&png[29], crc32(&png[12], 17)); // chunk type + 13 bytes of data
    return png;
}

// Finds the frame header, baseline (0xC0) or progressive (0xC2), and overwrites its size. After
// the marker come two bytes of length and one of precision, then the height before the width, each
// with the high byte first. JPEG has no checksum to renew.
Bytes jpegWithSize(Bytes jpeg, std::uint16_t w, std::uint16_t h) {
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = static_cast<std::uint8_t>(h >> 8), jpeg[i + 6] = static_cast<std::uint8_t>(h);
            jpeg[i + 7] = static_cast<std::uint8_t>(w >> 8), jpeg[i + 8] = static_cast<std::uint8_t>(w);
            return jpeg;
        }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

TEST(ImageCodec, PngRoundTripIsExactIncludingAlpha) {
    const Image src = pattern(37, 21);
    const Bytes png = encodePng(src);
    ASSERT_FALSE(png.empty());
    std::string error;
    auto back = decodeImage(png, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, 37);
    EXPECT_EQ(back->height, 21);
    EXPECT_EQ(back->rgba, src.rgba);
}

TEST(ImageCodec, JpegRoundTripKeepsSizeAndColoursCloseAndIsOpaque) {
    const Image src = pattern(64, 48);
    for (int quality : {90, 40}) {
        const Bytes jpg = encodeJpeg(src, quality);
        ASSERT_FALSE(jpg.empty());
        std::string error;
        auto back = decodeImage(jpg, &error);
        ASSERT_TRUE(back) << error;
        ASSERT_EQ(back->width, 64);
        ASSERT_EQ(back->height, 48);
        // Sum of the absolute differences over the three colour channels. Divided by 64 * 48 * 3
        // it is the mean error per channel value, allowed to be larger at quality 40.
        long diff = 0;
        for (std::size_t i = 0; i < src.rgba.size(); i += 4) {
            for (int c = 0; c < 3; ++c) diff += std::abs(int(back->rgba[i + c]) - int(src.rgba[i + c]));
            // JPEG stores no alpha, so the varying alpha of the pattern is lost and each pixel
            // comes back opaque.
            ASSERT_EQ(back->rgba[i + 3], 255);
        }
        EXPECT_LT(double(diff) / (64 * 48 * 3), quality >= 90 ? 3.0 : 6.0) << "quality " << quality;
    }
    EXPECT_LT(encodeJpeg(src, 40).size(), encodeJpeg(src, 90).size());
}

TEST(ImageCodec, StoredFormatsAllComeOutAsRgba) {
    struct Row {
        const char* file;
        int w, h;
        int x, y;
        std::array<int, 4> expected;
        int tolerance;
    };
    // Each row checks one pixel of a fixture. Sums above 255 are cut to their low byte, as in 74 *
    // 3 + 55 = 277, which becomes 21. Only the lossy CMYK picture gets a tolerance.
    const Row rows[] = {
        // 2-bit palette with transparency for the first two entries.
        {"palette_trns.png", 8, 4, 0, 0, {255, 0, 0, 0}, 0},
        {"palette_trns.png", 8, 4, 4, 0, {0, 255, 0, 128}, 0},
        {"palette_trns.png", 8, 4, 0, 2, {0, 0, 255, 255}, 0},
        // 16-bit grey, Adam7-interlaced: the high byte of each sample.
        {"gray16_interlaced.png", 9, 9, 3, 5, {(74 * 3 + 55) & 255, (74 * 3 + 55) & 255, (74 * 3 + 55) & 255, 255}, 0},
        {"gray_alpha.png", 3, 3, 2, 1, {(148 + 11) & 255, (148 + 11) & 255, (148 + 11) & 255, (185 + 11) & 255}, 0},
        // Adobe CMYK, stored inverted: pure magenta.
        {"cmyk.jpg", 8, 8, 5, 5, {255, 0, 255, 255}, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        std::string error;
        auto img = decodeImage(fixture(row.file), &error);
        ASSERT_TRUE(img) << error;
        ASSERT_EQ(img->width, row.w);
        ASSERT_EQ(img->height, row.h);
        const auto got = pixel(*img, row.x, row.y);
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], row.expected[c], row.tolerance) << "channel " << c;
    }
    // A JPEG with a single channel has to be spread over red, green and blue alike.
    auto gray = decodeImage(fixture("gray.jpg"));
    ASSERT_TRUE(gray);
    for (std::size_t i = 0; i < gray->rgba.size(); i += 4) {
        ASSERT_EQ(gray->rgba[i], gray->rgba[i + 1]);
        ASSERT_EQ(gray->rgba[i], gray->rgba[i + 2]);
        ASSERT_EQ(gray->rgba[i + 3], 255);
    }
}

TEST(ImageCodec, TruncatedOrDamagedPicturesAreRefusedWithAReason) {
    const Image src = pattern(40, 40);
    const Bytes png = encodePng(src);
    const Bytes jpg = encodeJpeg(src);
    Bytes pngBadCrc = png;
    pngBadCrc[png.size() / 2] ^= 0x5A; // inside the image data: its CRC no longer matches
    // The cuts are taken relative to the encoded size, so they still fall inside the data if the
    // encoder's output changes length.
    const struct {
        const char* what;
        Bytes bytes;
    } rows[] = {
        {"empty", {}},
        {"not a picture", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}},
        {"png signature only", Bytes(png.begin(), png.begin() + 8)},
        {"png cut in the header", Bytes(png.begin(), png.begin() + 20)},
        {"png cut in the data", Bytes(png.begin(), png.begin() + png.size() / 2)},
        {"png damaged data", pngBadCrc},
        {"jpeg marker only", {0xFF, 0xD8, 0xFF}},
        {"jpeg cut in the header", Bytes(jpg.begin(), jpg.begin() + 100)},
        {"jpeg cut in the data", Bytes(jpg.begin(), jpg.begin() + jpg.size() * 2 / 3)},
    };
    for (const auto& row : rows) {
        std::string error;
        EXPECT_FALSE(decodeImage(row.bytes, &error)) << row.what;
        EXPECT_FALSE(error.empty()) << row.what;
    }
    // Flipped bytes anywhere in a JPEG: a refusal or a picture of the stated size, never a crash.
    for (std::size_t at = 2; at < jpg.size(); at += 7) {
        Bytes bad = jpg;
        bad[at] ^= 0xA5;
        if (auto img = decodeImage(bad)) {
            EXPECT_EQ(img->rgba.size(), std::size_t(img->width) * img->height * 4);
        }
    }
}

TEST(ImageCodec, OversizedHeaderIsRefusedBeforeDecoding) {
    const Image src = pattern(16, 16);
    // Headers that claim 5000 x 5000 over data for 16 x 16: refused on the header alone.
    for (const Bytes& bytes : {pngWithSize(encodePng(src), 5000, 5000), jpegWithSize(encodeJpeg(src), 5000, 5000)}) {
        std::string error;
        EXPECT_FALSE(decodeImage(bytes, &error));
        // The claimed size in the message shows that the refusal comes from the size check and not
        // from the data being too short for it.
        EXPECT_NE(error.find("5000x5000"), std::string::npos) << error;
        EXPECT_NE(error.find("exceeds the limit"), std::string::npos) << error;
    }
    // The limit is on the pixel count (here just over 4096 x 4096), and the caller may lower it.
    std::string error;
    // 65536 * 257 is 16842752, just above 4096 * 4096 = 16777216. The height is small, so a check
    // on each side alone would not be the same thing.
    EXPECT_FALSE(decodeImage(pngWithSize(encodePng(src), 65536, 257), &error));
    EXPECT_NE(error.find("exceeds the limit"), std::string::npos) << error;
    // The picture has 16 * 16 = 256 pixels: a limit of 255 refuses it and 256 accepts it, so the
    // limit itself is still allowed.
    EXPECT_FALSE(decodeImage(encodePng(src), &error, 255));
    EXPECT_TRUE(decodeImage(encodePng(src), &error, 256)) << error;
    EXPECT_FALSE(decodeImage(encodeJpeg(src), &error, 255));
}

TEST(ImageCodec, EncodersRefuseInconsistentImages) {
    Image bad = pattern(8, 8);
    // Leaves 255 bytes where 8 * 8 * 4 = 256 are needed; an encoder that trusted width and height
    // would read past the end.
    bad.rgba.pop_back();
    EXPECT_TRUE(encodePng(bad).empty());
    EXPECT_TRUE(encodeJpeg(bad).empty());
    // An image without pixels is refused in the same way, and an empty result is the encoders'
    // sign of failure.
    EXPECT_TRUE(encodePng(Image{}).empty());
    EXPECT_TRUE(encodeJpeg(Image{}).empty());
}

} // namespace
} // namespace rv
