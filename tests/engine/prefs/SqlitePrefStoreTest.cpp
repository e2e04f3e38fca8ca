// The file side of the SQLite store: persistence, damaged files, failing disks.
#include "ScratchDir.h"
#include "engine/core/Log.h"
#include "engine/prefs/SqlitePrefStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <thread>

namespace rv {
namespace {

namespace fs = std::filesystem;

// Returns the file's raw bytes, so two results can be compared byte for byte. A file that cannot
// be opened gives an empty string, because the iterator of a failed stream equals the end iterator
// at once.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole content. The stream is closed when the function returns, so the next open of
// the path sees all the bytes. The parent folder must exist already.
void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs one or more statements, separated by semicolons, on a connection of its own. ASSERT_EQ
// returns from this helper alone, so after a failed open the calling test goes on with the failure
// recorded.
void runSql(const fs::path& p, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // The message stays null when the statements succeed, and sqlite3_free takes null. SQLite
    // allocated it, so SQLite has to free it.
    sqlite3_free(error);
    sqlite3_close(db);
}

/// The int stored under key as another connection reads the file now (none: no row).
std::optional<long long> intInFile(const fs::path& p, const std::string& key) {
    sqlite3* db = nullptr;
    std::optional<long long> value;
    sqlite3_stmt* stmt = nullptr;
    // The steps are chained so that the first failure skips the rest and leaves value empty. An
    // absent row, an absent table and a file that cannot be read therefore all look the same to
    // the caller. The key is bound by length, so a zero byte inside it would not cut it short.
    if (sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT value FROM int_prefs WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    // The statement goes before the connection, because sqlite3_close refuses to close while a
    // statement is still open. Both calls accept the null pointers that a failed open or prepare
    // leaves.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

// The failure tests loop over both modes, since a failed write has to be kept and saved later with
// and without the writer thread.
const SqlitePrefStore::Saving kSavings[] = {SqlitePrefStore::Saving::Background, SqlitePrefStore::Saving::OnFlush};

const char* savingName(SqlitePrefStore::Saving saving) {
    return saving == SqlitePrefStore::Saving::Background ? "saving in the background" : "saving on flush";
}

// The length test must come first: with a tail longer than s the subtraction would wrap round to a
// huge position and compare would throw.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

/// Moved-aside store files (their journal side files not counted).
std::vector<fs::path> movedAside(const fs::path& dir) {
    // A store moved aside with its log counts as one entry: a name such as prefs.sqlite.damaged-1
    // is listed, prefs.sqlite.damaged-1-wal is not. Directory order is unspecified, so callers
    // assert that there is exactly one entry before they use the first.
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("prefs.sqlite.damaged-", 0) == 0 && !endsWith(name, "-wal") && !endsWith(name, "-shm") &&
            !endsWith(name, "-journal"))
            found.push_back(entry.path());
    }
    return found;
}

// Looks for a plain substring in each line; an empty list gives false.
bool anyLineHas(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& line : lines)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

/// A second process holding a lock on a store file (taken by `sql`) until release().
class LockHolder {
public:
    // Two pipes order the two processes. The child opens the file, runs sql and sends 'y' or 'n'
    // on ready, then blocks on go with its transaction open. The parent blocks on ready, so when
    // the constructor returns the lock is either held or locked() is false. The connection is
    // opened after the fork because SQLite connections must not be carried across one.
    LockHolder(const fs::path& file, const char* sql) {
        int ready[2], go[2];
        // On this early return pid_ is still -1 and locked_ still false, so the test's check of
        // locked() fails and release() has nothing to do.
        if (pipe(ready) != 0 || pipe(go) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            alarm(30);  // never outlive a test that failed
            sqlite3* db = nullptr;
            char byte = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
                                sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK
                            ? 'y'
                            : 'n';
            // The child has its own copy of the writing end of go, so a parent that dies gives no
            // end of file here. In that case the alarm set above ends the wait, and the exit drops
            // the lock.
            if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(2);
            // Ends the transaction that sql began; the statements passed in this file change no
            // rows, so nothing is added to the store.
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            _exit(0);
        }
        // The parent must give up its writing end of ready: if the child dies before it reports,
        // the read below then returns 0 instead of blocking for good, and locked_ becomes false.
        close(ready[1]);
        close(go[0]);
        goFd_ = go[1];
        char byte = 0;
        locked_ = read(ready[0], &byte, 1) == 1 && byte == 'y';
        close(ready[0]);
    }
    ~LockHolder() { release(); }
    bool locked() const { return locked_; }
    // Waits until the child has exited, so the lock is gone when this returns and the caller may
    // expect the next flush to succeed. Setting pid_ to -1 makes a second call do nothing, which
    // lets tests release early and still run the destructor.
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
    // Writing end of the go pipe, owned by the parent and closed in release().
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
    // Neither parent folder exists yet, so open() has to create both before it can make the file.
    const fs::path file = dir.path() / "nested" / "deeper" / "prefs.sqlite";
    {
        auto store = SqlitePrefStore::open(file);
        ASSERT_TRUE(store->persistent());
        // Numbering from 1 keeps 0 out of the expected values, so a lost row cannot pass for a
        // stored one. Every key gets an int and a string, which shows that the two kinds do not
        // overwrite each other.
        for (std::size_t i = 0; i < kOddKeys.size(); ++i) {
            store->setInt(kOddKeys[i], static_cast<int>(i) + 1);
            // The value repeats the key, so the key with a zero byte also tests a value with one:
            // text cut at the zero would come back as "vnul".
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
    // Two near misses of stored keys must have no row: FogOnOFF in lower case, and the part of the
    // "nul" key before its zero byte.
    EXPECT_FALSE(store->findInt("fogonoff").has_value());
    EXPECT_FALSE(store->findInt(std::string("nul")).has_value());
    EXPECT_EQ(store->getInt("Money"), 20);
    EXPECT_EQ(store->getString("DateAndTime"), "2026-12-23 12:34:56");
    // An orderly reopen must not be taken for damage.
    EXPECT_TRUE(movedAside(file.parent_path()).empty());
}

TEST(SqlitePrefStore, FileUsesWriteAheadLog) {
    test::ScratchDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    // The temporary store is destroyed at the end of this statement, which saves the value and
    // closes the file before the plain connection below opens it. Other tests here use the same
    // one-line form to prepare a file.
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
        // Builds the unwanted file at the given path. An ASSERT inside one of these lambdas leaves
        // that lambda alone, not the test.
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"garbage bytes",
         [](const fs::path& p) {
             // The fixed seed gives the same bytes on every run, so a failure can be repeated.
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
             // Starts from a real store, so that the version number is the one thing that differs
             // from a file open() would accept.
             SqlitePrefStore::open(p)->setInt("Money", 5);
             runSql(p, "PRAGMA user_version=2;");
         }},
        {"our header, tables missing",
         [](const fs::path& p) {
             // The header still marks the file as the store's own, so the missing table has to be
             // noticed by looking at the schema.
             SqlitePrefStore::open(p)->setInt("Money", 5);
             runSql(p, "DROP TABLE int_prefs;");
         }},
        {"damaged page",
         [](const fs::path& p) {
             {
                 // The inner scope closes the store before the file is read: until the close, the
                 // values may sit in the write-ahead log and the main file may be too short to
                 // damage.
                 auto store = SqlitePrefStore::open(p);
                 for (int i = 0; i < 200; ++i) store->setInt("Key" + std::to_string(i), i);
             }
             std::string bytes = readFile(p);
             ASSERT_GE(bytes.size(), 3 * 4096u);
             // Overwrites bytes 4104 to 8191, the second 4096-byte page except for its first eight
             // bytes. Page one, with the file header and the schema, stays intact, so the file
             // still looks like a store until that page is read.
             for (std::size_t i = 4096 + 8; i < 2 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
             writeFile(p, bytes);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        const fs::path file = dir.path() / "prefs.sqlite";
        c.make(file);
        // Read before open(), which moves the file away; compared with the moved copy further
        // down.
        const std::string original = readFile(file);
        std::size_t cursor = 0;
        // The returned lines are dropped on purpose: the call moves the cursor past what earlier
        // cases logged, so the next call gives just the lines of this one.
        Log::since(cursor);
        {
            auto store = SqlitePrefStore::open(file);
            ASSERT_TRUE(store->persistent());
            // Holds for all the cases: neither the 100 in the text file nor the 5 in the stores
            // that were altered afterwards may leak into the fresh store.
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
        // The value written after the move comes back, so the fresh file, not the one set aside,
        // is now in use. The count below would be 2 if this reopen had moved the file again.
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
        // The connection stays open, so the commit that creates the table is in the log and has
        // not been folded back into the database file.
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE scores(points INTEGER);", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Copied before the close, because closing the last connection checkpoints the log and
        // deletes it.
        fs::copy_file(wal, dir.path() / "saved-wal");
        sqlite3_close(db);
    }
    // Puts the log back beside the closed database, which open() then finds as a pair.
    fs::copy_file(dir.path() / "saved-wal", wal, fs::copy_options::overwrite_existing);
    {
        // Left behind, the log would be replayed into the fresh file and make it foreign again.
        auto store = SqlitePrefStore::open(file);
        ASSERT_TRUE(store->persistent());
        store->setInt("Money", 9);
    }
    const auto aside = movedAside(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    // The moved log must carry the moved file's name plus "-wal", as SQLite finds a log by the
    // name of its database.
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
    // Runs the three later writes in both saving modes, six runs in all, each with a folder and
    // file of its own.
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
            // Skips the lines of the successful start, so the checks below see just what the
            // failure logged.
            Log::since(cursor);

            // No file may grow: the same failure a full disk gives a writer.
            rlimit saved{};
            getrlimit(RLIMIT_FSIZE, &saved);
            // A write beyond RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With
            // the signal ignored the write call fails with an error instead, and that is what the
            // store has to handle.
            auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
            // Lowers the soft limit alone and keeps the hard one, so the process may raise it
            // again without extra rights.
            rlimit tiny = saved;
            tiny.rlim_cur = 1;
            setrlimit(RLIMIT_FSIZE, &tiny);
            store->setInt("Money", 250);
            store->setString("DateAndTime", "2026-12-23 12:00:00");
            const std::string error = store->flush();
            // The limit is lifted before the signal handler is put back; the other way round, a
            // late write by the store's thread could still end the test program. Both come before
            // the checks, whose own output might go to a file.
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previousHandler);

            EXPECT_NE(error, "") << "a write that did not reach the disk was acknowledged";
            const auto failed = Log::since(cursor);
            EXPECT_TRUE(anyLineHas(failed, "could not save \"")) << testing::PrintToString(failed);
            // Reads give the new values although the disk has the old ones: the failed writes are
            // kept in memory, not rolled back.
            EXPECT_EQ(store->getInt("Money"), 250);
            EXPECT_EQ(store->getString("DateAndTime"), "2026-12-23 12:00:00");

            // This write has to carry the kept ones with it. The row that sets Money to 250 again
            // is the delicate one: the value equals what memory holds, yet the file still has 100,
            // so it must not be skipped as unchanged.
            store->setInt(later.key, later.value);
            EXPECT_EQ(store->flush(), "");
            EXPECT_TRUE(anyLineHas(Log::since(cursor), "works again"));
        }
        auto store = SqlitePrefStore::open(file);
        // Money is expected as 250 after the write to PlayCounter, 250 after the same value again
        // and 300 after the newer one.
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
            // Taken after the store is open, so the write fails and not the opening. Being
            // declared after the store, the holder is destroyed first, so the lock is gone before
            // the store closes even if the assertion below ends the test.
            LockHolder other(file, "BEGIN IMMEDIATE");
            ASSERT_TRUE(other.locked());
            store->setInt("Money", 40);
            EXPECT_NE(store->flush(), "");
            other.release();
        }
        // No flush() follows the release, so the value depends on the store saving what it kept by
        // the time it is destroyed. findInt is used so that a lost row shows as none.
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
        // Two writes to one key before a flush: memory and, after the flush, the file must both
        // show 6.
        store->setInt("Money", 6);
        store->setInt("PlayCounter", 1);
        EXPECT_EQ(store->getInt("Money"), 6);
        EXPECT_EQ(intInFile(file, "Money"), std::nullopt) << "written before flush()";
        EXPECT_EQ(store->flush(), "");
        EXPECT_EQ(intInFile(file, "Money"), 6);
        EXPECT_EQ(intInFile(file, "PlayCounter"), 1);
        EXPECT_EQ(store->flush(), "");  // nothing new: nothing to do
        // Left unflushed, so the file keeps 6 until the closing brace destroys the store.
        store->setInt("Money", 7);
        EXPECT_EQ(intInFile(file, "Money"), 6);
    }
    EXPECT_EQ(intInFile(file, "Money"), 7) << "closing the store did not save its last write";
}

TEST(SqlitePrefStore, WritesWaitBehindAnotherProcesssWriteLockWithoutBeingAcknowledged) {
    test::ScratchDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    SqlitePrefStore::open(file)->setInt("Money", 1);
    // BEGIN IMMEDIATE takes the write lock and leaves readers alone, as a write-ahead log lets
    // them go on beside a writer. So the store opened below can read, but cannot commit.
    LockHolder other(file, "BEGIN IMMEDIATE");
    ASSERT_TRUE(other.locked());
    auto store = SqlitePrefStore::open(file);
    EXPECT_EQ(store->getInt("Money"), 1);  // reading needs no write lock
    // Four writes pile up behind the lock; the last one, 5, has to be both what is read back and
    // what finally lands.
    for (int i = 2; i <= 5; ++i) store->setInt("Money", i);
    EXPECT_EQ(store->getInt("Money"), 5);
    const std::string error = store->flush();
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    other.release();
    // Nothing was written since the failed flush, so this one has to commit the values kept from
    // before.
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
    // Unlike the plain write lock of the test above, exclusive locking mode shuts out readers of a
    // write-ahead log database as well, so the ordinary way of opening the file fails.
    LockHolder other(file, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE");
    ASSERT_TRUE(other.locked());
    std::size_t cursor = 0;
    Log::since(cursor);
    auto store = SqlitePrefStore::open(file);
    // Not persistent means that writes cannot reach the file yet; it does not mean the store is
    // empty, as the next checks show.
    EXPECT_FALSE(store->persistent());
    EXPECT_EQ(store->findInt("Money"), 5400) << "a readable file's progress shown as empty";
    EXPECT_EQ(store->getString("generiraniKey"), "K1");
    EXPECT_TRUE(anyLineHas(Log::since(cursor), "its values are read"));
    store->setInt("Money", 5500);
    EXPECT_NE(store->flush(), "");
    other.release();
    EXPECT_EQ(store->flush(), "");
    // The state can change during a run: the flush that succeeded after the release also turned
    // the store into a persistent one.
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
    // From a's point of view Money is 5 already, but b has put 10 in the file since. A store that
    // skipped writes equal to its own last value would leave 10 there.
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
    // One string per thread, so the threads need no lock to report. The main thread checks them
    // after the joins, when no one writes them any more.
    std::vector<std::string> mismatches(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const std::string key = "Egg" + std::to_string(t);
            for (int i = 1; i <= kWrites; ++i) {
                store->setInt(key, i);
                // The values differ by thread, 1 to 15 for the first and 301 to 315 for the last.
                // Which one ends up in the file depends on timing, so Money is not checked.
                store->setInt("Money", t * 100 + i);  // a key every thread writes, queued behind
                if (const std::string error = store->flush(); !error.empty()) mismatches[t] += " flush: " + error;
                // Reads through a separate connection, which sees committed data alone. No other
                // thread writes this key, so the file must hold exactly i as soon as flush() has
                // returned.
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
    // The first two values are 2^40 and its negative, which fit SQLite's 64-bit integers but not
    // an int. Cutting them to 32 bits would give 0; the reader must give the nearest int instead.
    // The last two sit exactly on the limits and must come through unchanged.
    runSql(file,
           "INSERT OR REPLACE INTO int_prefs(key, value) VALUES('Money', 1099511627776), ('Debt', -1099511627776),"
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
        // A flush after each write makes six separate commits, so there are good ones both before
        // and after the damaged spot.
        for (int i = 0; i < 6; ++i) {
            store->setInt("Key" + std::to_string(i), i);
            ASSERT_EQ(store->flush(), "");
        }
        // Both files are copied while the store is open, since the close at the end of this scope
        // folds the log into the file and removes it.
        fs::copy_file(file, dir.path() / "saved", fs::copy_options::overwrite_existing);
        fs::copy_file(wal, dir.path() / "saved-wal", fs::copy_options::overwrite_existing);
    }
    // The database file goes back to its earlier state too; after the close it holds all six
    // values itself, and the damage to the log would cost nothing.
    fs::copy_file(dir.path() / "saved", file, fs::copy_options::overwrite_existing);
    std::string log = readFile(dir.path() / "saved-wal");
    // A log is a 32-byte header followed by frames of 24 header bytes and one 4096-byte page. The
    // log must be longer than 32 + 3 * 4120 = 12392 bytes, so that at least part of a fourth frame
    // follows the damage.
    ASSERT_GT(log.size(), 32u + 3 * (24 + 4096));
    // Fixed seed, so the damage is the same on each run. The second frame starts at byte 4152 and
    // its page at 4176; the loop below overwrites bytes 4276 to 4575.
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
    // The kept log must be the damaged one byte for byte, taken before SQLite's recovery could cut
    // or reuse it.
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
        // SQLite looks for a log under the database's own name plus "-wal", so the copied log has
        // to be named after the copied file to be read with it.
        fs::copy_file(wal, fs::path(copy.string() + "-wal"));
    }
    std::size_t cursor = 0;
    Log::since(cursor);
    {
        auto store = SqlitePrefStore::open(copy);
        const auto lines = Log::since(cursor);
        // The zeros behind the last frame are unused room. A check that took them for broken
        // frames would report damage after every kill.
        EXPECT_FALSE(anyLineHas(lines, "damaged")) << testing::PrintToString(lines);
        EXPECT_TRUE(movedAside(dir.path()).empty());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(store->findInt("Key" + std::to_string(i)), i + 1);
        // Writes to the recovered copy as well, to show that its log can still be continued; the
        // reopen below must then find the new Key0 beside the untouched Key2.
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
    // SQLite itself accepts a file of zero bytes as a new, empty database, so without the store's
    // log line nothing would tell that the content had gone.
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
    // Others get the right to pass through the scratch folder, which the unprivileged child below
    // needs to reach the file inside it.
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The folder loses its write permission too, so no journal, log or moved copy can be created
    // beside the file.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    // Gives a bool instead of using EXPECT, because it may run in a child process, where a
    // recorded failure would be lost and the exit code is all that comes back.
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
    // The child gives up its group before its user: once it is no longer root it would not be
    // allowed to change the group.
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
    // Entries can be removed from the folder again only when it is writable. The last check
    // expects 5, since the 6 was held in memory by a store that is gone.
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(SqlitePrefStore::open(file)->getInt("Money"), 5);
}

TEST(SqlitePrefStore, UnusableFolderKeepsValuesInMemoryForTheRun) {
    test::ScratchDir dir;
    // A regular file where a folder is needed makes creating the path fail for root too, which
    // permissions alone would not do.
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

namespace rv {
namespace {

/// Writes the values (each one acknowledged) in a child process that is then killed, so the
/// files are left as a kill -9 leaves them: the values in the log, its index beside it.
void writeThenKill(const fs::path& file, const std::vector<std::pair<std::string, int>>& values) {
    // The store is opened after the fork, inside the child, so the killed process owns the
    // connection and any thread the store starts.
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(30);
        auto store = SqlitePrefStore::open(file);
        for (const auto& [key, value] : values) {
            store->setInt(key, value);
            if (!store->flush().empty()) _exit(3);
        }
        // SIGKILL runs no destructors, so the store gets no chance to fold its log into the file.
        // The exit code after it would show up in the parent as a normal end and fail the check
        // there.
        kill(getpid(), SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer failed: " << status;
    // The tests that call this depend on the values still being in the log, so a missing log is
    // reported here and not later as a puzzling result.
    ASSERT_TRUE(fs::exists(file.string() + "-wal"));
}

// Points TMPDIR elsewhere for the life of the object, then restores it. It changes the environment
// of the whole process, so the scope is best kept as short as the one call it is meant to affect.
class TempDirGuard {
public:
    explicit TempDirGuard(const char* value) {
        // The text is copied, because setenv may invalidate the pointer that getenv returned.
        if (const char* v = std::getenv("TMPDIR")) saved_ = v;
        setenv("TMPDIR", value, 1);
    }
    ~TempDirGuard() {
        if (saved_) setenv("TMPDIR", saved_->c_str(), 1);
        else unsetenv("TMPDIR");
    }

private:
    // Empty means the variable was not set at all; that is kept apart from a set but empty value,
    // so the destructor knows whether to unset it.
    std::optional<std::string> saved_;
};

TEST(SqlitePrefStore, ALockAtStartAfterAKillNeverCostsTheProgress) {
    // Another program holds the file exclusively while the game starts and plays a level; the
    // values of the killed run are still in the log.
    for (const bool copyPossible : {true, false}) {
        SCOPED_TRACE(copyPossible ? "the log read through a private copy" : "no copy possible: read without the log");
        test::ScratchDir dir;
        const fs::path file = dir.path() / "prefs.sqlite";
        writeThenKill(file, {{"Money", 5000}, {"PlayCounter", 7}});
        LockHolder other(file, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE");
        ASSERT_TRUE(other.locked());
        std::unique_ptr<SqlitePrefStore> store;
        {
            std::optional<TempDirGuard> noTemp;
            // With TMPDIR naming a folder that does not exist, the private copy of the log cannot
            // be made. The guard ends with this block, so just the opening is affected.
            if (!copyPossible) noTemp.emplace((dir.path() / "no-such-folder").c_str());
            store = SqlitePrefStore::open(file);
        }
        EXPECT_FALSE(store->persistent());
        EXPECT_NE(store->notice().find("PROGRESS CANNOT BE SAVED NOW"), std::string::npos) << store->notice();
        EXPECT_EQ(movedAside(dir.path()).size(), 1u) << "no copy kept of a file the game could not open";
        // Without the copy the log's values are unknown to the store while the lock lasts, so
        // nothing is claimed about what it reads then.
        if (copyPossible) {
            EXPECT_EQ(store->getInt("Money"), 5000);
            EXPECT_EQ(store->getInt("PlayCounter"), 7);
        }
        // The level: the start counted, the money as the level read it written back.
        store->setInt("PlayCounter", store->getInt("PlayCounter") + 1);
        // With the copy this writes back the 5000 it read and counts PlayCounter from 7 to 8.
        // Without it both writes rest on reads that missed the log, and they must not replace the
        // real values once the lock goes: the file keeps 5000 and 7.
        store->setInt("Money", store->getInt("Money"));
        EXPECT_NE(store->flush(), "");
        other.release();
        EXPECT_EQ(store->flush(), "");
        // The open store itself must show the file's value after the release, not just a later
        // one.
        EXPECT_EQ(store->getInt("Money"), 5000);
        EXPECT_EQ(store->notice(), "");
        store.reset();
        auto again = SqlitePrefStore::open(file);
        EXPECT_EQ(again->getInt("Money"), 5000);
        EXPECT_EQ(again->getInt("PlayCounter"), copyPossible ? 8 : 7);
    }
}

TEST(SqlitePrefStore, AFailedWriteIsRetriedOnTheTimerWithoutALaterWrite) {
    test::ScratchDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    // Background is named outright because the test needs the store's own thread; the other mode
    // writes when flushed or closed.
    auto store = SqlitePrefStore::open(file, SqlitePrefStore::Saving::Background);
    LockHolder other(file, "BEGIN IMMEDIATE");
    ASSERT_TRUE(other.locked());
    store->setInt("Money", 40);
    EXPECT_NE(store->flush(), "");
    other.release();
    std::optional<long long> saved;
    // Polls for up to ten seconds, 100 tries 100 ms apart, and stops at the first row found. No
    // store method is called meanwhile, so just the retry can have saved the value.
    for (int i = 0; i < 100 && !(saved = intInFile(file, "Money")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(saved, 40) << "the kept value was not saved on the retry timer";
}

/// The count of committed frames in the index a killed writer left.
std::uint32_t committedFrames(const fs::path& file) {
    // Bytes 16 to 19 of the -shm file hold the number of the last committed frame in the machine's
    // own byte order, so a plain memcpy reads it. A missing or short file gives 0, which the
    // caller's check on the count catches.
    const std::string shm = readFile(file.string() + "-shm");
    std::uint32_t frames = 0;
    if (shm.size() >= 20) std::memcpy(&frames, shm.data() + 16, 4);
    return frames;
}

TEST(SqlitePrefStore, DamageSqlitesOwnChecksPassIsKeptAndNoticed) {
    // 4120 bytes, one frame header and its page. The first row below cuts the log to 32 + 2 * 4120
    // + 1000 = 9272 bytes: two whole frames and a piece of the third.
    constexpr std::size_t kFrame = 24 + 4096;
    const struct {
        const char* name;
        std::function<void(const fs::path& file)> damage;  // on a store a killed writer left
    } rows[] = {
        {"log cut inside a frame",
         [](const fs::path& file) { fs::resize_file(file.string() + "-wal", 32 + 2 * kFrame + 1000); }},
        {"log cut to nothing", [](const fs::path& file) { fs::resize_file(file.string() + "-wal", 0); }},
        {"last committed frame flipped",
         [](const fs::path& file) {
             const std::uint32_t last = committedFrames(file);
             ASSERT_GT(last, 2u);
             std::string wal = readFile(file.string() + "-wal");
             // Frames count from 1, hence last - 1. With 40 frames the changed byte is 32 + 39 *
             // 4120 + 24 + 2000 = 162736, inside the last page. SQLite takes a frame with a wrong
             // checksum for the end of the log, so it would drop that commit without an error.
             wal[32 + (last - 1) * kFrame + 24 + 2000] ^= 0x55;
             writeFile(file.string() + "-wal", wal);
         }},
        {"bytes flipped inside values of a data page",
         [](const fs::path& file) {
             // Through a clean close first, so the values are in the file's own pages.
             SqlitePrefStore::open(file)->setString("Name", "progress-value-1");
             // A clean close removes the log. If one were left, the value might be found there and
             // not in the file changed below.
             ASSERT_FALSE(fs::exists(file.string() + "-wal"));
             std::string bytes = readFile(file);
             const auto at = bytes.find("progress-value-1");
             ASSERT_NE(at, std::string::npos);
             // Turns the 'g' of "progress" into 'G'. Length and page layout stay valid, so SQLite
             // reads the row without complaint; it takes a checksum over the row's content to
             // notice.
             bytes[at + 3] ^= 0x20;
             writeFile(file, bytes);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::ScratchDir dir;
        const fs::path file = dir.path() / "prefs.sqlite";
        std::vector<std::pair<std::string, int>> values;
        for (int i = 1; i <= 35; ++i) values.emplace_back("Key" + std::to_string(i), i);
        writeThenKill(file, values);
        row.damage(file);
        // A failed ASSERT inside damage() or writeThenKill() ends just that function, so the test
        // has to stop here itself before it checks a file that was not prepared.
        if (testing::Test::HasFatalFailure()) return;
        std::size_t cursor = 0;
        Log::since(cursor);
        auto store = SqlitePrefStore::open(file);
        EXPECT_NE(store->notice().find("SAVED PROGRESS WAS DAMAGED: A COPY IS KEPT AS prefs.sqlite.damaged-"),
                  std::string::npos)
            << store->notice() << "\n"
            << testing::PrintToString(Log::since(cursor));
        EXPECT_EQ(movedAside(dir.path()).size(), 1u);
        EXPECT_TRUE(store->persistent());
    }
}

}  // namespace
}  // namespace rv

namespace rv {
namespace {

/// A 16 MB ext4 file system on a loop device (small blocks: a mapped page the disk cannot back
/// is a SIGBUS there), mounted for the test and taken away after it.
class SmallDisk {
public:
    // Builds the image, formats it and mounts it in one shell command joined by &&, so a failed
    // step skips the rest and leaves mounted_ false.
    explicit SmallDisk(const fs::path& work) : image_(work / "disk.img"), mount_(work / "disk") {
        fs::create_directories(mount_);
        const std::string make = "truncate -s 16M '" + image_.string() + "' && mkfs.ext4 -q -F '" + image_.string() +
                                 "' >/dev/null 2>&1 && mount -o loop '" + image_.string() + "' '" + mount_.string() +
                                 "' 2>/dev/null";
        // The user is checked first, so without root no command is run at all and the test can
        // skip.
        mounted_ = geteuid() == 0 && std::system(make.c_str()) == 0;
    }
    ~SmallDisk() {
        // Falls back to a lazy unmount when the disk is still busy, so the mount does not outlive
        // the test and block removal of the folder around it.
        if (mounted_) {
            const std::string umount =
                "umount '" + mount_.string() + "' 2>/dev/null || umount -l '" + mount_.string() + "'";
            if (std::system(umount.c_str()) != 0) ADD_FAILURE() << "could not unmount " << mount_;
        }
    }
    bool mounted() const { return mounted_; }
    const fs::path& path() const { return mount_; }
    /// Writes zeros until the disk takes no more.
    void fill() const {
        // Flushes after every write, so a full disk stops the loop at once and does not hide in
        // the stream's buffer. Single bytes in a second file then use up what a 4096-byte block no
        // longer fits into.
        std::ofstream out(mount_ / "filler", std::ios::binary);
        const std::string block(4096, '\0');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {}
        std::ofstream small(mount_ / "filler-small", std::ios::binary);
        while (small.put('\0') && small.flush()) {}
    }
    void makeRoom() const {
        fs::remove(mount_ / "filler");
        fs::remove(mount_ / "filler-small");
    }

private:
    fs::path image_, mount_;
    bool mounted_ = false;
};

TEST(SqlitePrefStore, AFullDiskAtStartIsSurvivedToldAndSavedOnceThereIsRoom) {
    test::ScratchDir dir;
    // Declared after dir and so destroyed before it: the disk is unmounted before the folder that
    // holds its image goes.
    SmallDisk disk(dir.path());
    if (!disk.mounted()) GTEST_SKIP() << "no loop-mounted file system here (needs root, mkfs.ext4 and a loop device)";
    const fs::path file = disk.path() / "data" / "prefs.sqlite";
    std::vector<std::pair<std::string, int>> values;
    for (int i = 1; i <= 35; ++i) values.emplace_back("Key" + std::to_string(i), i);
    writeThenKill(file, values);
    disk.fill();
    // In a child: a crash of the store there is a failed test here, not a lost test program.
    const pid_t pid = fork();
    // The child reports through its exit code: 10 for a wrong value, 11 if no write ever failed,
    // 12 if the notice does not name the full disk, 13 if the kept values were not saved in time.
    if (pid == 0) {
        alarm(60);
        auto store = SqlitePrefStore::open(file);
        for (const auto& [key, value] : values)
            if (store->getInt(key) != value) _exit(10);
        // Writes land in room the log was given up front until new pages need a disk block.
        store->setInt("Money", 9);
        bool failed = !store->flush().empty();
        // Up to 2000 strings of 3000 bytes, each under a new key, so the store keeps needing new
        // pages. The loop ends at the first flush that fails.
        for (int i = 0; i < 2000 && !failed; ++i) {
            store->setString("Big" + std::to_string(i), std::string(3000, static_cast<char>('a' + i % 26)));
            failed = !store->flush().empty();
        }
        if (!failed) _exit(11);
        if (store->notice().find("THE DISK IS FULL") == std::string::npos) _exit(12);
        // Written while the disk is full and not flushed, so it lands through the retry or not at
        // all.
        store->setInt("Money", 10);
        disk.makeRoom();
        for (int i = 0; i < 100 && !store->notice().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!store->notice().empty()) _exit(13);  // saved on the retry timer once there was room
        // _exit skips the store's destructor, so closing cannot save anything late: the 10 the
        // parent looks for must be in the files already.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Tells a crash from a failed check: a process ended by a signal has no exit code, and its
    // signal number is printed instead.
    ASSERT_TRUE(WIFEXITED(status)) << "the store died opening on a full disk: signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The child may have stopped before it made room, and the parent's own open below needs some.
    disk.makeRoom();
    auto store = SqlitePrefStore::open(file);
    EXPECT_EQ(store->getInt("Money"), 10);
    EXPECT_EQ(store->getInt("Key35"), 35);
}

}  // namespace
}  // namespace rv

namespace rv {
namespace {

TEST(SqlitePrefStore, AStoreOfAnEarlierGameIsReadAndGetsItsChecksumsAndAnEarlierGameStillWritesIt) {
    test::ScratchDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    // The file as the game wrote it before rows carried checksums.
    runSql(file,
           "PRAGMA application_id=1381388358; PRAGMA user_version=1; PRAGMA journal_mode=WAL;"
           "CREATE TABLE int_prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
           "CREATE TABLE string_prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;"
           "INSERT INTO int_prefs VALUES('Money', 5000); INSERT INTO string_prefs VALUES('generiraniKey', 'K7');");
    {
        // The older layout has to be accepted in place: its values are read, no notice appears,
        // and the write below goes into the same file.
        auto store = SqlitePrefStore::open(file);
        EXPECT_EQ(store->getInt("Money"), 5000);
        EXPECT_EQ(store->getString("generiraniKey"), "K7");
        EXPECT_EQ(store->notice(), "");
        store->setInt("Money", 5100);
        ASSERT_EQ(store->flush(), "");
    }
    // An earlier game writes its way, naming its two columns.
    runSql(file, "INSERT OR REPLACE INTO int_prefs(key, value) VALUES('Money', 5200)");
    // REPLACE put in a new row that names key and value alone, so it brings no checksum for its
    // 5200. Such a row must be read as it stands and not be reported as damaged.
    auto store = SqlitePrefStore::open(file);
    EXPECT_EQ(store->getInt("Money"), 5200);
    EXPECT_EQ(store->notice(), "") << "an earlier game's write taken for damage";
    EXPECT_TRUE(movedAside(dir.path()).empty());
}

}  // namespace
}  // namespace rv
