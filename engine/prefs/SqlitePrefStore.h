#pragma once
// The game's PrefStore: one SQLite file, reads served from memory. Writes return at once and a
// writer thread saves them in order, each commit holding every write queued meanwhile; a write
// is acknowledged (flush()) only once the commit holding it is synced to disk. A program without
// threads (the browser page) saves in its own thread instead: its writes wait until flush().
#include "engine/prefs/PrefStore.h"

#include <filesystem>
#include <memory>

namespace rv {

class SqlitePrefStore final : public PrefStore {
public:
    enum class Saving {
        Background,  // a writer thread commits writes as they come
        OnFlush,     // flush() commits every write so far in the caller's thread; closing does too
    };
#ifdef __EMSCRIPTEN__
    static constexpr Saving kDefaultSaving = Saving::OnFlush;  // the page has no threads
#else
    static constexpr Saving kDefaultSaving = Saving::Background;
#endif

    /// Opens or creates the store at file, creating parent folders. A damaged or foreign file is
    /// moved aside (renamed with a timestamp) and a fresh store starts. Never returns null: when
    /// the file cannot be written, its values are read as it stands, writes are kept in memory
    /// and the writer keeps trying to open it (see persistent()).
    static std::unique_ptr<SqlitePrefStore> open(const std::filesystem::path& file, Saving saving = kDefaultSaving);
    ~SqlitePrefStore() override;
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    int getInt(const std::string& key, int defaultValue = 0) override;
    void setInt(const std::string& key, int value) override;
    std::string getString(const std::string& key, const std::string& defaultValue = "") override;
    void setString(const std::string& key, const std::string& value) override;
    std::optional<int> findInt(const std::string& key) override;
    std::optional<std::string> findString(const std::string& key) override;
    std::string flush() override;
    std::string notice() override;

    /// Whether the file is open for writing now; values written are kept in memory either way.
    bool persistent() const;
    const std::filesystem::path& file() const;

private:
    struct Impl;
    explicit SqlitePrefStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace rv
