/*
 * Builds a ready engine in one constructor pass, and the order matters. The folder lock is tried
 * first, and its outcome picks the SQLite store or an in-memory one. The device follows, then
 * scene settings and systems. Going offline comes last because it reads the stored setting and
 * replaces the transport of an installed system.
 */
#include "app/GameHost.h"

#include "engine/core/Log.h"
#include "engine/net/OfflineTransport.h"
#include "engine/prefs/DataDir.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "engine/prefs/SqlitePrefStore.h"
#include "game/platform/PrefKeys.h"
#include "game/platform/WebService.h"

#include <cstdlib>

namespace rv::app {

GameHost::GameHost(const HostOptions& options) {
    engine_ = std::make_unique<Engine>();
    dataDir_ = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    dataDirLock_ = std::make_unique<DataDirLock>(dataDir_);
    // A failed lock does not stop construction: the engine is still completed, and folderInUse()
    // gives the reason, so check it before running.
    if (dataDirLock_->acquired()) {
        std::unique_ptr<PrefStore> store = SqlitePrefStore::open(dataDir_ / kPrefsFileName);
        engine_->setPrefs(options.wrapPrefs ? options.wrapPrefs(std::move(store)) : std::move(store));
    } else {
        // Another copy of the game owns the folder: its store is not touched; the callers refuse to run.
        engine_->setPrefs(std::make_unique<MemoryPrefStore>());
    }
    if (options.simulatedDevice) {
        auto device = std::make_unique<SimDevice>(options.seed, options.now.value_or(LocalDateTime{2026, 1, 1, 12, 0, 0}));
        device->screen = {options.screenWidth, options.screenHeight};
        device->cacheDir = dataDir_ / "cache";
        device->screenshotDir = options.shotsDir.empty() ? dataDir_ / "screenshots" : options.shotsDir;
        // Taken before the move hands ownership to the engine; the pointer is valid only while the
        // engine keeps this device, and stays null with a SystemDevice.
        simDevice_ = device.get();
        engine_->setDevice(std::move(device));
    } else {
        auto device = std::make_unique<SystemDevice>(options.seed);
        device->screen = {options.screenWidth, options.screenHeight};
        device->fallbackCacheDir = dataDir_ / "cache";
        engine_->setDevice(std::move(device));
    }
    // The harness is headless: silent unless ROADVANE_AUDIO asks otherwise.
    if (options.simulatedDevice) setenv("ROADVANE_AUDIO", "null", 0);
    engine_->scenes().setLoadsInStep(options.loadsInStep);
    if (!options.scenesDir.empty()) engine_->scenes().setScenesFolder(options.scenesDir);
    engine_->scenes().loadBuildTable();
    engine_->installSystems();
    // The harness's network is canned already; a played game goes quiet when asked to.
    if (!options.simulatedDevice && (options.offline || engine_->prefs().getInt(game::keys::Offline, 0) == 1)) {
        if (auto* web = engine_->system<game::WebService>())
            web->client().setTransport(std::make_unique<OfflineTransport>());
        // Set even when no WebService is installed, so offline() reports the mode, not that a
        // transport was swapped.
        offline_ = true;
    }
}

GameHost::~GameHost() = default;

} // namespace rv::app
