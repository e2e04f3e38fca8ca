#include "engine/prefs/SqlitePrefStore.h"

#include "engine/base/Log.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rv {

namespace {

namespace fs = std::filesystem;

// Marks the file as ours in the SQLite header ("RVPF"), so a foreign database is never mistaken
// for a store that merely lost its tables.
constexpr int kApplicationId = 0x52565046;
constexpr int kSchemaVersion = 1;
// Another program may hold the write lock for a moment; the writer thread waits that long.
constexpr int kBusyTimeoutMs = 2000;
// Opening happens before the first frame: a lock there is waited out this long, then the
// values are read as the file and its log stand and the writer thread opens it for writing later.
constexpr int kOpenBusyTimeoutMs = 1000;
// Below this much free space the log's index is kept in memory (the file locked for the run):
// a shared index is a mapped file, and a mapping the disk cannot back ends the game (SIGBUS).
constexpr std::uint64_t kLowSpaceBytes = 8u << 20;
#ifdef __EMSCRIPTEN__
// The page copies every changed file of its folder whole into IndexedDB: a rollback journal
// leaves only the small store file changed, where a write-ahead log and its index (64 KB, the
// log up to 4 MB) would be copied again after every commit. Nothing else reads the file there.
constexpr const char* kJournalMode = "PRAGMA journal_mode=DELETE";
constexpr bool kRollbackJournal = true;
#else
constexpr const char* kJournalMode = "PRAGMA journal_mode=WAL";
constexpr bool kRollbackJournal = false;
#endif
// While saving fails, the writer tries again this often even when nothing new is written.
constexpr auto kRetryInterval = std::chrono::seconds(2);
// The write-ahead log starts again from its beginning once this many pages were checkpointed...
constexpr int kCheckpointPages = 256;
// ...and is given room for that many frames up front (zeros written once, on the writer thread).
// A commit that lands inside the file's written bytes only syncs its own data; one that makes
// the file longer also waits for the file system's journal (its size changed), which costs
// about twice as much on a quiet disk and much more while other programs write.
constexpr std::uint64_t kWalRoomFrames = kCheckpointPages + 64;
#ifdef __EMSCRIPTEN__
constexpr bool kInMemoryFiles = true;
#else
constexpr bool kInMemoryFiles = false;
#endif

// Each row carries a checksum of its key and value, written in the same statement: damage inside
// a page that SQLite's own checks pass (a flipped byte in a value) is caught when it is read.
// Rows written by a game from before the checksums have none and are taken as they are.
constexpr const char* kCreateTables = "CREATE TABLE IF NOT EXISTS int_prefs(key TEXT PRIMARY KEY NOT NULL, value "
                                      "INTEGER NOT NULL, sum INTEGER) WITHOUT ROWID;"
                                      "CREATE TABLE IF NOT EXISTS string_prefs(key TEXT PRIMARY KEY NOT NULL, value "
                                      "TEXT NOT NULL, sum INTEGER) WITHOUT ROWID;";
constexpr const char* kAddSums =
    "ALTER TABLE int_prefs ADD COLUMN sum INTEGER; ALTER TABLE string_prefs ADD COLUMN sum INTEGER;";

// What the player is told (the window's notice strip).
constexpr const char* kDiskFullNotice = "THE DISK IS FULL: PROGRESS CANNOT BE SAVED UNTIL THERE IS SPACE AGAIN";
constexpr const char* kCannotSaveNotice = "PROGRESS CANNOT BE SAVED NOW";
constexpr const char* kDamagedNotice = "SAVED PROGRESS WAS DAMAGED";

std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

/// FNV-1a over the row: its kind, key and value (so a value moved to another key fails too).
sqlite3_int64 rowSum(char kind, const std::string& key, const std::string& value) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto add = [&h](unsigned char c) { h = (h ^ c) * 0x100000001b3ull; };
    add(static_cast<unsigned char>(kind));
    for (unsigned char c : key) add(c);
    add(0xff);
    for (unsigned char c : value) add(c);
    return static_cast<sqlite3_int64>(h & 0x7fffffffffffffffull);
}
sqlite3_int64 rowSum(const std::string& key, sqlite3_int64 value) { return rowSum('i', key, std::to_string(value)); }
sqlite3_int64 rowSum(const std::string& key, const std::string& value) { return rowSum('s', key, value); }

bool isFull(int rc) { return (rc & 0xff) == SQLITE_FULL; }

/// Whether the disk of dir has so little room left that a shared log index could not be backed.
bool lowOnSpace(const fs::path& dir) {
    if (kInMemoryFiles) return false;  // the page's files live in memory: no mapping to fault
    struct statvfs st {};
    if (::statvfs(dir.empty() ? "." : dir.c_str(), &st) != 0) return false;
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize < kLowSpaceBytes;
}

bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

class Statement {
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}
    Statement& operator=(Statement&& other) noexcept {
        if (this != &other) {
            sqlite3_finalize(stmt_);
            stmt_ = std::exchange(other.stmt_, nullptr);
        }
        return *this;
    }
    int prepare(sqlite3* db, const char* sql) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

int bindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    // The caller steps and resets before the string can change, so no copy is needed.
    return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text == nullptr ? std::string() : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

