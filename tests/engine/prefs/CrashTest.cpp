// Kills a writing process at random moments; every write it was told had returned must be there.
#include "ScratchDir.h"
#include "engine/base/Log.h"
#include "engine/prefs/SqlitePrefStore.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <random>

namespace rv {
namespace {

namespace fs = std::filesystem;

constexpr int kIntKeys = 5;
constexpr int kSlots = 8;  // slots 5..7 are string keys

std::string keyFor(std::int64_t index) {
    const int slot = static_cast<int>(index % kSlots);
    return slot < kIntKeys ? "Int" + std::to_string(slot) : "Str" + std::to_string(slot - kIntKeys);
}

bool isIntKey(std::int64_t index) { return index % kSlots < kIntKeys; }

/// The child: writes increasing values, in bursts that share commits, and reports each write
/// once the store acknowledged it.
[[noreturn]] void runWriter(const fs::path& file, std::int64_t base, int ackFd) {
    alarm(20);  // never outlive a parent that failed to kill us
    auto store = SqlitePrefStore::open(file);
    if (!store->persistent()) _exit(3);
    std::int64_t acked = -1;
    for (std::int64_t i = 0; i < 1'000'000; ++i) {
        const std::int64_t value = base + i;
        if (isIntKey(i)) store->setInt(keyFor(i), static_cast<int>(value));
        else store->setString(keyFor(i), std::to_string(value));
        if (i % 3 != 2) continue;
        if (!store->flush().empty()) _exit(5);
        for (++acked; acked <= i; ++acked)
            if (write(ackFd, &acked, sizeof acked) != static_cast<ssize_t>(sizeof acked)) _exit(4);
        acked = i;
    }
    _exit(0);
}

TEST(SqlitePrefStoreCrash, AcknowledgedWritesSurviveKill9) {
    test::ScratchDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    std::mt19937 rng(20261223);
    std::map<std::string, std::int64_t> acked;  // key → last value reported written
    std::int64_t nextBase = 1;
    std::size_t cursor = 0;
    Log::since(cursor);
    int killedDuringOpen = 0;

    for (int round = 0; round < 120; ++round) {
        if (round % 15 == 0) {
            // Start from nothing now and then, so some kills land while the file is being created.
            for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(file.string() + suffix);
            acked.clear();
        }
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const std::int64_t base = nextBase;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            runWriter(file, base, fds[1]);
        }
        close(fds[1]);

        // A quarter of the kills come before the first write returned (during open or the write).
        const int killAfterAcks = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? 0 : std::uniform_int_distribution<int>(1, 20)(rng);
        const int extraDelayUs = std::uniform_int_distribution<int>(0, killAfterAcks == 0 ? 4000 : 400)(rng);
        std::int64_t lastAck = -1;
        auto drain = [&](bool block) {
            std::int64_t buf[256];
            pollfd pfd{fds[0], POLLIN, 0};
            if (poll(&pfd, 1, block ? 10000 : 0) <= 0) return false;
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) return false;
            for (ssize_t k = 0; k < n / static_cast<ssize_t>(sizeof(std::int64_t)); ++k) lastAck = buf[k];
            return true;
        };
        while (lastAck + 1 < killAfterAcks && drain(true)) {
        }
        if (extraDelayUs > 0) usleep(static_cast<useconds_t>(extraDelayUs));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended early, status " << status;
        while (drain(false)) {
        }
        close(fds[0]);
        if (lastAck < 0) ++killedDuringOpen;

        for (std::int64_t i = 0; i <= lastAck; ++i) acked[keyFor(i)] = base + i;
        // The writes of the burst after the last ack may have landed too; the next round starts above them.
        nextBase = base + lastAck + 4;

        auto store = SqlitePrefStore::open(file);
        ASSERT_TRUE(store->persistent()) << "round " << round;
        for (const auto& [key, value] : acked) {
            std::int64_t stored = -1;
            if (key[0] == 'I') {
                stored = store->getInt(key, -1);
            } else if (auto text = store->findString(key)) {
                stored = std::stoll(*text);
            }
            ASSERT_GE(stored, value) << "round " << round << " lost the write of " << key;
            ASSERT_LT(stored, nextBase) << "round " << round << " " << key;
        }
    }
    const auto lines = Log::since(cursor);
    for (const auto& line : lines) EXPECT_EQ(line.find("damaged"), std::string::npos) << line;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
    EXPECT_GT(killedDuringOpen, 0);
}

} // namespace
} // namespace rv
