/*
 * Turns JSON text or a file into a document and reports failures as a false return with a message;
 * the file reader hands its text to the text parser.
 */
#include "engine/core/JsonText.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace rv {

bool parseJsonText(std::string_view text, const std::string& name, nlohmann::json& out, std::string* error,
                   bool comments) {
    try {
        out = nlohmann::json::parse(text.begin(), text.end(), nullptr, true, comments);
        return true;
    } catch (const nlohmann::json::exception& e) {
        // parse_error and out_of_range (a number too big for a double) alike.
        if (error) *error = name + ": /: not valid JSON (" + std::string(e.what()) + ")";
        return false;
    }
}

bool readJsonFile(const std::filesystem::path& path, const std::string& name, nlohmann::json& out, std::string* error,
                  bool comments) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // An empty file opens, so it passes this check and fails in the parser instead, as text that
    // is not valid JSON.
    if (!in) {
        if (error) *error = name + ": cannot be read";
        return false;
    }
    return parseJsonText(text.str(), name, out, error, comments);
}

}  // namespace rv
