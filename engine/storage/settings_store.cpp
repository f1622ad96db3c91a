/*
 * Keeps integer and string settings in memory and saves them to a SQLite file. Getters read the
 * in-memory map; setters and deletes change it and note the key as pending, and save() writes the
 * pending changes in one transaction, forgetting them once that has succeeded. The file is opened
 * by the constructor, or by a later save() if that failed, and its rows then fill in beneath newer
 * in-memory values. A damaged file is renamed aside and a fresh one started. The public methods
 * share one mutex, and a store without a file path lives in memory only.
 */
#include "engine/storage/settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <set>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

SettingsStore& SettingsStore::of(Engine& engine) {
    if (SettingsStore* s = engine.service<SettingsStore>()) return *s;
    if (engine.dataDir().empty()) return engine.setService(std::make_unique<SettingsStore>());
    return engine.setService(
        std::make_unique<SettingsStore>(engine.dataDir() / "settings.sqlite3"));
}

namespace fs = std::filesystem;

namespace {

// How one attempt to open the file ended.
enum class OpenResult { Open, Damaged, Unavailable };

// Creates the missing folders of `dir` with owner-only access.
bool makeDataDir(const fs::path& dir, std::string& error) {
    // The recursion ends at an empty path or an existing folder, then creates folders on the way
    // back. For /a/b/c with only /a present it makes /a/b, then /a/b/c.
    if (dir.empty()) return true;
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return true;
    if (!makeDataDir(dir.parent_path(), error)) return false;
    // EEXIST is no failure: another process may have made the folder since the check above.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + dir.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// A created or renamed file is sure to keep its name through a power cut only once its folder is
// synced. This is best effort: errors are ignored. An empty path stands for the current folder.
void syncDir(const fs::path& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Local time to the second, so two calls within one second give the same text; moveAside() adds a
// number for that case.
std::string stamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// The low byte of an extended result code is its primary code: SQLITE_CORRUPT_VTAB is 267, and 267
// & 0xff is 11, SQLITE_CORRUPT. Busy, full-disk and I/O errors do not count as damage, so they
// never get the file moved aside.
bool isDamageCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A prepared statement that finalizes itself.
class Statement {
  public:
    // A failed prepare leaves stmt_ null and the code in prepared(), which callers check before
    // they step. Finalizing null does nothing.
    Statement(sqlite3* db, const char* sql) {
        rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    // A copy would finalize the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    int prepared() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

}  // namespace

// Takes no lock itself: the public methods hold the mutex while they use it. Between calls, values
// is what the file will hold for integers and text once the pending changes are written, as far as
// the file has been read.
struct SettingsStore::Impl {
    fs::path file;  // empty: in memory only
    sqlite3* db = nullptr;
    std::map<std::string, Value> values;
    // Keys written or deleted since the last successful save (nullopt: deleted).
    std::map<std::string, std::optional<Value>> pending;
    // Set by deleteAll(): the next save empties the table before it writes pending, so keys set
    // after the clear survive.
    bool clearPending = false;
    std::set<std::string> clampedKeys;  // logged once each
    mutable std::mutex mutex;

    ~Impl() { closeDb(); }

    // The null handle is what makes ensureOpen() open the file again.
    void closeDb() {
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    // The connection's message describes its latest call, so this has to run before any further
    // call on db and before closeDb().
    std::string dbError(int rc) const {
        const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return std::string(msg ? msg : sqlite3_errstr(rc));
    }

    bool exec(const char* sql, int& rc) {
        rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        return rc == SQLITE_OK;
    }

    // Opens the file and reads its rows into `loaded`. Leaves db closed unless Open.
    OpenResult tryOpen(std::map<std::string, Value>& loaded, std::string& error) {
        closeDb();
        if (!makeDataDir(file.parent_path(), error)) return OpenResult::Unavailable;
        // Created here first so that the file (and SQLite's -wal/-shm, which copy its
        // mode) is private from the start.
        int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // O_EXCL tells a new file from an existing one. The new, empty file is a valid empty
        // database to SQLite; an existing one keeps its mode and content.
        if (fd >= 0) {
            ::close(fd);
            syncDir(file.parent_path());
        } else if (errno != EEXIST) {
            error = "cannot create " + file.string() + ": " + std::strerror(errno);
            return OpenResult::Unavailable;
        }
        // SQLite's own locking is left out because the store's mutex already serializes use of the
        // connection.
        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        // A failed open usually still yields a handle, which carries the message and has to be
        // closed, in that order.
        if (rc != SQLITE_OK) {
            error = dbError(rc);
            closeDb();
            return isDamageCode(rc) ? OpenResult::Damaged : OpenResult::Unavailable;
        }
        // From here on codes may carry extra bits above the low byte, which is why comparisons
        // with a primary error code mask them.
        sqlite3_extended_result_codes(db, 1);
        // Waits up to 2 seconds for another connection's lock. After that the file counts as
        // Unavailable and stays where it is.
        sqlite3_busy_timeout(db, 2000);
        // SQLite reads the file's content only when a statement needs it, so damage mostly shows
        // up in here and not in the open above.
        OpenResult result = readAll(loaded, error);
        if (result != OpenResult::Open) closeDb();
        return result;
    }

    // What makes the "settings" object other than the table this store writes (a table of
    // key, the primary key, and value), or "".
    std::string shapeProblem() {
        // CREATE TABLE IF NOT EXISTS also succeeds when a view or a differently shaped table has
        // the name, so the result has to be looked at. sqlite_master lists views and indexes as
        // well as tables.
        Statement type(db, "SELECT type FROM sqlite_master WHERE name = 'settings'");
        if (type.prepared() != SQLITE_OK || sqlite3_step(type.get()) != SQLITE_ROW)
            return "no settings table";
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(type.get(), 0));
        if (!t || std::strcmp(t, "table") != 0)
            return std::string("settings is a ") + (t ? t : "thing") + ", not a table";
        Statement info(db, "PRAGMA table_info(settings)");
        if (info.prepared() != SQLITE_OK) return dbError(info.prepared());
        std::string columns;
        bool keyIsPrimary = false, other = false;
        int count = 0;
        while (sqlite3_step(info.get()) == SQLITE_ROW) {
            const char* n = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1));
            std::string name = n ? n : "";
            columns += (columns.empty() ? "" : ", ") + name;
            ++count;
            // Field 5 is the column's place in the primary key, counted from 1, or 0 when it is
            // not part of it.
            if (name == "key")
                keyIsPrimary = sqlite3_column_int(info.get(), 5) == 1;
            else if (name != "value")
                other = true;
        }
        // A table of key, value and a third column gives count 3 and is refused, with the columns
        // listed in the message. Declared column types are not compared.
        if (count != 2 || other || !keyIsPrimary)
            return "the settings table has columns (" + columns +
                   "), expected key (the primary key) and value";
        return "";
    }

    OpenResult fail(int rc, std::string& error) {
        error = dbError(rc);
        return isDamageCode(rc) ? OpenResult::Damaged : OpenResult::Unavailable;
    }

    OpenResult readAll(std::map<std::string, Value>& loaded, std::string& error) {
        int rc = SQLITE_OK;
        if (!exec("PRAGMA journal_mode=WAL", rc)) return fail(rc, error);
        // With a write-ahead log, FULL syncs the log at each commit, so a save that reported
        // success outlasts a power cut; NORMAL could lose the latest ones.
        if (!exec("PRAGMA synchronous=FULL", rc)) return fail(rc, error);
        {
            // quick_check answers with the single row "ok" or with rows naming problems, of which
            // the first becomes the error text.
            Statement check(db, "PRAGMA quick_check");
            if (check.prepared() != SQLITE_OK) return fail(check.prepared(), error);
            rc = sqlite3_step(check.get());
            if (rc != SQLITE_ROW) return fail(rc, error);
            const char* verdict =
                reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
            if (!verdict || std::strcmp(verdict, "ok") != 0) {
                error = std::string("integrity check: ") + (verdict ? verdict : "no answer");
                return OpenResult::Damaged;
            }
        }
        if (!exec("CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value NOT "
                  "NULL)",
                  rc))
            return fail(rc, error);
        if (std::string why = shapeProblem(); !why.empty()) {
            // Another program's table of that name: every save would fail. Not our file.
            error = why;
            return OpenResult::Damaged;
        }
        Statement select(db, "SELECT key, value FROM settings");
        if (select.prepared() != SQLITE_OK) {
            // A "settings" table of another shape: not our file.
            error = dbError(select.prepared());
            return (select.prepared() & 0xff) == SQLITE_ERROR ? OpenResult::Damaged
                                                              : fail(select.prepared(), error);
        }
        while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
            const char* kt = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
            if (!kt) continue;
            // Read whole: a key may hold any byte, NUL included.
            const std::string k(kt, std::size_t(sqlite3_column_bytes(select.get(), 0)));
            switch (sqlite3_column_type(select.get(), 1)) {
                case SQLITE_INTEGER:
                    loaded[k] = static_cast<std::int64_t>(sqlite3_column_int64(select.get(), 1));
                    break;
                case SQLITE_TEXT: {
                    const auto* text = sqlite3_column_text(select.get(), 1);
                    // The byte count is asked for after the text, so it is the length of the UTF-8
                    // form just fetched, and text with NUL bytes inside comes through whole.
                    int n = sqlite3_column_bytes(select.get(), 1);
                    loaded[k] = std::string(reinterpret_cast<const char*>(text), n);
                    break;
                }
                default:
                    break;  // other kinds are left untouched in the file
            }
        }
        // The loop also ends on an error halfway. The rows gathered by then are not used, because
        // ensureOpen() merges only after Open.
        if (rc != SQLITE_DONE) return fail(rc, error);
        return OpenResult::Open;
    }

    void moveAside(const std::string& why) {
        fs::path aside = file;
        aside += ".corrupt-" + stamp();
        std::error_code ec;
        // rename() would silently replace an existing file, so a free name is looked for: first
        // the plain stamp, then the stamp with -1, -2 and so on.
        for (int n = 1; fs::exists(aside, ec); ++n) {
            aside = file;
            aside += ".corrupt-" + stamp() + "-" + std::to_string(n);
        }
        fs::rename(file, aside, ec);
        // The damaged file is still in place then, so the second attempt in ensureOpen() meets it
        // again and the store goes on in memory.
        if (ec) {
            logLine("settings: " + file.string() + " is damaged (" + why +
                    ") and could not be moved to " + aside.string() + ": " + ec.message());
            return;
        }
        // The journal files belong to the damaged file, never to the fresh one.
        for (const char* suffix : {"-wal", "-journal"}) {
            // SQLite finds journals by the database's name, so one left behind would be taken for
            // the new file's.
            fs::path from = file, to = aside;
            from += suffix;
            to += suffix;
            if (fs::exists(from, ec)) fs::rename(from, to, ec);
        }
        // This is only an index over the -wal file, which SQLite rebuilds when needed, so it is
        // not kept.
        fs::path shm = file;
        shm += "-shm";
        fs::remove(shm, ec);
        syncDir(file.parent_path());
        logLine("settings: " + file.string() + " is damaged (" + why + "); moved to " +
                aside.string() + ", starting with empty settings");
    }

    // Makes sure the file is open; rows found in it go under the in-memory values, which
    // are newer. Returns false with `error` set when the file cannot be used now.
    bool ensureOpen(std::string& error) {
        // Rows are read once per connection; while it stays open, later calls do not look at the
        // file again.
        if (db) return true;
        std::map<std::string, Value> loaded;
        OpenResult r = tryOpen(loaded, error);
        // One retry only, on the fresh file that moving the damaged one makes room for.
        if (r == OpenResult::Damaged) {
            moveAside(error);
            loaded.clear();
            r = tryOpen(loaded, error);
        }
        if (r != OpenResult::Open) return false;
        // A deleteAll() made while the file was closed covers the rows found in it now.
        if (clearPending) loaded.clear();
        for (auto& [key, value] : loaded) {
            // Pending includes deletions. If the file holds volume = 5 and deleteKey("volume") ran
            // while it was closed, the row is skipped here and the next commit deletes it.
            // emplace() leaves keys already in memory as they are.
            if (!pending.count(key)) values.emplace(key, std::move(value));
        }
        return true;
    }

    bool commit(std::string& error) {
        int rc = SQLITE_OK;
        // IMMEDIATE takes the write lock at once, so a file busy elsewhere fails here, before
        // anything is written.
        if (!exec("BEGIN IMMEDIATE", rc)) {
            error = dbError(rc);
            return false;
        }
        bool ok = writePending(error);
        if (ok) {
            ok = exec("COMMIT", rc);
            if (!ok) error = dbError(rc);
        }
        // Some errors make SQLite roll back by itself. Autocommit is on again then, and a ROLLBACK
        // would only fail. The error text is already stored and stays as it is.
        if (!ok && !sqlite3_get_autocommit(db)) exec("ROLLBACK", rc);
        return ok;
    }

    bool writePending(std::string& error) {
        int rc = SQLITE_OK;
        // The clear has to come before the loop, or it would wipe the keys written there.
        if (clearPending && !exec("DELETE FROM settings", rc)) {
            error = dbError(rc);
            return false;
        }
        Statement put(db,
                      "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                      "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        Statement del(db, "DELETE FROM settings WHERE key = ?1");
        if (put.prepared() != SQLITE_OK || del.prepared() != SQLITE_OK) {
            // The connection's message belongs to the last statement prepared; name the code.
            int rc2 = put.prepared() != SQLITE_OK ? put.prepared() : del.prepared();
            error = sqlite3_errstr(rc2);
            return false;
        }
        // The map has one entry per key, so a key set ten times since the last save is written
        // once, with its latest value.
        for (const auto& [key, value] : pending) {
            sqlite3_stmt* s = value ? put.get() : del.get();
            // A statement that has been stepped takes new bindings only after a reset.
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
            // The explicit length keeps NUL bytes in a key, and SQLITE_TRANSIENT makes SQLite copy
            // the text.
            sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (value) {
                if (const auto* i = std::get_if<std::int64_t>(&*value)) {
                    sqlite3_bind_int64(s, 2, *i);
                } else {
                    const auto& str = std::get<std::string>(*value);
                    sqlite3_bind_text(s, 2, str.data(), static_cast<int>(str.size()),
                                      SQLITE_TRANSIENT);
                }
            }
            rc = sqlite3_step(s);
            if (rc != SQLITE_DONE) {
                error = dbError(rc);
                return false;
            }
        }
        return true;
    }

    // Replaces an earlier pending deletion of the same key, so only the last change reaches the
    // file.
    void set(const std::string& key, Value value) {
        values[key] = value;
        pending[key] = std::move(value);
    }
};

SettingsStore::SettingsStore() : impl_(std::make_unique<Impl>()) {}

SettingsStore::SettingsStore(const fs::path& file) : impl_(std::make_unique<Impl>()) {
    // The path is kept even if opening fails, which lets save() try again.
    impl_->file = file;
    std::string error;
    if (!impl_->ensureOpen(error)) {
        logLine("settings: cannot open " + file.string() + " (" + error +
                "); keeping settings in memory until a save succeeds");
    }
}

// Does not save: changes made since the last successful save() go with the store.
SettingsStore::~SettingsStore() = default;

std::int64_t SettingsStore::getInt(const std::string& key, std::int64_t def) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return def;
    // There is no conversion between kinds: a key holding the text "5" reads as def here, and an
    // integer reads as def in getString().
    const auto* v = std::get_if<std::int64_t>(&it->second);
    return v ? *v : def;
}

int SettingsStore::getInt32(const std::string& key, int def) const {
    std::int64_t v = getInt(key, def);
    constexpr std::int64_t lo = std::numeric_limits<int>::min();
    constexpr std::int64_t hi = std::numeric_limits<int>::max();
    if (v >= lo && v <= hi) return int(v);
    int clamped = v < lo ? int(lo) : int(hi);
    // Locked only now because getInt() takes the same mutex, which is not recursive. A stored
    // 3000000000 reads as 2147483647; the stored value itself is not changed.
    std::lock_guard lock(impl_->mutex);
    if (impl_->clampedKeys.insert(key).second)
        logLine("settings: " + key + " holds " + std::to_string(v) +
                ", beyond a 32-bit count; read as " + std::to_string(clamped));
    return clamped;
}

std::string SettingsStore::getString(const std::string& key, const std::string& def) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return def;
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

bool SettingsStore::hasKey(const std::string& key) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->values.count(key) != 0;
}

