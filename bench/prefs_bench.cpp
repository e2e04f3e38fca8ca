// Preferences store: acknowledged durable SQLite writes (one at a time and in a burst) against
// the disk's own sync and in-memory writes, the cost of a write to the caller while the file is locked, and cached reads.
// The store file goes to a scratch folder under $TMPDIR (or /tmp); it must be a real disk for
// the sync cost to show.
#include "engine/prefs/MemoryPrefStore.h"
#include "engine/prefs/SqlitePrefStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ScratchFile {
public:
    ScratchFile() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = (fs::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") / "prefs-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    }
    ~ScratchFile() {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    fs::path file() const { return dir_ / "prefs.sqlite"; }

private:
    fs::path dir_;
};

const std::vector<std::string>& keys() {
    static const std::vector<std::string> k = [] {
        std::vector<std::string> v;
        for (const char* name : {"Money", "FinishedLevelID", "LevelID", "Timer", "LevelMoney", "MapSection",
                                 "SelectedVehicle", "TransportMoney", "PlayCounter", "FogOnOFF", "odabranYes",
                                 "Egg1", "Egg2", "Egg3", "Egg4", "Egg5"})
            v.emplace_back(name);
        return v;
    }();
    return k;
}

std::unique_ptr<rv::PrefStore> makeStore(bool sqlite, const ScratchFile& scratch) {
    if (sqlite) return rv::SqlitePrefStore::open(scratch.file());
    return std::make_unique<rv::MemoryPrefStore>();
}

// One write at a time, each waited for until it is acknowledged (on disk).
void writeInts(benchmark::State& state, bool sqlite) {
    ScratchFile scratch;
    auto store = makeStore(sqlite, scratch);
    const auto& k = keys();
    int n = 0;
    for (auto _ : state) {
        store->setInt(k[static_cast<std::size_t>(n) % k.size()], n);
        if (!store->flush().empty()) state.SkipWithError("write not saved");
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}

void writeStrings(benchmark::State& state, bool sqlite) {
    ScratchFile scratch;
    auto store = makeStore(sqlite, scratch);
    int n = 0;
    for (auto _ : state) {
        store->setString("DateAndTime", "2026-12-23 12:00:" + std::to_string(n));
        if (!store->flush().empty()) state.SkipWithError("write not saved");
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}

// A burst of writes queued at once (distinct keys, as a level end writes many), then waited
// for: the writes queued while a commit is on its way share the next one.
void BM_SqliteDurableBurst(benchmark::State& state) {
    ScratchFile scratch;
    auto store = rv::SqlitePrefStore::open(scratch.file());
    const int burst = static_cast<int>(state.range(0));
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < burst; ++i) store->setInt("Key" + std::to_string(i), ++n);
        if (!store->flush().empty()) state.SkipWithError("write not saved");
    }
    state.SetItemsProcessed(state.iterations() * burst);
}

// What a frame pays for a write while another program holds the store's write lock.
void BM_SqliteWriteWhileLocked(benchmark::State& state) {
    ScratchFile scratch;
    auto store = rv::SqlitePrefStore::open(scratch.file());
    store->setInt("Money", 0);
    store->flush();
    sqlite3* other = nullptr;
    sqlite3_open(scratch.file().c_str(), &other);
    sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    int n = 0;
    double longest = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        store->setInt("Money", ++n);
        longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["longestMs"] = longest;
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    state.SetItemsProcessed(state.iterations());
}

void readInts(benchmark::State& state, bool sqlite) {
    ScratchFile scratch;
    auto store = makeStore(sqlite, scratch);
    const auto& k = keys();
    for (std::size_t i = 0; i < k.size(); ++i) store->setInt(k[i], static_cast<int>(i));
    std::size_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->getInt(k[n % k.size()]));
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}

// The floor of any acknowledged write on this disk: 4 KB written and synced, inside bytes the
// file already has (what a store commit costs at best) or past its end (the file grows, so the
// file system's journal is synced as well).
void diskSync(benchmark::State& state, bool grow) {
    ScratchFile scratch;
    const int fd = ::open(scratch.file().c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        state.SkipWithError("cannot create the scratch file");
        return;
    }
    const std::vector<char> page(4096 + 24, 'x');
    constexpr off_t kRoom = 4096 * (4096 + 24);
    if (!grow)
        for (off_t at = 0; at < kRoom; at += static_cast<off_t>(page.size())) (void)!::pwrite(fd, page.data(), page.size(), at);
    ::fsync(fd);
    off_t at = 0;
    for (auto _ : state) {
        if (!grow && at >= kRoom) at = 0;
        if (::pwrite(fd, page.data(), page.size(), at) < 0 || ::fdatasync(fd) != 0) state.SkipWithError("write failed");
        at += static_cast<off_t>(page.size());
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations());
}
void BM_DiskSyncInsideFile(benchmark::State& state) { diskSync(state, false); }
void BM_DiskSyncGrowingFile(benchmark::State& state) { diskSync(state, true); }

void BM_MemoryWriteInt(benchmark::State& state) { writeInts(state, false); }
void BM_SqliteDurableWriteInt(benchmark::State& state) { writeInts(state, true); }
void BM_MemoryWriteString(benchmark::State& state) { writeStrings(state, false); }
void BM_SqliteDurableWriteString(benchmark::State& state) { writeStrings(state, true); }
void BM_MemoryReadInt(benchmark::State& state) { readInts(state, false); }
void BM_SqliteCachedReadInt(benchmark::State& state) { readInts(state, true); }

// Disk syncs wait without using the CPU: real time is what a caller feels.
BENCHMARK(BM_DiskSyncInsideFile)->UseRealTime();
BENCHMARK(BM_DiskSyncGrowingFile)->UseRealTime();
BENCHMARK(BM_MemoryWriteInt)->UseRealTime();
BENCHMARK(BM_SqliteDurableWriteInt)->UseRealTime();
BENCHMARK(BM_MemoryWriteString)->UseRealTime();
BENCHMARK(BM_SqliteDurableWriteString)->UseRealTime();
BENCHMARK(BM_SqliteDurableBurst)->Arg(1000)->UseRealTime();
BENCHMARK(BM_SqliteWriteWhileLocked)->UseRealTime()->Iterations(200);
BENCHMARK(BM_MemoryReadInt)->UseRealTime();
BENCHMARK(BM_SqliteCachedReadInt)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
