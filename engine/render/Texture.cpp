/*
 * Keeps RGBA pixels in memory and counts their replacements, so a user of the texture can notice a
 * changed picture. File bytes pass through decodeImage into an Image, and the old picture is
 * replaced only once the new one is known to be usable. loadAsset adds path lookup, problem
 * reporting and sharing on top of loadFile.
 */
#include "engine/render/Texture.h"

#include "engine/core/AssetPath.h"
#include "engine/core/AssetProblems.h"

#include <fstream>
#include <iterator>
#include <map>

namespace rv {

Texture::Texture(int width, int height) {
    image_.width = width > 0 ? width : 1;
    image_.height = height > 0 ? height : 1;
    image_.rgba.assign(static_cast<std::size_t>(image_.width) * image_.height * 4, 255);
}

// Starts as one white pixel, so an image that setImage refuses still leaves a valid 1 × 1 texture.
Texture::Texture(Image image) : Texture(1, 1) { setImage(std::move(image)); }

bool Texture::loadImage(std::span<const std::uint8_t> bytes, std::string* error) {
    auto decoded = decodeImage(bytes, error);
    if (!decoded) return false;
    image_ = std::move(*decoded);
    ++version_;
    return true;
}

bool Texture::setImage(Image image) {
    // The byte count must match exactly: 2 × 3 pixels need 24 bytes. A refused image leaves
    // picture and version as they were.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return false;
    image_ = std::move(image);
    ++version_;
    return true;
}

std::vector<std::uint8_t> Texture::encodeToJpg(int quality) const { return encodeJpeg(image_, quality); }
std::vector<std::uint8_t> Texture::encodeToPng() const { return encodePng(image_); }

std::shared_ptr<Texture> Texture::loadFile(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + file.string();
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    auto image = decodeImage(bytes, &why);
    if (!image) {
        if (error) *error = file.string() + ": " + why;
        return nullptr;
    }
    return std::make_shared<Texture>(std::move(*image));
}

std::shared_ptr<Texture> Texture::loadAsset(const std::string& relativePath, std::string* error) {
    // Weak pointers let a texture die with its last user; the next request then loads it again.
    // Failures are not remembered, so each request retries.
    static std::map<std::string, std::weak_ptr<Texture>> cache;
    if (auto hit = cache[relativePath].lock()) return hit;
    std::string why;
    auto path = resolveAssetPath(relativePath, &why);
    std::shared_ptr<Texture> tex;
    if (!path.empty()) {
        std::error_code ec;
        // loadFile begins decode errors with the path and ": ", which is cut here because the path
        // is put back below. Its "cannot open" message begins differently and stays whole.
        if (!std::filesystem::is_regular_file(path, ec)) why = "the file is missing";
        else if ((tex = loadFile(path, &why)); !tex && why.rfind(path.string() + ": ", 0) == 0)
            why.erase(0, path.string().size() + 2);  // the path is given apart
    }
    if (tex) {
        cache[relativePath] = tex;
        return tex;
    }
    AssetProblems::report(relativePath, why, path.string());  // kept for the player to see, not only logged
    if (error) *error = path.empty() ? why : path.string() + ": " + why;
    return nullptr;
}

} // namespace rv
