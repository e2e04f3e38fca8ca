#pragma once
// The browser's key codes (KeyboardEvent.code: the key's place, whatever the layout) as the
// key names the game's desktop input takes.
#include <cstring>
#include <string>

namespace rv::app::web {

/// "" for keys the game does not use (the browser keeps those).
inline std::string gameKeyName(const char* code, const char* key) {
    static constexpr const char* kNames[][2] = {
        {"KeyW", "W"},           {"KeyA", "A"},           {"KeyS", "S"},       {"KeyD", "D"},
        {"ArrowUp", "Up"},       {"ArrowDown", "Down"},   {"ArrowLeft", "Left"}, {"ArrowRight", "Right"},
        {"Space", "Space"},      {"ShiftLeft", "Left Shift"}, {"ShiftRight", "Right Shift"},
    };
    for (const auto& [c, name] : kNames)
        if (code && std::strcmp(code, c) == 0) return name;
    // Browsers that leave `code` empty still give the arrows and space in `key`.
    if (key && std::strcmp(key, " ") == 0) return "Space";
    for (const auto& [c, name] : kNames)
        if (key && std::strcmp(key, c) == 0) return name;
    return "";
}

} // namespace rv::app::web
