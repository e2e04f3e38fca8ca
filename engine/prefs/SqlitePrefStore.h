#pragma once
// The game's PrefStore: one SQLite file, every write durable (crash and power loss) on return,
// reads served from memory.
#include "engine/prefs/PrefStore.h"

#include <filesystem>
#include <memory>

namespace rv {

class SqlitePrefStore final : public PrefStore {
public:
    /// Opens or creates the store at file, creating parent folders. A damaged or foreign file is
    /// moved aside (renamed with a timestamp) and a fresh store starts. Never returns null: when
    /// the file cannot be used at all, values are kept in memory for this run (see persistent()).
    static std::unique_ptr<SqlitePrefStore> open(const std::filesystem::path& file);
    ~SqlitePrefStore() override;
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    int getInt(const std::string& key, int defaultValue = 0) override;
    void setInt(const std::string& key, int value) override;
    std::string getString(const std::string& key, const std::string& defaultValue = "") override;
    void setString(const std::string& key, const std::string& value) override;
    std::optional<int> findInt(const std::string& key) override;
    std::optional<std::string> findString(const std::string& key) override;

    /// False when nothing written in this run reaches the disk (the file is unusable or
    /// read-only); values written are still kept in memory.
    bool persistent() const;
    const std::filesystem::path& file() const;

private:
    struct Impl;
    explicit SqlitePrefStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace rv
