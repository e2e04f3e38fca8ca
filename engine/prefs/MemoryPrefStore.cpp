/*
 * Keeps integers and strings in two separate hash maps, so one key can hold a value of each type
 * without either replacing the other; the inherited flush() has nothing to wait for.
 */
#include "engine/prefs/MemoryPrefStore.h"

namespace rv {

int MemoryPrefStore::getInt(const std::string& key, int defaultValue) {
    auto it = ints_.find(key);
    return it == ints_.end() ? defaultValue : it->second;
}

void MemoryPrefStore::setInt(const std::string& key, int value) { ints_[key] = value; }

std::string MemoryPrefStore::getString(const std::string& key, const std::string& defaultValue) {
    auto it = strings_.find(key);
    return it == strings_.end() ? defaultValue : it->second;
}

void MemoryPrefStore::setString(const std::string& key, const std::string& value) { strings_[key] = value; }

// Unlike getInt, this tells a key never written from one whose stored value equals the default.
std::optional<int> MemoryPrefStore::findInt(const std::string& key) {
    auto it = ints_.find(key);
    if (it == ints_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> MemoryPrefStore::findString(const std::string& key) {
    auto it = strings_.find(key);
    if (it == strings_.end()) return std::nullopt;
    return it->second;
}

} // namespace rv