/// The path as a file: URI path, every byte that could end or change it percent-encoded.
std::string uriPath(const fs::path& file) {
    const std::string raw = fs::absolute(file).string();
    std::string out;
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : raw) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

void syncDir(const fs::path& dir) {
    // A rename or a new file survives a power loss only once its folder is on disk too.
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool ensureParentDirs(const fs::path& file, std::string& error) {
    const fs::path parent = file.parent_path();
    if (parent.empty()) return true;
    std::error_code ec;
    std::vector<fs::path> missing;
    for (fs::path p = parent; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    fs::create_directories(parent, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    for (const fs::path& dir : missing) syncDir(dir.parent_path());
    return true;
}

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

/// Renames file (and its journal side files, which belong to it) out of the way; returns the
/// new name, or empty with error set.
fs::path moveAside(const fs::path& file, std::string& error) {
    const fs::path base = fs::path(file.string() + ".damaged-" + timestamp());
    fs::path target = base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) target = fs::path(base.string() + "-" + std::to_string(n));
    fs::rename(file, target, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    // A leftover write-ahead log would be replayed into the fresh file: it must go with the old one.
    for (const char* suffix : {"-wal", "-journal", "-shm"}) {
        const fs::path side = fs::path(file.string() + suffix);
        if (!fs::exists(fs::symlink_status(side, ec))) continue;
        fs::rename(side, fs::path(target.string() + suffix), ec);
        if (ec) fs::remove(side, ec);
    }
    syncDir(file.parent_path());
    return target;
}

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// Copies file and its write-ahead log beside it as found, for a person to look at; the copy's
/// name, or empty with error set.
fs::path keepCopy(const fs::path& file, std::string& error) {
    const fs::path base = fs::path(file.string() + ".damaged-" + timestamp());
    fs::path target = base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) target = fs::path(base.string() + "-" + std::to_string(n));
    for (const char* suffix : {"", "-wal"}) {
        const fs::path from = fs::path(file.string() + suffix);
        if (!fs::exists(from, ec)) continue;
        fs::copy_file(from, fs::path(target.string() + suffix), ec);
        if (ec) {
            error = ec.message();
            return {};
        }
    }
    syncDir(file.parent_path());
    return target;
}

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

/// The write-ahead log's running checksum over n bytes (n a multiple of 8).
void walChecksum(const unsigned char* p, std::size_t n, bool bigEndianWords, std::uint32_t& s0, std::uint32_t& s1) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
        const std::uint32_t x0 = bigEndianWords ? bigEndian32(p + i) : (std::uint32_t{p[i]} | std::uint32_t{p[i + 1]} << 8 | std::uint32_t{p[i + 2]} << 16 | std::uint32_t{p[i + 3]} << 24);
        const std::uint32_t x1 = bigEndianWords ? bigEndian32(p + i + 4) : (std::uint32_t{p[i + 4]} | std::uint32_t{p[i + 5]} << 8 | std::uint32_t{p[i + 6]} << 16 | std::uint32_t{p[i + 7]} << 24);
        s0 += x0 + s1;
        s1 += x1 + s0;
    }
}

/// What the shared index of a write-ahead log says, as a process that was killed left it: the
/// count of frames up to its last commit, and the log's salts it belongs to.
struct WalIndex {
    std::uint32_t lastFrame = 0;
    unsigned char salts[8] = {};
};

/// The index's header as SQLite writes it (two equal copies, in the machine's byte order), or
/// none when there is no index or it is not a settled one.
std::optional<WalIndex> readWalIndex(const fs::path& shm) {
    std::ifstream in(shm, std::ios::binary);
    unsigned char h[96];
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return std::nullopt;
    std::uint32_t version = 0;
    std::memcpy(&version, h, 4);
    if (version != 3007000 || h[12] != 1 || std::memcmp(h, h + 48, 48) != 0) return std::nullopt;
    WalIndex index;
    std::memcpy(&index.lastFrame, h + 16, 4);
    std::memcpy(index.salts, h + 32, 8);
    return index;
}

