#include "engine/render/ImageCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

// Both libraries report fatal errors through a callback that must not return. We leave it with
// longjmp back to the function that called setjmp. To keep that well-defined in C++, every
// function that calls setjmp holds only trivially destructible locals that are not changed after
// the setjmp, and all other state lives in a reader/writer struct owned by the caller.

namespace rv {
namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Progressive JPEGs may hold any number of scans, each a full pass over the coefficients: a tiny
// file could keep the decoder busy for minutes. Real encoders write about ten.
constexpr int kMaxJpegScans = 256;
// libpng allocates a chunk's declared length before reading it, so a file of a few bytes can ask
// for 2 GiB. Pixel data (IDAT) has its own limit from the image size; other chunks stay below this.
constexpr png_alloc_size_t kMaxPngChunkBytes = 8u * 1024 * 1024;
// Chunks a texture has no use for; libpng skips them unread instead of decompressing them.
constexpr png_byte kIgnoredPngChunks[] = {
    'i', 'C', 'C', 'P', '\0', 'i', 'T', 'X', 't', '\0', 's', 'P', 'L', 'T', '\0', 't', 'E', 'X', 't', '\0',
    'z', 'T', 'X', 't', '\0', 'e', 'X', 'I', 'f', '\0', 'h', 'I', 'S', 'T', '\0', 'p', 'C', 'A', 'L', '\0',
    's', 'C', 'A', 'L', '\0', 't', 'I', 'M', 'E', '\0',
};

bool withinLimit(std::uint64_t width, std::uint64_t height, int maxPixels) {
    return width > 0 && height > 0 && maxPixels > 0 &&
           width * height <= static_cast<std::uint64_t>(maxPixels);
}

std::string tooLarge(std::uint64_t width, std::uint64_t height, int maxPixels) {
    if (width == 0 || height == 0) return "picture has no pixels";
    return "picture of " + std::to_string(width) + "x" + std::to_string(height) +
           " pixels exceeds the limit of " + std::to_string(maxPixels) + " pixels";
}

// ---------------------------------------------------------------------------------------------
// PNG decoding

struct PngReader {
    std::span<const std::uint8_t> in;
    std::size_t pos = 0;
    int maxPixels = 0;
    std::string error;
    Image image;
    std::vector<png_bytep> rows;
};

void pngError(png_structp png, png_const_charp message) {
    auto* reader = static_cast<PngReader*>(png_get_error_ptr(png));
    if (reader->error.empty()) reader->error = std::string("PNG: ") + (message ? message : "error");
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    if (count > reader->in.size() - reader->pos) {
        reader->error = "PNG: truncated data";
        png_error(png, "truncated data");
    }
    std::memcpy(out, reader->in.data() + reader->pos, count);
    reader->pos += count;
}

// Runs under the setjmp of decodePng; libpng errors leave it by longjmp.
bool readPngBody(png_structp png, png_infop info, PngReader& reader) {
    png_set_read_fn(png, &reader, pngRead);
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnoredPngChunks,
                                static_cast<int>(sizeof kIgnoredPngChunks / 5));
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    if (!withinLimit(width, height, reader.maxPixels)) {
        reader.error = tooLarge(width, height, reader.maxPixels);
        return false;
    }
    // Whatever the stored format, hand out 8-bit RGBA.
    if (depth == 16) png_set_strip_16(png);
    png_set_expand(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    if (png_get_rowbytes(png, info) != stride) {
        reader.error = "PNG: unexpected pixel layout";
        return false;
    }
    reader.image.width = static_cast<int>(width);
    reader.image.height = static_cast<int>(height);
    reader.image.rgba.resize(stride * height);
    reader.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) reader.rows[y] = reader.image.rgba.data() + y * stride;
    png_read_image(png, reader.rows.data());
    return true;
}

