#include "game/platform/FileAnalytics.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/device/Device.h"
#include "engine/prefs/SqlitePrefStore.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace rv::game {

FileAnalytics::FileAnalytics(std::filesystem::path file) : file_(std::move(file)) {}

void FileAnalytics::setCollectionEnabled(bool on) {
    std::lock_guard lock(mutex_);
    MemoryAnalytics::setCollectionEnabled(on);
}

void FileAnalytics::logEvent(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        MemoryAnalytics::logEvent(name);
    }
    append(name);
}

void FileAnalytics::logAppOpen() {
    {
        std::lock_guard lock(mutex_);
        MemoryAnalytics::logAppOpen();
    }
    append("app_open");
}

void FileAnalytics::append(const std::string& name) {
    nlohmann::json line = {{"event", name}};
    if (Engine::hasCurrent()) line["time"] = engine().device().now().toString();
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard lock(mutex_);
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    // One write of a whole line in append mode: lines of a crashed run stay whole.
    if (FILE* f = std::fopen(file_.c_str(), "ab")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    } else {
        log("Analytics: cannot append to " + file_.string());
    }
}

namespace {

// A launch with a store on disk logs its events next to it; tests with an in-memory store keep
// the memory sink.
class AnalyticsSinkInstaller final : public EngineSystem {
public:
    explicit AnalyticsSinkInstaller(Engine& e) {
        if (auto* store = dynamic_cast<SqlitePrefStore*>(&e.prefs()))
            e.setService<AnalyticsSdk>(std::make_shared<FileAnalytics>(store->file().parent_path() / kAnalyticsFileName));
    }
    const char* name() const override { return "analytics"; }
};

[[maybe_unused]] const bool registered =
    registerSystemFactory({50, [](Engine& e) { return std::make_unique<AnalyticsSinkInstaller>(e); }});

} // namespace

} // namespace rv::game
