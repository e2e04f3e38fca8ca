#pragma once
// The persistent key/value store of integers and strings under case-sensitive keys.
#include <optional>
#include <string>

namespace rv {

class PrefStore {
public:
    virtual ~PrefStore() = default;
    /// Integer under key; defaultValue when never written as an integer.
    virtual int getInt(const std::string& key, int defaultValue = 0) = 0;
    virtual void setInt(const std::string& key, int value) = 0;  // durable when it returns
    virtual std::string getString(const std::string& key, const std::string& defaultValue = "") = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    /// For the harness: the stored values, empty where never written.
    virtual std::optional<int> findInt(const std::string& key) = 0;
    virtual std::optional<std::string> findString(const std::string& key) = 0;
};

} // namespace rv