/// SQLite quietly drops a write-ahead log from its first bad frame on. A crash can only cut its
/// end, so committed frames of the same generation after a bad one (or a log whose header is
/// unreadable) mean damage: their writes are about to be lost. Returns what is wrong, or none.
std::optional<std::string> walDamage(const fs::path& wal) {
    std::error_code ec;
    // The index first: what it says was committed is then in the log when the log is read.
    const std::optional<WalIndex> shm =
        readWalIndex(fs::path(wal.string().substr(0, wal.string().size() - 4) + "-shm"));
    const bool haveLog = fs::is_regular_file(wal, ec);
    const std::string bytes = haveLog ? readBytes(wal) : std::string();
    constexpr std::size_t kHeader = 32, kFrameHeader = 24;
    // A log cut short (or emptied, or gone) loses no sign of itself but the index's count.
    if (shm && shm->lastFrame > 0 && bytes.size() < kHeader)
        return std::string(haveLog ? "it is cut to " + std::to_string(bytes.size()) + " bytes" : "it is gone") +
               ", though " + std::to_string(shm->lastFrame) + " frames were committed";
    if (bytes.size() < kHeader + kFrameHeader) return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::uint32_t magic = bigEndian32(p);
    if (magic != 0x377f0682 && magic != 0x377f0683) return "its header is unreadable";
    const bool bigEndianWords = (magic & 1) != 0;
    std::uint32_t s0 = 0, s1 = 0;
    walChecksum(p, 24, bigEndianWords, s0, s1);
    if (s0 != bigEndian32(p + 24) || s1 != bigEndian32(p + 28)) return "its header checksum is wrong";
    std::uint32_t pageSize = bigEndian32(p + 8);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return "its page size is impossible";
    const std::uint32_t salt1 = bigEndian32(p + 16), salt2 = bigEndian32(p + 20);
    const std::size_t frameSize = kFrameHeader + pageSize;
    const std::size_t frames = (bytes.size() - kHeader) / frameSize;
    std::size_t valid = 0;
    for (; valid < frames; ++valid) {
        const unsigned char* f = p + kHeader + valid * frameSize;
        if (bigEndian32(f + 8) != salt1 || bigEndian32(f + 12) != salt2) break;
        std::uint32_t c0 = s0, c1 = s1;
        walChecksum(f, 8, bigEndianWords, c0, c1);
        walChecksum(f + kFrameHeader, pageSize, bigEndianWords, c0, c1);
        if (c0 != bigEndian32(f + 16) || c1 != bigEndian32(f + 20)) break;
        s0 = c0;
        s1 = c1;
    }
    for (std::size_t i = valid + 1; i < frames; ++i) {
        const unsigned char* f = p + kHeader + i * frameSize;
        if (bigEndian32(f + 8) == salt1 && bigEndian32(f + 12) == salt2 && bigEndian32(f + 4) != 0)
            return "frame " + std::to_string(valid + 1) + " of " + std::to_string(frames) + " is damaged";
    }
    if (shm && std::memcmp(shm->salts, p + 16, 8) == 0 && valid < shm->lastFrame)
        return "it holds " + std::to_string(valid) + " good frames of the " + std::to_string(shm->lastFrame) +
               " committed";
    return std::nullopt;
}


/// Values written and not yet on disk, the latest per key.
struct Pending {
    std::unordered_map<std::string, int> ints;
    std::unordered_map<std::string, std::string> strings;
    bool empty() const { return ints.empty() && strings.empty(); }
    std::size_t size() const { return ints.size() + strings.size(); }
    bool has(const std::string& key, bool isInt) const { return isInt ? ints.count(key) != 0 : strings.count(key) != 0; }
    std::string someKey() const { return !ints.empty() ? ints.begin()->first : !strings.empty() ? strings.begin()->first : ""; }
};

struct Loaded {
    std::unordered_map<std::string, int> ints;
    std::unordered_map<std::string, std::string> strings;
    // Rows whose checksum does not match (their values above as read): damage, or a write by
    // another program that did not know of the checksums.
    std::vector<std::string> damagedInts, damagedStrings;
    bool damaged() const { return !damagedInts.empty() || !damagedStrings.empty(); }
};

} // namespace

struct SqlitePrefStore::Impl {
    enum class Verdict { Ok, Damaged, Unusable };
    struct Attempt {
        Verdict verdict;
        std::string reason;
        int rc = SQLITE_OK;
    };

    fs::path file;
    Saving saving = kDefaultSaving;
    // Used by one thread at a time: the opening one, then the one that saves (the writer or a
    // flush(), whichever set `committing`).
    sqlite3* db = nullptr;
    bool walRoomMade = false;  // the log of this connection has its room (or needs none)
    Statement upsertInt;
    Statement upsertString;

    std::mutex mutex;
    std::condition_variable wake;  // the writer: something to do
    std::condition_variable done;  // flush(): an attempt finished
    // What reads see: the file's values with every write of this run on top.
    std::unordered_map<std::string, int> ints;
    std::unordered_map<std::string, std::string> strings;
    Pending pending;
    std::uint64_t queuedSeq = 0;   // writes made so far
    std::uint64_t durableSeq = 0;  // every write up to this one is on disk
    std::uint64_t failedSeq = 0;   // the last failed attempt covered the writes up to this one
    std::uint64_t failures = 0;    // failed attempts so far
    std::string lastError;
    bool newWrites = false, retryWanted = false, stopping = false, failing = false;
    bool committing = false;  // a thread (the writer or a flush()) is saving: only it uses db
    bool failureLogged = false;  // a "could not save" line since the last success
    bool lastFull = false;       // the last failure was a full disk
    bool startUnwritable = false;  // the file could not be opened for writing at start
    // False while this run holds the file's values without its log (it could not read them
    // all): then no value of the file may be overwritten by one of this run.
    bool readComplete = true;
    int commitRc = SQLITE_OK;  // of the last save (written by the saving thread, read under mutex)
    std::string damageNotice;  // damage found at start, for the player
    std::atomic<bool> writable{false};
    std::thread writer;

    ~Impl() {
        if (saving == Saving::OnFlush) {
            std::unique_lock lock(mutex);
            if (!pending.empty()) saveBatch(lock, true);
        }
        if (writer.joinable()) {
            {
                std::lock_guard lock(mutex);
                stopping = true;
            }
            wake.notify_all();
            writer.join();
        }
        close();
    }