bool decodePng(PngReader& reader) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, pngError, pngWarning);
    if (!png) {
        reader.error = "PNG: cannot create decoder";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        reader.error = "PNG: cannot create decoder";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    const bool ok = readPngBody(png, info, reader);
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// JPEG decoding

struct JpegReader {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    std::span<const std::uint8_t> in;
    int maxPixels = 0;
    std::string error;
    Image image;
};

JpegReader& jpegReaderOf(j_common_ptr cinfo) { return *static_cast<JpegReader*>(cinfo->client_data); }

[[noreturn]] void jpegFail(j_common_ptr cinfo) {
    JpegReader& reader = jpegReaderOf(cinfo);
    if (reader.error.empty()) {
        char text[JMSG_LENGTH_MAX] = {};
        (*cinfo->err->format_message)(cinfo, text);
        reader.error = std::string("JPEG: ") + text;
    }
    std::longjmp(reader.jump, 1);
}

void jpegErrorExit(j_common_ptr cinfo) { jpegFail(cinfo); }

void jpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return; // trace messages
    // Warnings that mean the entropy-coded data is cut short or damaged: the decoder would go on
    // and hand out grey or garbled pixels, which we refuse. Harmless oddities pass.
    switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
        jpegFail(cinfo);
    default:
        cinfo->err->num_warnings++;
    }
}

void jpegOutputMessage(j_common_ptr) {}

void jpegProgress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans) {
        jpegReaderOf(cinfo).error = "JPEG: too many scans";
        jpegFail(cinfo);
    }
}

// Runs under the setjmp of decodeJpeg; libjpeg errors leave it by longjmp.
bool readJpegBody(JpegReader& reader) {
    jpeg_decompress_struct& cinfo = reader.cinfo;
    jpeg_create_decompress(&cinfo);
    cinfo.client_data = &reader;
    reader.progress.progress_monitor = jpegProgress;
    cinfo.progress = &reader.progress;
    jpeg_mem_src(&cinfo, reader.in.data(), static_cast<unsigned long>(reader.in.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (!withinLimit(cinfo.image_width, cinfo.image_height, reader.maxPixels)) {
        reader.error = tooLarge(cinfo.image_width, cinfo.image_height, reader.maxPixels);
        return false;
    }
    // libjpeg-turbo converts everything to RGBA itself except CMYK, which we convert below.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 4 || cinfo.output_width != cinfo.image_width ||
        cinfo.output_height != cinfo.image_height) {
        reader.error = "JPEG: unexpected pixel layout";
        return false;
    }
    const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * 4;
    reader.image.width = static_cast<int>(cinfo.output_width);
    reader.image.height = static_cast<int>(cinfo.output_height);
    reader.image.rgba.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = reader.image.rgba.data() + cinfo.output_scanline * stride;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
            reader.error = "JPEG: decoding stopped early";
            return false;
        }
    }
    if (cmyk) {
        // Adobe writes CMYK inverted (0 = full ink), which is what nearly every CMYK JPEG is.
        const bool inverted = cinfo.saw_Adobe_marker;
        for (std::size_t i = 0; i < reader.image.rgba.size(); i += 4) {
            std::uint8_t* p = &reader.image.rgba[i];
            unsigned c = p[0], m = p[1], ye = p[2], k = p[3];
            if (!inverted) c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
            p[0] = static_cast<std::uint8_t>(c * k / 255);
            p[1] = static_cast<std::uint8_t>(m * k / 255);
            p[2] = static_cast<std::uint8_t>(ye * k / 255);
            p[3] = 255;
        }
    }
    // No jpeg_finish_decompress: it would read on to the end marker, which adds nothing once
    // every row is in.
    return true;
}

