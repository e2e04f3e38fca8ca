#pragma once
// The analytics sink of the game: every event is appended as one JSON line
// ({"event":"…","time":"yyyy-MM-dd HH:mm:ss"}) to a file in the data folder, and kept in memory
// like MemoryAnalytics so the harness can read it back. Events from any thread are accepted.
#include "game/platform/AnalyticsSdk.h"

#include <filesystem>
#include <mutex>

namespace rv::game {

/// File name of the event log inside the data folder.
inline constexpr const char* kAnalyticsFileName = "analytics.jsonl";

class FileAnalytics final : public MemoryAnalytics {
public:
    explicit FileAnalytics(std::filesystem::path file);
    void setCollectionEnabled(bool on) override;
    void logEvent(const std::string& name) override;
    void logAppOpen() override;
    const std::filesystem::path& file() const { return file_; }

private:
    void append(const std::string& name);
    std::filesystem::path file_;
    std::mutex mutex_;
};

} // namespace rv::game
