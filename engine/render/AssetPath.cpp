/*
 * Joins a relative name to the configured asset folder, or returns an empty path and a reason when
 * the name could lead elsewhere.
 */
#include "engine/render/AssetPath.h"

namespace rv {

std::filesystem::path assetDirectory() { return ROADVANE_ASSET_DIR; }

std::filesystem::path resolveAssetPath(const std::string& relativePath, std::string* error) {
    std::filesystem::path rel(relativePath);
    if (relativePath.empty() || rel.is_absolute() || rel.has_root_name()) {
        if (error) *error = "asset path '" + relativePath + "' must be relative to the asset folder";
        return {};
    }
    // Whole components are compared, so "a..b" passes while "a/../b" is refused even though it
    // stays inside.
    for (auto& part : rel) {
        if (part == "..") {
            if (error) *error = "asset path '" + relativePath + "' must not leave the asset folder";
            return {};
        }
    }
    return assetDirectory() / rel;
}

} // namespace rv
