#pragma once
// Asset files of the renderer (shaders, textures, sprites) live under one folder.
#include <filesystem>
#include <string>

namespace rv {

/// The asset folder the build was configured with.
std::filesystem::path assetDirectory();
/// `relativePath` under the asset folder. Refuses absolute paths and ".." steps (an empty
/// path, with the reason in `error`), so scene data cannot reach files outside the folder.
std::filesystem::path resolveAssetPath(const std::string& relativePath, std::string* error = nullptr);

} // namespace rv
