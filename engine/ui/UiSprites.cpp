/*
 * Turns a named library sprite into what the UI painter needs: an RGBA copy of the texture,
 * texture coordinates, a size and a border. Registering wraps a picture in a clamped texture and
 * hands it to SpriteLibrary; the copying waits until find() is called, and is repeated when the
 * texture's version has changed. Copies and borders sit in one process-wide store, and find() and
 * clear() hold its mutex while they use it.
 */
#include "engine/ui/UiSprites.h"

#include "engine/base/Log.h"
#include "engine/core/AssetPath.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/Texture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <unordered_map>

namespace rv {
namespace {

// Copies are keyed by the texture's address, which a new texture can reuse once the old one is
// freed. The weak pointer tells the two apart without keeping the texture alive.
struct Copy {
    std::weak_ptr<Texture> source;
    std::uint64_t version = 0;
    std::shared_ptr<UiTexture> pixels;
};

struct Store {
    std::mutex mutex;
    std::unordered_map<const Texture*, Copy> copies;
    std::unordered_map<std::string, Vec4> borders;
};

Store& store() {
    static Store s;
    return s;
}

// Every failure gives a zero border, so the sprite is stretched whole: no file, a missing or
// non-numeric entry, or a negative value. Only the JSON errors are logged.
Vec4 readBorder(const std::string& name) {
    std::string error;
    std::filesystem::path file = resolveAssetPath("sprites/" + name + ".json", &error);
    if (file.empty()) return Vec4(0.0f);
    std::ifstream in(file);
    if (!in) return Vec4(0.0f);
    try {
        nlohmann::json j = nlohmann::json::parse(in);
        const auto& b = j.at("border");
        Vec4 v{b.at(0).get<float>(), b.at(1).get<float>(), b.at(2).get<float>(), b.at(3).get<float>()};
        if (v.x >= 0 && v.y >= 0 && v.z >= 0 && v.w >= 0) return v;
    } catch (const nlohmann::json::exception& e) {
        log("sprite border " + file.string() + " is not {\"border\": [l, b, r, t]}: " + e.what());
    }
    return Vec4(0.0f);
}

} // namespace

bool UiSprites::registerSprite(const std::string& name, Image image) {
    if (name.empty() || image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        return false;
    auto texture = std::make_shared<Texture>(std::move(image));
    texture->wrapMode = TextureWrap::Clamp;
    auto sprite = Sprite::create(texture, {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
                                 {0.5f, 0.5f});
    SpriteLibrary::add(name, std::move(sprite));
    return true;
}

void UiSprites::unregisterSprite(const std::string& name) { SpriteLibrary::remove(name); }

UiSpriteView UiSprites::find(const std::string& name) {
    UiSpriteView view;
    if (name.empty()) return view;
    std::shared_ptr<Sprite> sprite = SpriteLibrary::find(name);
    if (!sprite || !sprite->texture()) return view;
    const std::shared_ptr<Texture>& tex = sprite->texture();
    if (tex->width() <= 0 || tex->height() <= 0) return view;
    Store& s = store();
    std::lock_guard lock(s.mutex);
    Copy& copy = s.copies[tex.get()];
    const bool sameTexture = copy.pixels && copy.source.lock() == tex;
    // The sizes must match because the pixels are written into the existing buffer. A texture that
    // changed size takes the branch below and gets a new copy with a new id.
    if (sameTexture && copy.version != tex->version() && copy.pixels->width == tex->width() &&
        copy.pixels->height == tex->height()) {
        // A picture redrawn in place (the minimap, ten times a second) keeps its copy and id:
        // a new copy each time would be placed in the atlas pages again and again, filling
        // a 4 MB page every few seconds and uploading it whole each time.
        std::copy(tex->image().rgba.begin(), tex->image().rgba.end(), copy.pixels->pixels.begin());
        ++copy.pixels->version;
        copy.version = tex->version();
    } else if (!sameTexture || copy.version != tex->version()) {
        auto t = std::make_shared<UiTexture>();
        t->width = tex->width();
        t->height = tex->height();
        t->channels = 4;
        t->pixels = tex->image().rgba;
        // The entry filled here survives the sweep below, as the sprite still holds its texture.
        copy = {tex, tex->version(), std::move(t)};
        // Copies of textures that are gone are dropped now and then.
        if (s.copies.size() > 256) std::erase_if(s.copies, [](const auto& kv) { return kv.second.source.expired(); });
    }
    view.texture = s.copies[tex.get()].pixels;
    // The library counts v from the bottom of the picture; the painter from the top row.
    Vec4 uv = sprite->uvRect();
    // The two v ends swap as they are flipped: a sprite over the bottom quarter, v 0 to 0.25, gets
    // v0 = 0.75 at its top and v1 = 1 at its bottom.
    view.uv = {uv.x, 1.0f - uv.w, uv.z, 1.0f - uv.y};
    view.size = {sprite->rect().width, sprite->rect().height};
    auto b = s.borders.find(name);
    // A zero border is cached too, so a sprite without a border file is looked up on disk once
    // until clear().
    if (b == s.borders.end()) b = s.borders.emplace(name, readBorder(name)).first;
    view.border = b->second;
    return view;
}

void UiSprites::clear() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.copies.clear();
    s.borders.clear();
}

} // namespace rv
