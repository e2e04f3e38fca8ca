#pragma once
// A picture the renderer can draw with: 8-bit RGBA pixels (rows top to bottom), its wrap mode,
// decoding from PNG/JPEG bytes and encoding back. Shared by handle; the GPU copy follows version().
#include "engine/render/ImageCodec.h"
#include "engine/render/ResourceId.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace rv {

enum class TextureWrap { Repeat, Clamp };
enum class TextureFilter { Point, Bilinear };

/// JPEG quality used when the caller gives none.
inline constexpr int kDefaultJpegQuality = 75;

class Texture {
public:
    /// A texture of the given size, filled with opaque white.
    Texture(int width, int height);
    explicit Texture(Image image);

    int width() const { return image_.width; }
    int height() const { return image_.height; }
    const Image& image() const { return image_; }

    TextureWrap wrapMode = TextureWrap::Repeat;
    TextureFilter filterMode = TextureFilter::Bilinear;

    /// Replaces the picture with decoded PNG or JPEG bytes. On failure the texture keeps its
    /// picture and false is returned (with the reason in `error`).
    bool loadImage(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    /// Replaces the picture; it must hold width * height * 4 bytes.
    bool setImage(Image image);

    std::vector<std::uint8_t> encodeToJpg(int quality = kDefaultJpegQuality) const;
    std::vector<std::uint8_t> encodeToPng() const;

    std::uint64_t version() const { return version_; }
    /// Unique to this texture object (a copy gets its own).
    std::uint64_t uid() const { return uid_.value(); }

    /// Loads a picture file; nullptr (and `error`) when it cannot be read or decoded.
    static std::shared_ptr<Texture> loadFile(const std::filesystem::path& file, std::string* error = nullptr);
    /// A picture under the asset folder ("textures/road.png"), loaded once and shared while in use.
    static std::shared_ptr<Texture> loadAsset(const std::string& relativePath, std::string* error = nullptr);

private:
    Image image_;
    std::uint64_t version_ = 1;
    ResourceId uid_;
};

} // namespace rv
