#include "engine/ui/UiSprites.h"

#include "engine/core/Log.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace rv {
namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<UiTexture>> registered;
    std::unordered_map<std::string, std::shared_ptr<UiTexture>> loaded;  // nullptr: known missing
    std::filesystem::path folder = std::filesystem::path(ROADVANE_ASSET_DIR) / "sprites";
};

Registry& registry() {
    static Registry r;
    return r;
}

std::shared_ptr<UiTexture> toTexture(Image image) {
    auto t = std::make_shared<UiTexture>();
    t->width = image.width;
    t->height = image.height;
    t->channels = 4;
    t->pixels = std::move(image.rgba);
    return t;
}

// Sprite names come from scene files; keep them inside the sprite folder.
bool safeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.size() > 200) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/' || c == '.')) return false;
    for (const auto& part : std::filesystem::path(name))
        if (part == "..") return false;
    return true;
}

std::shared_ptr<UiTexture> loadFile(const std::filesystem::path& folder, const std::string& name) {
    if (!safeName(name)) {
        log("sprite name '" + name + "' is not a file name under the sprite folder");
        return nullptr;
    }
    std::filesystem::path file = folder / (name + ".png");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log("no sprite '" + name + "' (" + file.string() + ")");
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto image = decodeImage(bytes, &error);
    if (!image) {
        log("sprite '" + name + "' cannot be read: " + error);
        return nullptr;
    }
    return toTexture(std::move(*image));
}

} // namespace

bool UiSprites::registerSprite(const std::string& name, Image image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        return false;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.registered[name] = toTexture(std::move(image));
    return true;
}

void UiSprites::unregisterSprite(const std::string& name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.registered.erase(name);
}

std::shared_ptr<const UiTexture> UiSprites::find(const std::string& name) {
    if (name.empty()) return nullptr;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.registered.find(name); it != r.registered.end()) return it->second;
    if (auto it = r.loaded.find(name); it != r.loaded.end()) return it->second;
    auto t = loadFile(r.folder, name);
    r.loaded.emplace(name, t);
    return t;
}

void UiSprites::setFolder(std::filesystem::path folder) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.folder = std::move(folder);
    r.loaded.clear();
}

void UiSprites::clear() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.registered.clear();
    r.loaded.clear();
}

} // namespace rv
