#pragma once
// Sprites by name for UI images: pictures registered at run time (a downloaded promotion
// picture) under a name, else the file assets/sprites/<name>.png, decoded once. A name that
// names neither gives nullptr and one log line.
#include "engine/render/ImageCodec.h"
#include "engine/ui/UiTexture.h"

#include <filesystem>
#include <memory>
#include <string>

namespace rv {

class UiSprites {
public:
    /// Registers (or replaces) a sprite under `name`; an empty picture is refused (false).
    static bool registerSprite(const std::string& name, Image image);
    static void unregisterSprite(const std::string& name);
    /// The sprite of that name, or nullptr.
    static std::shared_ptr<const UiTexture> find(const std::string& name);
    /// Folder the files come from (default: assets/sprites of the asset folder).
    static void setFolder(std::filesystem::path folder);
    /// Forgets every sprite, registered and loaded (tests).
    static void clear();
};

} // namespace rv