void SettingsStore::setInt(const std::string& key, std::int64_t value) {
    std::lock_guard lock(impl_->mutex);
    impl_->set(key, value);
}

void SettingsStore::setString(const std::string& key, const std::string& value) {
    std::lock_guard lock(impl_->mutex);
    impl_->set(key, value);
}

void SettingsStore::deleteKey(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    impl_->values.erase(key);
    // Noted even when the key is not in memory, since a file that could not be opened yet may hold
    // it.
    impl_->pending[key] = std::nullopt;
}

void SettingsStore::deleteAll() {
    std::lock_guard lock(impl_->mutex);
    impl_->values.clear();
    // Earlier pending changes are overtaken by the clear; whatever is set from now on is written
    // after it.
    impl_->pending.clear();
    impl_->clearPending = true;
}

// Holds the mutex through the disk work, so getters on other threads wait until it is done.
bool SettingsStore::save() {
    std::lock_guard lock(impl_->mutex);
    Impl& s = *impl_;
    if (s.file.empty()) {
        s.pending.clear();
        s.clearPending = false;
        return true;
    }
    if (s.pending.empty() && !s.clearPending) return true;
    std::string error;
    bool ok = s.ensureOpen(error) && s.commit(error);
    // Pending changes stay as they were, and after the rollback the next save writes them all
    // again.
    if (!ok) {
        // A fresh connection next time: the failure may have left this one unusable.
        s.closeDb();
        logLine("settings: saving " + s.file.string() + " failed (" + error +
                "); the values are kept and the next save tries again");
        return false;
    }
    s.pending.clear();
    s.clearPending = false;
    return true;
}

std::map<std::string, SettingsStore::Value> SettingsStore::all() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->values;
}

}  // namespace engine
