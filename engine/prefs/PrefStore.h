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
    /// Reads see the value at once; a store on disk saves it in the background (see flush()).
    virtual void setInt(const std::string& key, int value) = 0;
    virtual std::string getString(const std::string& key, const std::string& defaultValue = "") = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    /// For the harness: the stored values, empty where never written.
    virtual std::optional<int> findInt(const std::string& key) = 0;
    virtual std::optional<std::string> findString(const std::string& key) = 0;
    /// Waits until every write made before the call is on disk; "" when they all are, else why
    /// not (the values stay readable and are saved later).
    virtual std::string flush() { return ""; }
    /// What the player should be told about the saved progress now (the disk full, the file in
    /// use by another program, damage found at start); empty when nothing.
    virtual std::string notice() { return ""; }
};

} // namespace rv
