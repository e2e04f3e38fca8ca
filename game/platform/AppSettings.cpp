/*
 * Looks up string settings in a JSON file that is read at the first lookup and then kept in
 * memory. One mutex covers both the read and the lookup, so threads that ask at the same time load
 * it once. A reload only clears the loaded flag; the next lookup does the reading.
 */
#include "game/platform/AppSettings.h"

#include "engine/core/AssetPath.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <mutex>

namespace rv::game {
namespace {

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
    // Set before the read, so a missing or malformed file is tried once, not at every lookup.
    c.loaded = true;
    c.doc = nlohmann::json::object();
    const std::filesystem::path file = rv::assetDirectory() / "settings.json";
    std::ifstream in(file);
    if (!in) return;
    // The false turns exceptions off: bad JSON comes back as a discarded value, tested below.
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        log("Settings: " + file.string() + " is not a JSON object; using defaults");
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
    // A value of another type, such as the number 5, counts as absent.
    if (it == c.doc.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

void reloadAppSettings() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.loaded = false;
}

} // namespace rv::game
