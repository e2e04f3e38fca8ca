#pragma once
// A PrefStore that lives only as long as the object: for tests and as a fallback.
#include "engine/prefs/PrefStore.h"

#include <unordered_map>

namespace rv {

class MemoryPrefStore final : public PrefStore {
public:
    int getInt(const std::string& key, int defaultValue = 0) override;
    void setInt(const std::string& key, int value) override;
    std::string getString(const std::string& key, const std::string& defaultValue = "") override;
    void setString(const std::string& key, const std::string& value) override;
    std::optional<int> findInt(const std::string& key) override;
    std::optional<std::string> findString(const std::string& key) override;

private:
    std::unordered_map<std::string, int> ints_;
    std::unordered_map<std::string, std::string> strings_;
};

} // namespace rv