bool decodeJpeg(JpegReader& reader) {
    reader.cinfo.err = jpeg_std_error(&reader.err);
    reader.err.error_exit = jpegErrorExit;
    reader.err.emit_message = jpegEmitMessage;
    reader.err.output_message = jpegOutputMessage;
    reader.cinfo.client_data = &reader;
    if (setjmp(reader.jump)) {
        jpeg_destroy_decompress(&reader.cinfo);
        return false;
    }
    const bool ok = readJpegBody(reader);
    jpeg_destroy_decompress(&reader.cinfo);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Encoding

bool validImage(const Image& image) {
    return image.width > 0 && image.height > 0 &&
           image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4;
}

struct JpegWriter {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    std::jmp_buf jump;
    const Image* image = nullptr;
    int quality = 90;
    unsigned char* out = nullptr;
    unsigned long size = 0;
};

void jpegWriterExit(j_common_ptr cinfo) {
    std::longjmp(static_cast<JpegWriter*>(cinfo->client_data)->jump, 1);
}

void writeJpegBody(JpegWriter& writer) {
    jpeg_compress_struct& cinfo = writer.cinfo;
    jpeg_create_compress(&cinfo);
    cinfo.client_data = &writer;
    jpeg_mem_dest(&cinfo, &writer.out, &writer.size);
    cinfo.image_width = static_cast<JDIMENSION>(writer.image->width);
    cinfo.image_height = static_cast<JDIMENSION>(writer.image->height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, writer.quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = static_cast<std::size_t>(writer.image->width) * 4;
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes non-const rows but only reads them.
        JSAMPROW row = const_cast<JSAMPLE*>(writer.image->rgba.data() + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
}

bool encodeJpegInto(JpegWriter& writer) {
    writer.cinfo.err = jpeg_std_error(&writer.err);
    writer.err.error_exit = jpegWriterExit;
    writer.err.output_message = jpegOutputMessage;
    writer.cinfo.client_data = &writer;
    if (setjmp(writer.jump)) {
        jpeg_destroy_compress(&writer.cinfo);
        return false;
    }
    writeJpegBody(writer);
    jpeg_destroy_compress(&writer.cinfo);
    return true;
}

struct PngWriter {
    const Image* image = nullptr;
    std::vector<std::uint8_t> out;
    std::vector<png_bytep> rows;
};

void pngWriterError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void pngWrite(png_structp png, png_bytep data, png_size_t count) {
    auto* writer = static_cast<PngWriter*>(png_get_io_ptr(png));
    writer->out.insert(writer->out.end(), data, data + count);
}

void pngFlush(png_structp) {}

void writePngBody(png_structp png, png_infop info, PngWriter& writer) {
    const Image& image = *writer.image;
    png_set_write_fn(png, &writer, pngWrite, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
                 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    writer.rows.resize(static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        writer.rows[y] = const_cast<png_bytep>(image.rgba.data() + y * stride);
    png_write_image(png, writer.rows.data());
    png_write_end(png, nullptr);
}

bool encodePngInto(PngWriter& writer) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngWriterError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    writePngBody(png, info, writer);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::optional<Image> decodeImage(std::span<const std::uint8_t> bytes, std::string* error, int maxPixels) {
    auto fail = [&](std::string reason) -> std::optional<Image> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    if (bytes.size() >= sizeof kPngSignature &&
        std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0) {
        auto reader = std::make_unique<PngReader>();
        reader->in = bytes;
        reader->maxPixels = maxPixels;
        if (!decodePng(*reader)) return fail(reader->error.empty() ? "PNG: cannot decode" : reader->error);
        return std::move(reader->image);
    }
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        auto reader = std::make_unique<JpegReader>();
        reader->in = bytes;
        reader->maxPixels = maxPixels;
        if (!decodeJpeg(*reader)) return fail(reader->error.empty() ? "JPEG: cannot decode" : reader->error);
        return std::move(reader->image);
    }
    return fail(bytes.empty() ? "no picture data" : "not a PNG or JPEG picture");
}

std::vector<std::uint8_t> encodeJpeg(const Image& image, int quality) {
    if (!validImage(image)) return {};
    auto writer = std::make_unique<JpegWriter>();
    writer->image = &image;
    writer->quality = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
    const bool ok = encodeJpegInto(*writer);
    std::vector<std::uint8_t> out;
    if (!ok) return out; // only out of memory gets here; the buffer pointer may be stale, so leave it
    if (writer->out) out.assign(writer->out, writer->out + writer->size);
    std::free(writer->out); // jpeg_mem_dest allocates with malloc
    return out;
}

std::vector<std::uint8_t> encodePng(const Image& image) {
    if (!validImage(image)) return {};
    PngWriter writer;
    writer.image = &image;
    if (!encodePngInto(writer)) return {};
    return std::move(writer.out);
}

} // namespace rv
