#include "engine/prefs/SqlitePrefStore.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace rv {

namespace {

namespace fs = std::filesystem;

// Marks the file as ours in the SQLite header ("RVPF"), so a foreign database is never mistaken
// for a store that merely lost its tables.
constexpr int kApplicationId = 0x52565046;
constexpr int kSchemaVersion = 1;
// Another running copy of the game may hold the write lock for a moment.
constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kCreateTables =
    "CREATE TABLE IF NOT EXISTS int_prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS string_prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;";

std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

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

template <class T>
struct Entry {
    T value;
    bool saved;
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
    sqlite3* db = nullptr;
    bool readOnly = false;
    Statement upsertInt;
    Statement upsertString;
    bool failing = false;
    std::mutex mutex;
    std::unordered_map<std::string, Entry<int>> ints;
    std::unordered_map<std::string, Entry<std::string>> strings;
    // Values that did not reach the file yet (a write failed); retried with the next write.
    std::unordered_set<std::string> unsavedInts;
    std::unordered_set<std::string> unsavedStrings;

    ~Impl() { close(); }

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

    /// readOnly: for a file we may read but not write; its values load, every write fails.
    Attempt attach(bool readOnly = false) {
        ints.clear();
        strings.clear();
        // Read-only, SQLite cannot open a write-ahead-log file whose side files it may not
        // create; "immutable" lets it read the file as it stands.
        const std::string name = readOnly ? "file:" + uriPath(file) + "?immutable=1" : file.string();
        const int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "open");
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // Until the file is known to be ours, closing must not write into it.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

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

        std::string mode;
        rc = readOnly ? SQLITE_READONLY : queryRow("PRAGMA journal_mode=WAL", nullptr, &mode);
        // A read-only file still gives its values; its writes fail and are logged one by one.
        if (rc != SQLITE_OK && (isDamage(rc) || fresh)) return fail(rc, "journal mode");
        if (rc != SQLITE_OK) mode = sqlite3_errmsg(db);
        if (mode != "wal" && !readOnly)
            log("prefs: write-ahead log not available for " + quoted(file) + " (journal mode " + mode +
                "); writes stay durable but are slower");
        // FULL syncs the log on every commit: a write that returned survives a power loss too.
        if ((rc = exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc, "synchronous");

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
        Statement selectInts, selectStrings;
        if (!prepare(upsertInt, "INSERT OR REPLACE INTO int_prefs(key, value) VALUES (?1, ?2)") ||
            !prepare(upsertString, "INSERT OR REPLACE INTO string_prefs(key, value) VALUES (?1, ?2)") ||
            !prepare(selectInts, "SELECT key, value FROM int_prefs") ||
            !prepare(selectStrings, "SELECT key, value FROM string_prefs")) {
            Attempt attempt = fail(rc, "schema");
            if ((rc & 0xff) == SQLITE_ERROR) attempt.verdict = Verdict::Damaged;
            return attempt;
        }
        while ((rc = sqlite3_step(selectInts.get())) == SQLITE_ROW) {
            const sqlite3_int64 v = sqlite3_column_int64(selectInts.get(), 1);
            const int value = v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v);
            ints[columnText(selectInts.get(), 0)] = {value, true};
        }
        if (rc != SQLITE_DONE) return fail(rc, "load");
        while ((rc = sqlite3_step(selectStrings.get())) == SQLITE_ROW)
            strings[columnText(selectStrings.get(), 0)] = {columnText(selectStrings.get(), 1), true};
        if (rc != SQLITE_DONE) return fail(rc, "load");

        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return {Verdict::Ok, {}};
    }

    int writeRow(Statement& stmt, const std::string& key, const Entry<int>& entry) {
        int rc = bindText(stmt.get(), 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt.get(), 2, entry.value);
        return step(stmt, rc);
    }

