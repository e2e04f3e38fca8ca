#pragma once
// The game's asset files (scenes, shaders, textures, sprites, animations, settings) live under
// one folder, found in one place: $ROADVANE_ASSETS (the program's --assets sets it), else
// <exe>/../share/roadvane beside an installed program (a build tree has the same link to its
// checkout's assets/). Empty when none is found.
#include <filesystem>
#include <string>

namespace rv {

/// The asset folder of this run (found once, on first use); empty when there is none.
std::filesystem::path assetDirectory();
/// The search behind assetDirectory: `fromEnvironment` when not empty, else `exe`'s
/// ../share/roadvane when it holds scenes, else `buildTree`.
std::filesystem::path findAssetDirectory(const std::string& fromEnvironment, const std::filesystem::path& exe,
                                         const std::filesystem::path& buildTree);
/// `relativePath` under the asset folder. Refuses absolute paths and ".." steps (an empty
/// path, with the reason in `error`), so scene data cannot reach files outside the folder.
std::filesystem::path resolveAssetPath(const std::string& relativePath, std::string* error = nullptr);

} // namespace rv
