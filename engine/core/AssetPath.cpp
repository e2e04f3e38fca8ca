/*
 * Picks the asset folder once per run and joins relative paths to it. assetDirectory gathers the
 * environment variable and the program's own path, and findAssetDirectory chooses among the
 * candidates. resolveAssetPath judges the text of a path and does not check that the file exists.
 */
#include "engine/core/AssetPath.h"

#include "BuildInfo.h"

#include <cstdlib>
#include <system_error>

namespace rv {

std::filesystem::path findAssetDirectory(const std::string& fromEnvironment, const std::filesystem::path& exe,
                                         const std::filesystem::path& buildTree) {
    if (!fromEnvironment.empty()) return fromEnvironment;
    if (!exe.empty()) {
        std::error_code ec;
        // For /usr/bin/game this gives /usr/share/roadvane.
        std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "roadvane";
        if (std::filesystem::is_directory(installed / "scenes", ec)) return installed;
    }
    return buildTree;
}

std::filesystem::path assetDirectory() {
    // The result is fixed at the first call, so ROADVANE_ASSETS must be set before then.
    static const std::filesystem::path dir = [] {
        const char* env = std::getenv("ROADVANE_ASSETS");
        std::error_code ec;
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        return findAssetDirectory(env ? env : "", ec ? std::filesystem::path() : exe, ROADVANE_BUILD_ASSET_DIR);
    }();
    return dir;
}

std::filesystem::path resolveAssetPath(const std::string& relativePath, std::string* error) {
    std::filesystem::path rel(relativePath);
    if (relativePath.empty() || rel.is_absolute() || rel.has_root_name()) {
        if (error) *error = "asset path '" + relativePath + "' must be relative to the asset folder";
        return {};
    }
    // Compares whole path steps: "a/../b" is refused, while a name such as "a..b" passes.
    for (auto& part : rel) {
        if (part == "..") {
            if (error) *error = "asset path '" + relativePath + "' must not leave the asset folder";
            return {};
        }
    }
    return assetDirectory() / rel;
}

} // namespace rv
