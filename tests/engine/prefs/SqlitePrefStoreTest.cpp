// The file side of the SQLite store: persistence, damaged files, failing disks.
#include "ScratchDir.h"
#include "engine/core/Log.h"
#include "engine/prefs/SqlitePrefStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <thread>

namespace rv {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void runSql(const fs::path& p, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

/// The int stored under key as another connection reads the file now (none: no row).
std::optional<long long> intInFile(const fs::path& p, const std::string& key) {
    sqlite3* db = nullptr;
    std::optional<long long> value;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT value FROM int_prefs WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

const SqlitePrefStore::Saving kSavings[] = {SqlitePrefStore::Saving::Background, SqlitePrefStore::Saving::OnFlush};

const char* savingName(SqlitePrefStore::Saving saving) {
    return saving == SqlitePrefStore::Saving::Background ? "saving in the background" : "saving on flush";
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

/// Moved-aside store files (their journal side files not counted).
std::vector<fs::path> movedAside(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("prefs.sqlite.damaged-", 0) == 0 && !endsWith(name, "-wal") && !endsWith(name, "-shm") &&
            !endsWith(name, "-journal"))
            found.push_back(entry.path());
    }
    return found;
}

bool anyLineHas(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& line : lines)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

/// A second process holding a lock on a store file (taken by `sql`) until release().
class LockHolder {
public:
    LockHolder(const fs::path& file, const char* sql) {
        int ready[2], go[2];
        if (pipe(ready) != 0 || pipe(go) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            alarm(30);  // never outlive a test that failed
            sqlite3* db = nullptr;
            char byte = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
                                sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK
                            ? 'y'
                            : 'n';
            if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(2);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            _exit(0);
        }
        close(ready[1]);
        close(go[0]);
        goFd_ = go[1];
        char byte = 0;
        locked_ = read(ready[0], &byte, 1) == 1 && byte == 'y';
        close(ready[0]);
    }
    ~LockHolder() { release(); }
    bool locked() const { return locked_; }
    void release() {
        if (pid_ <= 0) return;
        char byte = 'g';
        if (write(goFd_, &byte, 1) != 1) kill(pid_, SIGKILL);
        close(goFd_);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int goFd_ = -1;
    bool locked_ = false;
};

// Keys the game really uses, plus ones that would break a store that builds SQL or folds case.
const std::vector<std::string> kOddKeys = {
    "FogOnOFF", "generiraniKey", "odabranYes", "Key with spaces", "it's; DROP TABLE int_prefs; --",
    "\xC4\x8D\xC4\x87\xC5\xBE", std::string("nul\0inside", 10), "",
};

TEST(SqlitePrefStore, ValuesSurviveReopenWithKeysKeptExactly) {
    test::ScratchDir dir;
    const fs::path file = dir.path() / "nested" / "deeper" / "prefs.sqlite";
    {
        auto store = SqlitePrefStore::open(file);
        ASSERT_TRUE(store->persistent());
        for (std::size_t i = 0; i < kOddKeys.size(); ++i) {
            store->setInt(kOddKeys[i], static_cast<int>(i) + 1);
            store->setString(kOddKeys[i], "v" + kOddKeys[i]);
        }
        store->setInt("Money", 10);
        store->setInt("Money", 20);  // only the last write counts
        store->setString("DateAndTime", "2026-12-23 12:34:56");
    }
    EXPECT_TRUE(fs::exists(file));
    auto store = SqlitePrefStore::open(file);
    ASSERT_TRUE(store->persistent());
    for (std::size_t i = 0; i < kOddKeys.size(); ++i) {
        EXPECT_EQ(store->findInt(kOddKeys[i]), static_cast<int>(i) + 1) << kOddKeys[i];
        EXPECT_EQ(store->findString(kOddKeys[i]), "v" + kOddKeys[i]) << kOddKeys[i];
    }
    EXPECT_FALSE(store->findInt("fogonoff").has_value());
    EXPECT_FALSE(store->findInt(std::string("nul")).has_value());
    EXPECT_EQ(store->getInt("Money"), 20);
    EXPECT_EQ(store->getString("DateAndTime"), "2026-12-23 12:34:56");
    EXPECT_TRUE(movedAside(file.parent_path()).empty());
}

TEST(SqlitePrefStore, FileUsesWriteAheadLog) {
    test::ScratchDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    SqlitePrefStore::open(file)->setInt("Money", 1);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST(SqlitePrefStore, DamagedOrForeignFileIsMovedAsideAndAFreshStoreStarts) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"garbage bytes",
         [](const fs::path& p) {
             std::mt19937 rng(7);
             std::string bytes(8192, '\0');
             for (char& c : bytes) c = static_cast<char>(rng());
             writeFile(p, bytes);
         }},
        {"text file", [](const fs::path& p) { writeFile(p, "Money=100\nFogOnOFF=1\n"); }},
        {"foreign SQLite database",
         [](const fs::path& p) { runSql(p, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);"); }},
        {"our tables, other application_id",
         [](const fs::path& p) {
             runSql(p, "PRAGMA application_id=42; CREATE TABLE int_prefs(key TEXT PRIMARY KEY, value INTEGER);"
                       "CREATE TABLE string_prefs(key TEXT PRIMARY KEY, value TEXT);");
         }},
        {"newer user_version",
         [](const fs::path& p) {
             SqlitePrefStore::open(p)->setInt("Money", 5);
             runSql(p, "PRAGMA user_version=2;");
         }},
        {"our header, tables missing",
         [](const fs::path& p) {
             SqlitePrefStore::open(p)->setInt("Money", 5);
             runSql(p, "DROP TABLE int_prefs;");
         }},
        {"damaged page",
         [](const fs::path& p) {
             {
                 auto store = SqlitePrefStore::open(p);
                 for (int i = 0; i < 200; ++i) store->setInt("Key" + std::to_string(i), i);
             }
             std::string bytes = readFile(p);
             ASSERT_GE(bytes.size(), 3 * 4096u);
             for (std::size_t i = 4096 + 8; i < 2 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
             writeFile(p, bytes);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        const fs::path file = dir.path() / "prefs.sqlite";
        c.make(file);
        const std::string original = readFile(file);
        std::size_t cursor = 0;
        Log::since(cursor);
        {
            auto store = SqlitePrefStore::open(file);
            ASSERT_TRUE(store->persistent());
            EXPECT_FALSE(store->findInt("Money").has_value());
            store->setInt("Money", 77);
        }
        const auto lines = Log::since(cursor);
        const auto aside = movedAside(dir.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(anyLineHas(lines, "moved it aside to \"" + aside[0].string() + "\"")) << testing::PrintToString(lines);
        EXPECT_EQ(readFile(aside[0]), original);  // kept as found, for a person to look at
        // The fresh store is a normal one from now on: it reopens without another move.
        auto store = SqlitePrefStore::open(file);
        EXPECT_EQ(store->getInt("Money"), 77);
        EXPECT_EQ(movedAside(dir.path()).size(), 1u);
    }
}

TEST(SqlitePrefStore, WriteAheadLogOfAForeignFileGoesAsideWithIt) {
    test::ScratchDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    const fs::path wal = fs::path(file.string() + "-wal");
    {
        // A foreign database whose last commit is still only in its log, as a crash leaves it.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE scores(points INTEGER);", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        fs::copy_file(wal, dir.path() / "saved-wal");
        sqlite3_close(db);
    }
    fs::copy_file(dir.path() / "saved-wal", wal, fs::copy_options::overwrite_existing);
    {
        // Left behind, the log would be replayed into the fresh file and make it foreign again.
        auto store = SqlitePrefStore::open(file);
        ASSERT_TRUE(store->persistent());
        store->setInt("Money", 9);
    }
    const auto aside = movedAside(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(fs::exists(aside[0].string() + "-wal"));
    EXPECT_EQ(SqlitePrefStore::open(file)->getInt("Money"), 9);
    EXPECT_EQ(movedAside(dir.path()).size(), 1u);
}

TEST(SqlitePrefStore, FailedWriteIsNotAcknowledgedAndLandsWithALaterWrite) {
    // After the failure: another key, the same value again, a new value of the same key.
    const struct {
        const char* name;
        const char* key;
        int value;
    } laterWrites[] = {{"another key", "PlayCounter", 1}, {"the same value again", "Money", 250}, {"a newer value", "Money", 300}};
    for (const auto saving : kSavings)
    for (const auto& later : laterWrites) {
        SCOPED_TRACE(std::string(later.name) + ", " + savingName(saving));
        test::ScratchDir dir;
        const fs::path file = dir.path() / "prefs.sqlite";
        std::size_t cursor = 0;
        {
            auto store = SqlitePrefStore::open(file, saving);
            store->setInt("Money", 100);
            ASSERT_EQ(store->flush(), "");
            Log::since(cursor);

            // No file may grow: the same failure a full disk gives a writer.
            rlimit saved{};
            getrlimit(RLIMIT_FSIZE, &saved);
            auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit tiny = saved;
            tiny.rlim_cur = 1;
            setrlimit(RLIMIT_FSIZE, &tiny);
            store->setInt("Money", 250);
            store->setString("DateAndTime", "2026-12-23 12:00:00");
            const std::string error = store->flush();
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previousHandler);

            EXPECT_NE(error, "") << "a write that did not reach the disk was acknowledged";
            const auto failed = Log::since(cursor);
            EXPECT_TRUE(anyLineHas(failed, "could not save \"")) << testing::PrintToString(failed);
            EXPECT_EQ(store->getInt("Money"), 250);
            EXPECT_EQ(store->getString("DateAndTime"), "2026-12-23 12:00:00");

            store->setInt(later.key, later.value);
            EXPECT_EQ(store->flush(), "");
            EXPECT_TRUE(anyLineHas(Log::since(cursor), "works again"));
        }
        auto store = SqlitePrefStore::open(file);
        EXPECT_EQ(store->getInt("Money"), std::string(later.key) == "Money" ? later.value : 250);
        EXPECT_EQ(store->getString("DateAndTime"), "2026-12-23 12:00:00");
        if (std::string(later.key) != "Money") {
            EXPECT_EQ(store->getInt(later.key), later.value);
        }
    }
}

TEST(SqlitePrefStore, ValuesKeptAfterAFailureAreSavedAtExit) {
    for (const auto saving : kSavings) {
        SCOPED_TRACE(savingName(saving));
        test::ScratchDir dir;
        const fs::path file = dir.path() / "prefs.sqlite";
        {
            auto store = SqlitePrefStore::open(file, saving);
            LockHolder other(file, "BEGIN IMMEDIATE");
            ASSERT_TRUE(other.locked());
            store->setInt("Money", 40);
            EXPECT_NE(store->flush(), "");
            other.release();
        }
        EXPECT_EQ(SqlitePrefStore::open(file)->findInt("Money"), 40);
    }
}

TEST(SqlitePrefStore, SavingOnFlushWritesOnlyWhenAskedAndAtClose) {
    // The program without threads: a write stays in memory (and is read back) until flush()
    // commits it, so what flush() acknowledged is in the file when it returns.
    test::ScratchDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    {
        auto store = SqlitePrefStore::open(file, SqlitePrefStore::Saving::OnFlush);
        ASSERT_TRUE(store->persistent());
        store->setInt("Money", 5);
        store->setInt("Money", 6);
        store->setInt("PlayCounter", 1);
        EXPECT_EQ(store->getInt("Money"), 6);
        EXPECT_EQ(intInFile(file, "Money"), std::nullopt) << "written before flush()";
        EXPECT_EQ(store->flush(), "");
        EXPECT_EQ(intInFile(file, "Money"), 6);
        EXPECT_EQ(intInFile(file, "PlayCounter"), 1);
        EXPECT_EQ(store->flush(), "");  // nothing new: nothing to do
        store->setInt("Money", 7);
        EXPECT_EQ(intInFile(file, "Money"), 6);
    }
    EXPECT_EQ(intInFile(file, "Money"), 7) << "closing the store did not save its last write";
}

TEST(SqlitePrefStore, WritesWaitBehindAnotherProcesssWriteLockWithoutBeingAcknowledged) {
    test::ScratchDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    SqlitePrefStore::open(file)->setInt("Money", 1);
    LockHolder other(file, "BEGIN IMMEDIATE");
    ASSERT_TRUE(other.locked());
    auto store = SqlitePrefStore::open(file);
    EXPECT_EQ(store->getInt("Money"), 1);  // reading needs no write lock
    for (int i = 2; i <= 5; ++i) store->setInt("Money", i);
    EXPECT_EQ(store->getInt("Money"), 5);
    const std::string error = store->flush();
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    other.release();
    EXPECT_EQ(store->flush(), "");
    store.reset();
    EXPECT_EQ(SqlitePrefStore::open(file)->getInt("Money"), 5);
}

TEST(SqlitePrefStore, ExclusiveLockAtStartReadsTheValuesAndOpensForWritingOnceItGoes) {
    test::ScratchDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    {
        auto store = SqlitePrefStore::open(file);
        store->setInt("Money", 5400);
        store->setString("generiraniKey", "K1");
    }
    LockHolder other(file, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE");
    ASSERT_TRUE(other.locked());
    std::size_t cursor = 0;
    Log::since(cursor);
    auto store = SqlitePrefStore::open(file);
    EXPECT_FALSE(store->persistent());
    EXPECT_EQ(store->findInt("Money"), 5400) << "a readable file's progress shown as empty";
    EXPECT_EQ(store->getString("generiraniKey"), "K1");
    EXPECT_TRUE(anyLineHas(Log::since(cursor), "its values are read"));
    store->setInt("Money", 5500);
    EXPECT_NE(store->flush(), "");
    other.release();
    EXPECT_EQ(store->flush(), "");
    EXPECT_TRUE(store->persistent());
    store.reset();
    auto again = SqlitePrefStore::open(file);
    EXPECT_EQ(again->getInt("Money"), 5500);
    EXPECT_EQ(again->getString("generiraniKey"), "K1");
}

TEST(SqlitePrefStore, TwoStoresOnOneFileNeverSkipAWriteTheOtherOverwrote) {
    test::ScratchDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    auto a = SqlitePrefStore::open(file);
    auto b = SqlitePrefStore::open(file);
    a->setInt("Money", 5);
    ASSERT_EQ(a->flush(), "");
    b->setInt("Money", 10);
    ASSERT_EQ(b->flush(), "");
    a->setInt("Money", 5);
    ASSERT_EQ(a->flush(), "");
    a.reset();
    b.reset();
    EXPECT_EQ(SqlitePrefStore::open(file)->getInt("Money"), 5);
}

// A flush() commits on its caller's thread when no commit is on its way, else waits for the
// one running: every acknowledgement, from any thread, races the writer thread and still
// means the value is in the file.
TEST(SqlitePrefStore, FlushesFromSeveralThreadsAcknowledgeOnlyWhatIsInTheFile) {
    test::ScratchDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    auto store = SqlitePrefStore::open(file);
    constexpr int kThreads = 4, kWrites = 15;
    std::vector<std::string> mismatches(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const std::string key = "Egg" + std::to_string(t);
            for (int i = 1; i <= kWrites; ++i) {
                store->setInt(key, i);
                store->setInt("Money", t * 100 + i);  // a key every thread writes, queued behind
                if (const std::string error = store->flush(); !error.empty()) mismatches[t] += " flush: " + error;
                if (intInFile(file, key) != i) mismatches[t] += " " + key + "=" + std::to_string(i) + " not in the file";
            }
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], "") << "thread " << t;
    store.reset();
    auto again = SqlitePrefStore::open(file);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(again->getInt("Egg" + std::to_string(t)), kWrites);
}

TEST(SqlitePrefStore, OutOfRangeIntegersInTheFileReadClamped) {
    test::ScratchDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    SqlitePrefStore::open(file)->setInt("Money", 1);
    runSql(file, "INSERT OR REPLACE INTO int_prefs(key, value) VALUES('Money', 1099511627776), ('Debt', -1099511627776),"
                 "('Max', 2147483647), ('Min', -2147483648);");
    const struct {
        const char* key;
        int expected;
    } rows[] = {{"Money", INT_MAX}, {"Debt", INT_MIN}, {"Max", INT_MAX}, {"Min", INT_MIN}};
    auto store = SqlitePrefStore::open(file);
    for (const auto& row : rows) EXPECT_EQ(store->getInt(row.key), row.expected) << row.key;
}

TEST(SqlitePrefStore, DamagedWriteAheadLogIsKeptAndLogged) {
    test::ScratchDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    const fs::path wal = fs::path(file.string() + "-wal");
    {
        // A log with several commits in it, as a kill leaves it.
        auto store = SqlitePrefStore::open(file);
        for (int i = 0; i < 6; ++i) {
            store->setInt("Key" + std::to_string(i), i);
            ASSERT_EQ(store->flush(), "");
        }
        fs::copy_file(file, dir.path() / "saved", fs::copy_options::overwrite_existing);
        fs::copy_file(wal, dir.path() / "saved-wal", fs::copy_options::overwrite_existing);
    }
    fs::copy_file(dir.path() / "saved", file, fs::copy_options::overwrite_existing);
    std::string log = readFile(dir.path() / "saved-wal");
    ASSERT_GT(log.size(), 32u + 3 * (24 + 4096));
    std::mt19937 rng(3);
    // Random bytes inside the second frame's page: every commit after it would silently go.
    for (std::size_t i = 32 + (24 + 4096) + 24 + 100; i < 32 + (24 + 4096) + 24 + 400; ++i) log[i] = static_cast<char>(rng());
    writeFile(wal, log);
    std::size_t cursor = 0;
    Log::since(cursor);
    auto store = SqlitePrefStore::open(file);
    const auto lines = Log::since(cursor);
    EXPECT_TRUE(anyLineHas(lines, "write-ahead log of \"" + file.string() + "\" is damaged")) << testing::PrintToString(lines);
    const auto kept = movedAside(dir.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readFile(kept[0].string() + "-wal"), log);
    EXPECT_TRUE(store->persistent());
}

TEST(SqlitePrefStore, RoomMadeInTheLogIsNeitherDamageNorValuesAfterAKill) {
    test::ScratchDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    const fs::path wal = fs::path(file.string() + "-wal");
    const fs::path copy = dir.path() / "copy.sqlite";
    {
        auto store = SqlitePrefStore::open(file);
        for (int i = 0; i < 3; ++i) {
            store->setInt("Key" + std::to_string(i), i + 1);
            ASSERT_EQ(store->flush(), "");
        }
        // Commits land inside the file's written bytes from the second on: the log has room for
        // the frames it holds before it starts again.
        EXPECT_GE(fs::file_size(wal), 32u + 256u * (24 + 4096));
        // The files as a kill -9 leaves them: frames, then zeros.
        fs::copy_file(file, copy);
        fs::copy_file(wal, fs::path(copy.string() + "-wal"));
    }
    std::size_t cursor = 0;
    Log::since(cursor);
    {
        auto store = SqlitePrefStore::open(copy);
        const auto lines = Log::since(cursor);
        EXPECT_FALSE(anyLineHas(lines, "damaged")) << testing::PrintToString(lines);
        EXPECT_TRUE(movedAside(dir.path()).empty());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(store->findInt("Key" + std::to_string(i)), i + 1);
        store->setInt("Key0", 10);
        ASSERT_EQ(store->flush(), "");
    }
    auto again = SqlitePrefStore::open(copy);
    EXPECT_EQ(again->findInt("Key0"), 10);
    EXPECT_EQ(again->findInt("Key2"), 3);
}

TEST(SqlitePrefStore, EmptyStoreFileIsLoggedAndStartsFresh) {
    test::ScratchDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    writeFile(file, "");
    std::size_t cursor = 0;
    Log::since(cursor);
    auto store = SqlitePrefStore::open(file);
    EXPECT_TRUE(anyLineHas(Log::since(cursor), "is empty (0 bytes"));
    EXPECT_TRUE(store->persistent());
    store->setInt("Money", 2);
    EXPECT_EQ(store->flush(), "");
}

TEST(SqlitePrefStore, ReadOnlyFileGivesItsValuesAndKeepsWritesForTheRun) {
    test::ScratchDir scratch;
    const fs::path dir = scratch.path() / "data";
    const fs::path file = dir / "prefs.sqlite";
    SqlitePrefStore::open(file)->setInt("Money", 5);
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    auto check = [&] {
        std::size_t cursor = 0;
        Log::since(cursor);
        auto store = SqlitePrefStore::open(file);
        bool ok = !store->persistent() && store->getInt("Money") == 5;
        store->setInt("Money", 6);
        ok = ok && !store->flush().empty();
        ok = ok && store->getInt("Money") == 6 && anyLineHas(Log::since(cursor), "could not save \"Money\"");
        return ok;
    };
    if (geteuid() == 0) {
        // Permissions do not bind root: check as an unprivileged user in a child process.
        EXPECT_EXIT(
            {
                if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
                _exit(check() ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    } else {
        EXPECT_TRUE(check());
    }
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(SqlitePrefStore::open(file)->getInt("Money"), 5);
}

TEST(SqlitePrefStore, UnusableFolderKeepsValuesInMemoryForTheRun) {
    test::ScratchDir dir;
    writeFile(dir.path() / "blocker", "a file where a folder should be");
    std::size_t cursor = 0;
    Log::since(cursor);
    auto store = SqlitePrefStore::open(dir.path() / "blocker" / "prefs.sqlite");
    EXPECT_FALSE(store->persistent());
    EXPECT_TRUE(anyLineHas(Log::since(cursor), "kept in memory until it can be written"));
    store->setInt("Money", 3);
    store->setString("generiraniKey", "K1");
    EXPECT_EQ(store->getInt("Money"), 3);
    EXPECT_EQ(store->getString("generiraniKey"), "K1");
    EXPECT_NE(store->flush(), "");
}

} // namespace
} // namespace rv