    void close() {
        upsertInt = Statement();
        upsertString = Statement();
        if (db != nullptr) sqlite3_close_v2(db);
        db = nullptr;
    }

    Attempt fail(int rc, const std::string& what) const {
        std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return {isDamage(rc) ? Verdict::Damaged : Verdict::Unusable, what + ": " + message, rc};
    }

    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    /// Runs a one-row query; rc is SQLITE_OK when a row came back.
    int queryRow(const char* sql, sqlite3_int64* number, std::string* text) {
        Statement stmt;
        int rc = stmt.prepare(db, sql);
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_step(stmt.get());
        if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
        if (number != nullptr) *number = sqlite3_column_int64(stmt.get(), 0);
        if (text != nullptr) *text = columnText(stmt.get(), 0);
        return SQLITE_OK;
    }

    /// Opens the file and reads its values into `loaded`. readOnly: reads the file as it stands
    /// (no locks, no side files) and closes it again; else it stays open for writing.
    /// source: another file to read (a private copy of this one), read-only; empty: this file.
    Attempt attach(Loaded& loaded, bool readOnly, int busyTimeoutMs, const fs::path& source = {}) {
        loaded = Loaded();
        // Read-only, SQLite cannot open a write-ahead-log file whose side files it may not
        // create, nor one another process holds exclusively; "immutable" reads it as it stands
        // (without its log). A private copy is opened as it is, so its log is read too.
        const bool copy = !source.empty();
        const std::string name = copy       ? source.string()
                                 : readOnly ? "file:" + uriPath(file) + "?immutable=1"
                                            : file.string();
        const int flags = copy       ? SQLITE_OPEN_READWRITE
                          : readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                                     : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "open");
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, busyTimeoutMs);
        // Until the file is known to be ours, closing must not write into it.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // Before the log is first touched: its index then lives in this process's memory, not in
        // a mapped file that a full disk cannot back. The file stays locked while it is open.
        if (copy || (!readOnly && lowOnSpace(file.parent_path()))) {
            if ((rc = exec("PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK) return fail(rc, "locking mode");
            if (!copy)
                log("prefs: little free space on the disk of " + quoted(file) + "; its log index is kept in memory");
        }

        sqlite3_int64 appId = 0, version = 0, objects = 0;
        if ((rc = queryRow("PRAGMA application_id", &appId, nullptr)) != SQLITE_OK) return fail(rc, "read header");
        if ((rc = queryRow("PRAGMA user_version", &version, nullptr)) != SQLITE_OK) return fail(rc, "read header");
        if ((rc = queryRow("SELECT count(*) FROM sqlite_master", &objects, nullptr)) != SQLITE_OK)
            return fail(rc, "read schema");
        // A crash while the file was being created leaves it empty: that is a fresh store, not damage.
        const bool fresh = appId == 0 && version == 0 && objects == 0;
        if (!fresh && (appId != kApplicationId || version != kSchemaVersion))
            return {Verdict::Damaged, "not a preferences store: application_id " + std::to_string(appId) +
                                          ", user_version " + std::to_string(version)};
        if (!fresh) {
            std::string verdict;
            if ((rc = queryRow("PRAGMA quick_check", nullptr, &verdict)) != SQLITE_OK) return fail(rc, "check");
            if (verdict != "ok") return {Verdict::Damaged, "integrity check: " + verdict};
        }
        if (fresh && readOnly) return {Verdict::Unusable, "read-only and empty", SQLITE_READONLY};

        if (!readOnly) {
            std::string mode;
            rc = queryRow(kJournalMode, nullptr, &mode);
            if (rc != SQLITE_OK) return fail(rc, "journal mode");
            if (mode != "wal" && !kRollbackJournal)
                log("prefs: write-ahead log not available for " + quoted(file) + " (journal mode " + mode +
                    "); writes stay durable but are slower");
            // FULL syncs the log on every commit: a write that was acknowledged survives a power loss too.
            if ((rc = exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc, "synchronous");
            const std::string checkpoint = "PRAGMA wal_autocheckpoint=" + std::to_string(kCheckpointPages);
            if ((rc = exec(checkpoint.c_str())) != SQLITE_OK) return fail(rc, "checkpoint size");
            // The page keeps its files in memory and copies the folder away: room would cost there.
            walRoomMade = mode != "wal" || kInMemoryFiles;
        }

        if (fresh) {
            const std::string header = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                                       "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";";
            rc = exec("BEGIN IMMEDIATE");
            if (rc == SQLITE_OK) rc = exec(kCreateTables);
            if (rc == SQLITE_OK) rc = exec(header.c_str());
            if (rc == SQLITE_OK) rc = exec("COMMIT");
            if (rc != SQLITE_OK) {
                Attempt attempt = fail(rc, "create");
                if (sqlite3_get_autocommit(db) == 0) exec("ROLLBACK");
                return attempt;
            }
        }

        // A file with our header but other tables fails here; that is a foreign file too.
        auto prepare = [&](Statement& stmt, const char* sql) {
            rc = stmt.prepare(db, sql);
            return rc == SQLITE_OK;
        };
        // A store from before the checksums gets their column (its rows keep none until rewritten).
        Statement probe;
        bool sums = probe.prepare(db, "SELECT int_prefs.sum, string_prefs.sum FROM int_prefs, string_prefs LIMIT 0") ==
                    SQLITE_OK;
        probe = Statement();
        if (!sums && !readOnly) {
            rc = exec("BEGIN IMMEDIATE");
            if (rc == SQLITE_OK) rc = exec(kAddSums);
            if (rc == SQLITE_OK) rc = exec("COMMIT");
            if (rc != SQLITE_OK) {
                Attempt attempt = fail(rc, "add checksums");
                if (sqlite3_get_autocommit(db) == 0) exec("ROLLBACK");
                if ((rc & 0xff) == SQLITE_ERROR) attempt.verdict = Verdict::Damaged;  // no such table: not our schema
                return attempt;
            }
            sums = true;
        }
        Statement selectInts, selectStrings;
        if ((!readOnly &&
             (!prepare(upsertInt, "INSERT OR REPLACE INTO int_prefs(key, value, sum) VALUES (?1, ?2, ?3)") ||
              !prepare(upsertString, "INSERT OR REPLACE INTO string_prefs(key, value, sum) VALUES (?1, ?2, ?3)"))) ||
            !prepare(selectInts,
                     sums ? "SELECT key, value, sum FROM int_prefs" : "SELECT key, value, NULL FROM int_prefs") ||
            !prepare(selectStrings,
                     sums ? "SELECT key, value, sum FROM string_prefs" : "SELECT key, value, NULL FROM string_prefs")) {
            Attempt attempt = fail(rc, "schema");
            if ((rc & 0xff) == SQLITE_ERROR) attempt.verdict = Verdict::Damaged;
            return attempt;
        }
        while ((rc = sqlite3_step(selectInts.get())) == SQLITE_ROW) {
            const sqlite3_int64 v = sqlite3_column_int64(selectInts.get(), 1);
            std::string key = columnText(selectInts.get(), 0);
            if (sqlite3_column_type(selectInts.get(), 2) != SQLITE_NULL &&
                sqlite3_column_int64(selectInts.get(), 2) != rowSum(key, v))
                loaded.damagedInts.push_back(key);
            const int value = v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v);
            loaded.ints[std::move(key)] = value;
        }
        if (rc != SQLITE_DONE) return fail(rc, "load");
        while ((rc = sqlite3_step(selectStrings.get())) == SQLITE_ROW) {
            std::string key = columnText(selectStrings.get(), 0), value = columnText(selectStrings.get(), 1);
            if (sqlite3_column_type(selectStrings.get(), 2) != SQLITE_NULL &&
                sqlite3_column_int64(selectStrings.get(), 2) != rowSum(key, value))
                loaded.damagedStrings.push_back(key);
            loaded.strings[std::move(key)] = std::move(value);
        }
        if (rc != SQLITE_DONE) return fail(rc, "load");

        if (readOnly) {
            selectInts = Statement();
            selectStrings = Statement();
            close();
        } else {
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        }
        return {Verdict::Ok, {}};
    }

    /// Opens the file for writing, moving a damaged one aside. `fresh` is set when the values
    /// of the file are gone (moved aside), so the caller writes back what it holds.
    Attempt openForWriting(Loaded& loaded, int busyTimeoutMs, bool& fresh) {
        fresh = false;
        std::string error;
        if (!ensureParentDirs(file, error)) return {Verdict::Unusable, "cannot create its folder: " + error};
        Attempt attempt = attach(loaded, false, busyTimeoutMs);
        if (attempt.verdict == Verdict::Damaged) {
            close();
            const fs::path aside = moveAside(file, error);
            if (aside.empty())
                return {Verdict::Unusable, "damaged (" + attempt.reason + ") and could not be moved aside (" + error + ")"};
            log("prefs: " + quoted(file) + " is damaged (" + attempt.reason + "); moved it aside to " + quoted(aside) +
                " and started a fresh store");
            fresh = true;
            attempt = attach(loaded, false, busyTimeoutMs);
        }
        if (attempt.verdict != Verdict::Ok) close();
        else sqlite3_busy_timeout(db, kBusyTimeoutMs);
        return attempt;
    }

    /// Reads the file and its log as they stand on disk through a private copy: another program
    /// may hold the file itself, and a log of a killed game still holds its last writes.
    bool readThroughCopy(Loaded& loaded) {
        std::error_code ec;
        std::string folder = (fs::temp_directory_path(ec) / "roadvane-prefs-XXXXXX").string();
        if (ec || mkdtemp(folder.data()) == nullptr) return false;
        const fs::path copy = fs::path(folder) / "prefs.sqlite";
        const fs::path wal = fs::path(file.string() + "-wal");
        bool ok = fs::copy_file(file, copy, ec) && !ec;
        if (ok && fs::exists(wal, ec)) ok = fs::copy_file(wal, fs::path(copy.string() + "-wal"), ec) && !ec;
        ok = ok && attach(loaded, true, 0, copy).verdict == Verdict::Ok;
        close();
        fs::remove_all(folder, ec);
        return ok;
    }

    /// Rows that failed their checksums: a copy kept and the player told. Their values stay as
    /// read (SQLite's own checks passed them; the copy holds the evidence), and get checksums
    /// again so the next start does not report them once more.
    void reportDamagedRows(const Loaded& loaded) {
        std::string error;
        const fs::path copy = keepCopy(file, error);
        std::string keys;
        for (const auto* list : {&loaded.damagedInts, &loaded.damagedStrings})
            for (const std::string& k : *list) keys += (keys.empty() ? "\"" : ", \"") + k + "\"";
        log("prefs: values of " + quoted(file) + " fail their checksums (" + keys +
            "): damaged, or changed by another program" +
            (copy.empty() ? "; no copy could be kept (" + error + ")" : "; kept a copy as " + quoted(copy)));
        damageNotice =
            std::string(kDamagedNotice) + (copy.empty() ? "" : ": A COPY IS KEPT AS " + copy.filename().string());
        if (db == nullptr || !upsertInt.get()) return;
        int rc = exec("BEGIN IMMEDIATE");
        for (const std::string& k : loaded.damagedInts)
            if (rc == SQLITE_OK) rc = writeRow(k, loaded.ints.at(k));
        for (const std::string& k : loaded.damagedStrings)
            if (rc == SQLITE_OK) rc = writeRow(k, loaded.strings.at(k));
        if (rc == SQLITE_OK) rc = exec("COMMIT");
        if (rc != SQLITE_OK && sqlite3_get_autocommit(db) == 0) exec("ROLLBACK");
    }

    /// The first open, before any frame: damage of the log is reported and kept, and a file
    /// that cannot be written now still gives its values, its log's included.
    void openAtStart() {
        std::error_code ec;
        const fs::path wal = fs::path(file.string() + "-wal");
        if (auto damage = walDamage(wal)) {
            std::string error;
            const fs::path copy = keepCopy(file, error);
            log("prefs: the write-ahead log of " + quoted(file) + " is damaged (" + *damage +
                "); the writes in it from there on are lost" +
                (copy.empty() ? "; no copy could be kept (" + error + ")" : "; kept a copy as " + quoted(copy)));
            damageNotice =
                std::string(kDamagedNotice) + (copy.empty() ? "" : ": A COPY IS KEPT AS " + copy.filename().string());
        } else if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0 && !ec &&
                   (!fs::exists(wal, ec) || fs::file_size(wal, ec) == 0)) {
            log("prefs: " + quoted(file) + " is empty (0 bytes, as a first start cut short leaves it); starting a fresh store");
        }
        Loaded loaded;
        bool fresh = false;
        const Attempt attempt = openForWriting(loaded, kOpenBusyTimeoutMs, fresh);
        if (attempt.verdict == Verdict::Ok) {
            writable = true;
            if (loaded.damaged()) reportDamagedRows(loaded);
        } else {
            failing = true;
            startUnwritable = true;
            lastError = attempt.reason;
            lastFull = isFull(attempt.rc);
            const bool exists = fs::exists(file, ec);
            const bool hasLog = fs::exists(wal, ec) && fs::file_size(wal, ec) > 0 && !ec;
            Loaded readable;
            bool read = false;
            if (exists && hasLog && readThroughCopy(readable)) {
                read = true;
            } else if (exists && attach(readable, true, 0).verdict == Verdict::Ok) {
                read = true;
                // Read without its log: what the log holds is not known, so none of it may be
                // overwritten by a value of this run.
                readComplete = !hasLog;
            } else {
                readComplete = !exists;
            }
            std::string copyNote;
            if (exists) {
                std::string error;
                const fs::path copy = keepCopy(file, error);
                copyNote =
                    copy.empty() ? "; no copy could be kept (" + error + ")" : "; kept a copy as " + quoted(copy);
            }
            if (read) {
                loaded = std::move(readable);
                if (loaded.damaged()) reportDamagedRows(loaded);
                log("prefs: cannot write to " + quoted(file) + " (" + attempt.reason + "); its values are read" +
                    (readComplete ? "" : " without its log, and none of them is overwritten") +
                    " and changes are kept until it can be written" + copyNote);
            } else {
                close();
                log("prefs: cannot use " + quoted(file) + " (" + attempt.reason +
                    "); values are kept in memory until it can be written" +
                    (exists ? ", and none of the file's is overwritten" : "") + copyNote);
            }
        }
        ints = std::move(loaded.ints);
        strings = std::move(loaded.strings);
        if (saving == Saving::Background) writer = std::thread([this] { writerLoop(); });
    }

    /// What the player should be told about saving now; empty when nothing.
    std::string notice() {
        std::lock_guard lock(mutex);
        if (failing && lastFull) return kDiskFullNotice;
        if (!writable && startUnwritable) {
            const bool locked =
                lastError.find("locked") != std::string::npos || lastError.find("busy") != std::string::npos;
            return std::string(kCannotSaveNotice) + (locked ? ": THE SAVED GAME IS IN USE BY ANOTHER PROGRAM" : "");
        }
        return damageNotice;
    }

    int writeRow(const std::string& key, int value) {
        int rc = bindText(upsertInt.get(), 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsertInt.get(), 2, value);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int64(upsertInt.get(), 3, rowSum(key, value));
        return step(upsertInt, rc);
    }

    int writeRow(const std::string& key, const std::string& value) {
        int rc = bindText(upsertString.get(), 1, key);
        if (rc == SQLITE_OK) rc = bindText(upsertString.get(), 2, value);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int64(upsertString.get(), 3, rowSum(key, value));
        return step(upsertString, rc);
    }

    static int step(Statement& stmt, int rc) {
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt.get());
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        sqlite3_reset(stmt.get());
        sqlite3_clear_bindings(stmt.get());
        return rc;
    }

    /// Saving: opens the file when it is not open yet; "" on success.
    std::string reopen(Pending& batch) {
        Loaded loaded;
        bool fresh = false;
        const Attempt attempt = openForWriting(loaded, kBusyTimeoutMs, fresh);
        commitRc = attempt.rc;
        if (attempt.verdict != Verdict::Ok) return attempt.reason;
        std::lock_guard lock(mutex);
        if (!readComplete && !fresh) {
            // This run started without all of the file's values: the file's win over whatever
            // it wrote meanwhile on what it thought was there.
            std::size_t kept = 0;
            for (auto& [k, v] : loaded.ints) {
                kept += batch.ints.erase(k) + pending.ints.erase(k);
                ints[k] = v;
            }
            for (auto& [k, v] : loaded.strings) {
                kept += batch.strings.erase(k) + pending.strings.erase(k);
                strings[k] = std::move(v);
            }
            readComplete = true;
            log("prefs: " + quoted(file) + " can be read whole again; its values are back" +
                (kept > 0 ? " (" + std::to_string(kept) + " written meanwhile gave way to them)" : ""));
            return "";
        }
        if (fresh) {
            // The old file went aside: what this run holds is the progress, so it is written again.
            for (const auto& [k, v] : ints) batch.ints.try_emplace(k, v);
            for (const auto& [k, v] : strings) batch.strings.try_emplace(k, v);
            return "";
        }
        // The file may have changed while it could not be opened: its values count, except
        // where this run wrote since.
        for (auto& [k, v] : loaded.ints)
            if (!batch.has(k, true) && !pending.has(k, true)) ints[k] = v;
        for (auto& [k, v] : loaded.strings)
            if (!batch.has(k, false) && !pending.has(k, false)) strings[k] = std::move(v);
        return "";
    }

    /// Saving, inside a write transaction (so no other program appends to the log
    /// meanwhile): makes the log file as long as the frames it will hold before it starts again,
    /// writing zeros past its end; the commit's own sync puts them on disk. SQLite reads a log
    /// only up to its first frame that does not check out, as it does past a crash's torn tail,
    /// so the zeros are never taken for frames. Waits for a log with its header: a log of zeros
    /// alone would look damaged. A failure here costs speed only.
    void makeWalRoom() {
        sqlite3_int64 pageSize = 0;
        if (queryRow("PRAGMA page_size", &pageSize, nullptr) != SQLITE_OK || pageSize <= 0) {
            walRoomMade = true;
            return;
        }
        const std::uint64_t wanted = 32 + kWalRoomFrames * (24 + static_cast<std::uint64_t>(pageSize));
        const fs::path wal = fs::path(file.string() + "-wal");
        const int fd = ::open(wal.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return;
        struct stat st {};
        const bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        const auto size = usable ? static_cast<std::uint64_t>(st.st_size) : 0;
        if (!usable || size >= wanted) {
            walRoomMade = true;
        } else if (size >= 32) {
            walRoomMade = true;
            // Written bytes, not a reserved range: a first write into reserved space changes
            // the file system's records as much as growing the file does.
            static const std::vector<char> zeros(64 * 1024, 0);
            for (std::uint64_t at = size; at < wanted;) {
                const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(zeros.size(), wanted - at));
                const ssize_t w = ::pwrite(fd, zeros.data(), n, static_cast<off_t>(at));
                if (w <= 0) break;
                at += static_cast<std::uint64_t>(w);
            }
        }
        ::close(fd);
    }

    /// Saving: one transaction holding the whole batch, synced before it returns.
    std::string commit(Pending& batch) {
        if (db == nullptr) {
            if (std::string error = reopen(batch); !error.empty()) return error;
            writable = true;
        }
        if (batch.empty()) {
            commitRc = SQLITE_OK;
            return "";
        }
        int rc = exec("BEGIN IMMEDIATE");
        if (rc == SQLITE_OK && !walRoomMade) makeWalRoom();
        for (auto it = batch.ints.begin(); rc == SQLITE_OK && it != batch.ints.end(); ++it) rc = writeRow(it->first, it->second);
        for (auto it = batch.strings.begin(); rc == SQLITE_OK && it != batch.strings.end(); ++it)
            rc = writeRow(it->first, it->second);
        if (rc == SQLITE_OK) rc = exec("COMMIT");
        commitRc = rc;
        if (rc == SQLITE_OK) return "";
        const std::string message = sqlite3_errmsg(db);
        if (sqlite3_get_autocommit(db) == 0) exec("ROLLBACK");
        return message.empty() ? sqlite3_errstr(rc) : message;
    }

    void writerLoop() {
        std::unique_lock lock(mutex);
        for (;;) {
            auto ready = [&] {
                return stopping || (!pending.empty() && (newWrites || retryWanted)) || (!writable && retryWanted);
            };
            if (failing) {
                // Saving failed: try again on the next write, on flush(), or after a while.
                if (!wake.wait_for(lock, kRetryInterval, ready) && pending.empty() && writable) continue;
            } else {
                wake.wait(lock, [&] { return ready() || failing; });
                // A flush() failed meanwhile: from now on this thread waits with the retry timer.
                if (!ready()) continue;
            }
            if (committing) {
                // A flush() is saving on its own thread; what it leaves is seen when it is done.
                done.wait(lock, [&] { return !committing; });
                continue;
            }
            const bool last = stopping;
            if (last && pending.empty()) break;
            committing = true;
            saveBatch(lock, last);
            committing = false;
            done.notify_all();
            if (last) break;
        }
    }

    /// One commit of everything pending (opening the file first when it is not open), with
    /// lock held on entry and on return. last: the store is closing, a failure loses the values.
    void saveBatch(std::unique_lock<std::mutex>& lock, bool last) {
        Pending batch;
        std::swap(batch, pending);
        const std::uint64_t batchSeq = queuedSeq;
        newWrites = retryWanted = false;
        lock.unlock();
        std::string error = commit(batch);
        lock.lock();
        if (error.empty()) {
            durableSeq = std::max(durableSeq, batchSeq);
            if (failing) log("prefs: saving to " + quoted(file) + " works again; the values kept since it failed are saved");
            failing = failureLogged = lastFull = false;
        } else {
            // Newer values written meanwhile win over the ones that failed.
            for (auto& [k, v] : batch.ints) pending.ints.try_emplace(k, v);
            for (auto& [k, v] : batch.strings) pending.strings.try_emplace(k, std::move(v));
            if (!pending.empty() && (!failureLogged || last)) {
                failureLogged = true;
                const std::string key = pending.someKey();
                const std::size_t more = pending.size() - 1;
                log("prefs: could not save \"" + key + "\"" + (more > 0 ? " and " + std::to_string(more) + " more" : "") +
                    " to " + quoted(file) + " (" + error + ")" +
                    (last ? "; these values are lost" : "; kept, and saved with a later write"));
            }
            failing = true;
            lastFull = isFull(commitRc);
            failedSeq = batchSeq;
            lastError = error;
            ++failures;
            wake.notify_all();  // the writer retries on its timer, written to again or not
        }
        done.notify_all();
    }

    void queued() {
        ++queuedSeq;
        newWrites = true;
    }

    std::string flush() {
        std::unique_lock lock(mutex);
        const std::uint64_t target = queuedSeq;
        if (durableSeq >= target && writable) return "";
        if (saving == Saving::OnFlush) {
            saveBatch(lock, false);
            return durableSeq >= target && writable ? "" : lastError;
        }
        // The caller commits itself when no other commit is on its way: an acknowledged write
        // then costs its own sync, without two hand-overs between threads (each a wake-up that
        // can wait for a core on a busy machine). A commit already running may hold the write
        // (then it is waited for) or not (then the next one is this caller's).
        const std::uint64_t failuresBefore = failures;
        for (;;) {
            if (durableSeq >= target && writable) return "";
            if (failures > failuresBefore && failedSeq >= target) return lastError;
            if (!committing) {
                committing = true;
                saveBatch(lock, false);
                committing = false;
                done.notify_all();
                if (!pending.empty()) wake.notify_one();  // written meanwhile: the writer's turn
                return durableSeq >= target && writable ? "" : lastError;
            }
            done.wait(lock);
        }
    }
};

