#pragma once
// The build indices of the game's scenes, named once. assets/scenes/build.json lists the same
// scenes; a test reads it and fails when the two disagree.
namespace rv::game::scenes {

inline constexpr int Start = 0;
inline constexpr int MainMenu = 1;
inline constexpr int FirstLevel = 2;  ///< the four level scenes are FirstLevel..LastLevel
inline constexpr int LastLevel = 5;
inline constexpr int Loading = 6;

/// Whether `index` is one of the level scenes.
constexpr bool isLevel(int index) { return index >= FirstLevel && index <= LastLevel; }

struct BuildScene {
    int index;
    const char* name;  ///< the scene's name in build.json
};
/// Every scene of the build, as build.json lists them.
inline constexpr BuildScene kBuildScenes[] = {
    {Start, "Start"},         {MainMenu, "MainMenu"},       {FirstLevel, "Level1"}, {FirstLevel + 1, "Level2"},
    {FirstLevel + 2, "Level3"}, {LastLevel, "Level4"}, {Loading, "Loading"},
};

} // namespace rv::game::scenes
