#pragma once
// Sprites for UI images, by name, from the renderer's sprite library: pictures registered at
// run time (a downloaded promotion picture), else the file assets/sprites/<name>.png. The
// painter gets a copy of each texture's pixels (made again when the texture changes), the
// sprite's rectangle as texture coordinates, and the nine-slice border when the sprite has one
// (assets/sprites/<name>.json: {"border": [left, bottom, right, top]} in pixels).
#include "engine/base/Math.h"
#include "engine/render/ImageCodec.h"
#include "engine/ui/UiTexture.h"

#include <memory>
#include <string>

namespace rv {

struct UiSpriteView {
    std::shared_ptr<const UiTexture> texture;
    Vec4 uv{0, 0, 1, 1};       ///< u0, v0 (top), u1, v1 (bottom)
    Vec2 size{0.0f};           ///< the sprite's rectangle in pixels
    Vec4 border{0.0f};         ///< left, bottom, right, top in pixels; zero: stretched whole
    explicit operator bool() const { return texture != nullptr; }
};

class UiSprites {
public:
    /// Registers (or replaces) a sprite of a whole picture under `name` in the sprite library;
    /// an empty or malformed picture is refused (false).
    static bool registerSprite(const std::string& name, Image image);
    static void unregisterSprite(const std::string& name);
    /// The sprite of that name; empty when there is none (the library logs that once).
    static UiSpriteView find(const std::string& name);
    /// Forgets the copies and borders (tests).
    static void clear();
};

} // namespace rv
