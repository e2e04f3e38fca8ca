#pragma once
// Sets up the engine the way a launch does: data folder and store, device, systems, scenes.
#include "engine/core/Engine.h"
#include "engine/device/Device.h"
#include "engine/prefs/DataDirLock.h"
#include "engine/prefs/PrefStore.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rv::app {

struct HostOptions {
    std::filesystem::path dataDir;   // empty: the default data folder
    std::uint32_t seed = 1;
    std::optional<LocalDateTime> now;  // start of the local clock (sim); empty: 2026-01-01 12:00:00
    int screenWidth = 1280, screenHeight = 720;
    bool simulatedDevice = true;     // SimDevice (harness) or SystemDevice (play)
    // Scene files read in step with the frames (harness, checks: the same run on any machine),
    // or by a free background reader behind the progress bar (a played game).
    bool loadsInStep = true;
    std::filesystem::path scenesDir;  // empty: the scene files of the assets
    // No network request at all (play --offline, ROADVANE_OFFLINE=1; the stored setting
    // "Offline" = 1 asks the same): every request fails at once, as with no connection.
    bool offline = false;
    std::filesystem::path shotsDir;  // the harness's screenshots; empty: the data folder's screenshots/
    // When set, the store is handed through it (play --stats times the calls into it).
    std::function<std::unique_ptr<PrefStore>(std::unique_ptr<PrefStore>)> wrapPrefs;
};

class GameHost {
public:
    explicit GameHost(const HostOptions& options);
    ~GameHost();
    Engine& engine() { return *engine_; }
    SimDevice* simDevice() { return simDevice_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    /// Whether this run makes no network request (asked for, or the stored setting).
    bool offline() const { return offline_; }
    /// Empty when this host owns its data folder; else why not (another copy runs on it).
    std::string folderInUse() const { return dataDirLock_->acquired() ? std::string() : dataDirLock_->problem(); }

private:
    std::unique_ptr<DataDirLock> dataDirLock_;  // declared first: let go after the engine and its store
    std::unique_ptr<Engine> engine_;
    SimDevice* simDevice_ = nullptr;
    std::filesystem::path dataDir_;
    bool offline_ = false;
};

} // namespace rv::app
