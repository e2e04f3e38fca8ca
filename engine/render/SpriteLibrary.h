#pragma once
// Sprites by name, for UI images: sprites made at run time (a downloaded banner) are added under
// a name; other names load assets/sprites/<name>.png once (whole picture, centred pivot).
#include "engine/render/Sprite.h"

#include <memory>
#include <string>

namespace rv {

class SpriteLibrary {
public:
    static void add(const std::string& name, std::shared_ptr<Sprite> sprite);
    static void remove(const std::string& name);
    /// The sprite of that name, or nullptr when there is none (a picture file that cannot be
    /// read is logged and kept in AssetProblems, once).
    static std::shared_ptr<Sprite> find(const std::string& name);
    /// Forgets every sprite (tests).
    static void clear();
};

} // namespace rv