SqlitePrefStore::SqlitePrefStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SqlitePrefStore::~SqlitePrefStore() = default;

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::open(const fs::path& file, Saving saving) {
    auto impl = std::make_unique<Impl>();
    impl->file = file;
    impl->saving = saving;
    impl->openAtStart();
    return std::unique_ptr<SqlitePrefStore>(new SqlitePrefStore(std::move(impl)));
}

int SqlitePrefStore::getInt(const std::string& key, int defaultValue) {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->ints.find(key);
    return it == impl_->ints.end() ? defaultValue : it->second;
}

void SqlitePrefStore::setInt(const std::string& key, int value) {
    {
        // Always written, even when equal to what this run read: another program may have
        // changed the file since.
        std::lock_guard lock(impl_->mutex);
        impl_->ints[key] = value;
        impl_->pending.ints[key] = value;
        impl_->queued();
    }
    impl_->wake.notify_one();
}

std::string SqlitePrefStore::getString(const std::string& key, const std::string& defaultValue) {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->strings.find(key);
    return it == impl_->strings.end() ? defaultValue : it->second;
}

void SqlitePrefStore::setString(const std::string& key, const std::string& value) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->strings[key] = value;
        impl_->pending.strings[key] = value;
        impl_->queued();
    }
    impl_->wake.notify_one();
}

std::optional<int> SqlitePrefStore::findInt(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->ints.find(key);
    if (it == impl_->ints.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> SqlitePrefStore::findString(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->strings.find(key);
    if (it == impl_->strings.end()) return std::nullopt;
    return it->second;
}

std::string SqlitePrefStore::flush() { return impl_->flush(); }

std::string SqlitePrefStore::notice() { return impl_->notice(); }

bool SqlitePrefStore::persistent() const { return impl_->writable; }

const fs::path& SqlitePrefStore::file() const { return impl_->file; }

} // namespace rv
