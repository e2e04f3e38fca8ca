#include "engine/core/AssetPath.h"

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

namespace {
// No path of the build tree is compiled in: a build tree finds its assets as an installed
// program does, through <build>/share/roadvane (a link to the checkout's assets/ made at
// configure time), so a copied or installed binary never picks up a build's files by chance.
#ifdef __EMSCRIPTEN__
constexpr const char* kLastResort = "/assets";  // the page's preloaded files
#else
constexpr const char* kLastResort = "";
#endif
}  // namespace

std::filesystem::path assetDirectory() {
    static const std::filesystem::path dir = [] {
        const char* env = std::getenv("ROADVANE_ASSETS");
        std::error_code ec;
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        return findAssetDirectory(env ? env : "", ec ? std::filesystem::path() : exe, kLastResort);
    }();
    return dir;
}

std::filesystem::path resolveAssetPath(const std::string& relativePath, std::string* error) {
    std::filesystem::path rel(relativePath);
    if (assetDirectory().empty()) {
        if (error) *error = "no asset folder was found (--assets DIR or ROADVANE_ASSETS)";
        return {};
    }
    if (relativePath.empty() || rel.is_absolute() || rel.has_root_name()) {
        if (error) *error = "asset path '" + relativePath + "' must be relative to the asset folder";
        return {};
    }
    for (auto& part : rel) {
        if (part == "..") {
            if (error) *error = "asset path '" + relativePath + "' must not leave the asset folder";
            return {};
        }
    }
    return assetDirectory() / rel;
}

} // namespace rv
