/*
 * Keeps one process-wide table of sprites by name, filled by add or by find on first use. Names
 * whose picture failed to load are remembered, so find does not try the file again on each call.
 */
#include "engine/render/SpriteLibrary.h"

#include <map>
#include <set>

namespace rv {

namespace {
struct Store {
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites;
    std::set<std::string, std::less<>> missing;  // names already reported
};
Store& store() {
    static Store s;
    return s;
}
} // namespace

void SpriteLibrary::add(const std::string& name, std::shared_ptr<Sprite> sprite) {
    if (sprite) sprite->name = name;
    // A null sprite is stored as well: find then returns nullptr for the name without trying the
    // file.
    store().sprites[name] = std::move(sprite);
    store().missing.erase(name);
}

// The name is not marked missing, so the next find may load the picture file. Holders of the
// sprite keep it alive.
void SpriteLibrary::remove(const std::string& name) { store().sprites.erase(name); }

std::shared_ptr<Sprite> SpriteLibrary::find(const std::string& name) {
    if (name.empty()) return nullptr;
    auto& s = store();
    if (auto it = s.sprites.find(name); it != s.sprites.end()) return it->second;
    if (s.missing.count(name)) return nullptr;
    auto tex = Texture::loadAsset("sprites/" + name + ".png");
    if (!tex) {
        // The picture's problem is logged and kept for the player by the texture loader.
        s.missing.insert(name);
        return nullptr;
    }
    auto sprite = Sprite::create(tex, {0, 0, float(tex->width()), float(tex->height())}, {0.5f, 0.5f});
    sprite->name = name;
    s.sprites[name] = sprite;
    return sprite;
}

void SpriteLibrary::clear() {
    store().sprites.clear();
    store().missing.clear();
}

} // namespace rv