    int writeRow(Statement& stmt, const std::string& key, const Entry<std::string>& entry) {
        int rc = bindText(stmt.get(), 1, key);
        if (rc == SQLITE_OK) rc = bindText(stmt.get(), 2, entry.value);
        return step(stmt, rc);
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

    /// Writes every unsaved value in one transaction (usually just the one set a moment ago).
    void save(const std::string& key) {
        if (db == nullptr) return;
        const bool batch = unsavedInts.size() + unsavedStrings.size() > 1;
        int rc = batch ? exec("BEGIN IMMEDIATE") : SQLITE_OK;
        for (auto it = unsavedInts.begin(); rc == SQLITE_OK && it != unsavedInts.end(); ++it)
            rc = writeRow(upsertInt, *it, ints.at(*it));
        for (auto it = unsavedStrings.begin(); rc == SQLITE_OK && it != unsavedStrings.end(); ++it)
            rc = writeRow(upsertString, *it, strings.at(*it));
        if (batch && rc == SQLITE_OK) rc = exec("COMMIT");
        if (rc != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(db);
            if (sqlite3_get_autocommit(db) == 0) exec("ROLLBACK");
            log("prefs: could not save \"" + key + "\" to " + quoted(file) + " (" + message +
                "); the value is kept for this run only");
            failing = true;
            return;
        }
        for (const std::string& k : unsavedInts) ints.at(k).saved = true;
        for (const std::string& k : unsavedStrings) strings.at(k).saved = true;
        unsavedInts.clear();
        unsavedStrings.clear();
        if (failing) {
            log("prefs: saving to " + quoted(file) + " works again; values kept since the failure are saved");
            failing = false;
        }
    }
};

SqlitePrefStore::SqlitePrefStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SqlitePrefStore::~SqlitePrefStore() = default;

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::open(const fs::path& file) {
    auto impl = std::make_unique<Impl>();
    impl->file = file;
    std::string error;
    if (!ensureParentDirs(file, error)) {
        log("prefs: cannot create the folder of " + quoted(file) + " (" + error +
            "); preferences are kept for this run only");
        return std::unique_ptr<SqlitePrefStore>(new SqlitePrefStore(std::move(impl)));
    }
    Impl::Attempt attempt = impl->attach();
    if (attempt.verdict == Impl::Verdict::Damaged) {
        impl->close();
        const fs::path aside = moveAside(file, error);
        if (aside.empty()) {
            log("prefs: " + quoted(file) + " is damaged (" + attempt.reason + ") and could not be moved aside (" +
                error + "); preferences are kept for this run only");
            impl->ints.clear();
            impl->strings.clear();
            return std::unique_ptr<SqlitePrefStore>(new SqlitePrefStore(std::move(impl)));
        }
        log("prefs: " + quoted(file) + " is damaged (" + attempt.reason + "); moved it aside to " + quoted(aside) +
            " and started a fresh store");
        attempt = impl->attach();
    }
    if (attempt.verdict == Impl::Verdict::Unusable && (attempt.rc & 0xff) == SQLITE_READONLY) {
        // Without write access to the folder SQLite cannot even read a write-ahead-log file
        // the normal way; read what is there, and let each write fail with its own log line.
        impl->close();
        if (impl->attach(true).verdict == Impl::Verdict::Ok) {
            impl->readOnly = true;
            log("prefs: " + quoted(file) + " is read-only; changes are kept for this run only");
            return std::unique_ptr<SqlitePrefStore>(new SqlitePrefStore(std::move(impl)));
        }
    }
    if (attempt.verdict != Impl::Verdict::Ok) {
        impl->close();
        impl->ints.clear();
        impl->strings.clear();
        log("prefs: cannot use " + quoted(file) + " (" + attempt.reason + "); preferences are kept for this run only");
    }
    return std::unique_ptr<SqlitePrefStore>(new SqlitePrefStore(std::move(impl)));
}

int SqlitePrefStore::getInt(const std::string& key, int defaultValue) {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->ints.find(key);
    return it == impl_->ints.end() ? defaultValue : it->second.value;
}

void SqlitePrefStore::setInt(const std::string& key, int value) {
    std::lock_guard lock(impl_->mutex);
    auto [it, inserted] = impl_->ints.try_emplace(key, Entry<int>{value, false});
    if (!inserted) {
        // Rewriting the stored value would only cost a disk sync.
        if (it->second.saved && it->second.value == value) return;
        it->second = {value, false};
    }
    impl_->unsavedInts.insert(key);
    impl_->save(key);
}

std::string SqlitePrefStore::getString(const std::string& key, const std::string& defaultValue) {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->strings.find(key);
    return it == impl_->strings.end() ? defaultValue : it->second.value;
}

void SqlitePrefStore::setString(const std::string& key, const std::string& value) {
    std::lock_guard lock(impl_->mutex);
    auto [it, inserted] = impl_->strings.try_emplace(key, Entry<std::string>{value, false});
    if (!inserted) {
        if (it->second.saved && it->second.value == value) return;
        it->second = {value, false};
    }
    impl_->unsavedStrings.insert(key);
    impl_->save(key);
}

std::optional<int> SqlitePrefStore::findInt(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->ints.find(key);
    if (it == impl_->ints.end()) return std::nullopt;
    return it->second.value;
}

std::optional<std::string> SqlitePrefStore::findString(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->strings.find(key);
    if (it == impl_->strings.end()) return std::nullopt;
    return it->second.value;
}

bool SqlitePrefStore::persistent() const { return impl_->db != nullptr && !impl_->readOnly; }

const fs::path& SqlitePrefStore::file() const { return impl_->file; }

} // namespace rv
