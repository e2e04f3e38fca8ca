#pragma once
// The one checked way the game reads a JSON document (scene files, road graphs, settings, the
// scene table): every failure of the text — bad syntax, a number out of range such as 1e400 —
// becomes an error naming the file, never an exception that ends the game.
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace rv {

/// Parses text into out; false with "<name>: /: not valid JSON (why)" in error. comments:
/// `//` and `/* */` comments are allowed (the game's own files carry them).
bool parseJsonText(std::string_view text, const std::string& name, nlohmann::json& out, std::string* error,
                   bool comments = true);

/// Reads and parses a file; false with "<name>: cannot be read" or the parse error.
bool readJsonFile(const std::filesystem::path& path, const std::string& name, nlohmann::json& out, std::string* error,
                  bool comments = true);

}  // namespace rv
