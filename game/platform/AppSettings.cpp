/*
 * Serves string settings from a JSON file that is read on the first lookup and then kept in
 * memory. The document and its loaded flag sit in one shared cache, and its mutex is held through
 * lookup and loading, so concurrent first callers read the file once.
 */
#include "game/platform/AppSettings.h"

#include "engine/core/AssetPath.h"
#include "engine/core/AssetProblems.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <mutex>

namespace rv::game {
namespace {

constexpr const char* kSettingsFile = "settings.json";

struct Cache {
    std::mutex mutex;
    bool loaded = false;
    nlohmann::json doc = nlohmann::json::object();
};

Cache& cache() {
    static Cache c;
    return c;
}

void load(Cache& c) {
    // Set before reading, so a missing or broken file is not tried again at each lookup.
    c.loaded = true;
    // Emptied first, so values from an earlier load don't survive when a reload finds no usable
    // file.
    c.doc = nlohmann::json::object();
    const std::filesystem::path file = rv::assetDirectory() / kSettingsFile;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    nlohmann::json doc;
    std::string error;
    if (!readJsonFile(file, kSettingsFile, doc, &error, false) || !doc.is_object()) {
        // The game runs on with its built-in values; the player is told why links may differ.
        AssetProblems::report(kSettingsFile,
                              (error.empty() ? "not a JSON object" : error) + "; using the built-in settings",
                              file.string());
        return;
    }
    c.doc = std::move(doc);
}

} // namespace

std::string appSetting(const std::string& key, const std::string& fallback) {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    if (!c.loaded) load(c);
    auto it = c.doc.find(key);
    // A value of another type counts as absent: a number 5 gives the fallback, not "5".
    if (it == c.doc.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

void reloadAppSettings() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.loaded = false;
}

} // namespace rv::game
