#include "platform/prefs/prefs.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/scene/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMemoryPath = ":memory:";

// `value` has no declared type on purpose: that gives it no affinity, so SQLite keeps integers as
// INTEGER, floats as REAL and strings as TEXT exactly as bound (a typed column would coerce "12"
// into a number, or store 3.0 as an integer).
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),"
    " value)";

constexpr const char* kUpsert =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";

constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";

// How an attempt to open a file went.
enum class Opened {
    Ok,        // read-write and loaded
    ReadOnly,  // loaded, but the file cannot be written
    Damaged,   // the file is not a usable store: move it aside and start again
    Failed,    // could not open for some other reason (busy, out of memory, I/O): leave it alone
};

struct Outcome {
    Opened result = Opened::Ok;
    std::string reason;
};

bool is_regular_file(const std::string& file) {
    std::error_code ec;
    return fs::is_regular_file(fs::status(file, ec));
}

bool path_taken(const std::string& file) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(file, ec));
}

// Sorts an SQLite error into "the file itself is bad" and everything else.
Outcome classify(int rc, std::string reason, const std::string& file) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return {Opened::Damaged, std::move(reason)};
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            // An existing file we are not allowed to read is as good as lost to us; anything
            // else (a directory in the way, a missing parent) is not the file's fault.
            if (is_regular_file(file)) return {Opened::Damaged, std::move(reason)};
            return {Opened::Failed, std::move(reason)};
        default:
            return {Opened::Failed, std::move(reason)};
    }
}

Outcome failure(sqlite3* db, int rc, const std::string& file) {
    std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return classify(rc, std::move(reason), file);
}

// Runs a statement without parameters, handing each row to `row` (if given).
int run(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& row = {}) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return rc;
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (row) row(stmt);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string column_string(sqlite3_stmt* stmt, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    const int bytes = sqlite3_column_bytes(stmt, col);
    return text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
}

// Reads one stored row back into a value; nullopt when the row does not make sense.
std::optional<Prefs::Value> decode(const std::string& type, sqlite3_stmt* stmt, int col) {
    const int storage = sqlite3_column_type(stmt, col);
    if (type == "int") {
        if (storage != SQLITE_INTEGER) return std::nullopt;
        const sqlite3_int64 v = sqlite3_column_int64(stmt, col);
        if (v < INT_MIN || v > INT_MAX) return std::nullopt;
        return Prefs::Value(static_cast<int>(v));
    }
    if (type == "float") {
        // SQLite cannot hold a NaN and stores NULL in its place; give the NaN back.
        if (storage == SQLITE_NULL) return Prefs::Value(std::numeric_limits<float>::quiet_NaN());
        if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) return std::nullopt;
        // Every float is exactly representable as a double, so this is the value that was set.
        return Prefs::Value(static_cast<float>(sqlite3_column_double(stmt, col)));
    }
    if (type == "string") {
        if (storage != SQLITE_TEXT) return std::nullopt;
        return Prefs::Value(column_string(stmt, col));
    }
    return std::nullopt;
}

const char* type_name(const Prefs::Value& v) {
    switch (v.index()) {
        case 0:
            return "int";
        case 1:
            return "float";
        default:
            return "string";
    }
}

// A string_view from an empty literal may carry a null pointer, which SQLite would store as
// NULL rather than as an empty string.
const char* text_ptr(std::string_view s) {
    return s.data() ? s.data() : "";
}

// Renames `file` (and whatever SQLite keeps next to it) out of the way. Returns the new name.
std::optional<std::string> move_aside(const std::string& file) {
    static constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};
    auto free_name = [](const std::string& name) {
        if (path_taken(name)) return false;
        for (const char* s : kSidecars) {
            if (path_taken(name + s)) return false;
        }
        return true;
    };
    std::string dest = file + ".corrupt";
    for (int n = 1; !free_name(dest); ++n) {
        if (n > 999) return std::nullopt;
        dest = file + ".corrupt." + std::to_string(n);
    }
    std::error_code ec;
    fs::rename(file, dest, ec);
    if (ec) return std::nullopt;
    // A stale journal or log left beside the fresh file would be replayed into it, so a sidecar
    // that cannot be moved is deleted instead.
    for (const char* s : kSidecars) {
        const std::string side = file + s;
        if (!path_taken(side)) continue;
        fs::rename(side, dest + s, ec);
        if (ec) fs::remove(side, ec);
    }
    return dest;
}

}  // namespace

struct Prefs::Impl {
    std::string path;
    mutable std::mutex mutex;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    std::map<std::string, Value, std::less<>> cache;
    bool save_error_logged = false;

    ~Impl() { close(); }

    void close() {
        sqlite3_finalize(upsert);
        upsert = nullptr;
        sqlite3_close_v2(db);
        db = nullptr;
    }

    void set_persist_wal(bool on) {
        int flag = on ? 1 : 0;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &flag);
    }

    int prepare_upsert() {
        return sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    }

    // Checks that the file holds our table (or nothing at all yet).
    Outcome check_schema(const std::string& file) {
        int objects = 0;
        std::string prefs_kind;
        int rc = run(db, "SELECT name, type FROM sqlite_master", [&](sqlite3_stmt* s) {
            ++objects;
            if (column_string(s, 0) == "prefs") prefs_kind = column_string(s, 1);
        });
        if (rc != SQLITE_OK) return failure(db, rc, file);
        if (objects == 0) return {};
        if (prefs_kind != "table") return {Opened::Damaged, "not a preference store"};

        std::vector<std::pair<std::string, bool>> columns;  // name, part of the primary key
        rc = run(db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* s) {
            columns.emplace_back(column_string(s, 1), sqlite3_column_int(s, 5) != 0);
        });
        if (rc != SQLITE_OK) return failure(db, rc, file);
        const std::vector<std::pair<std::string, bool>> expected = {
            {"key", true}, {"type", false}, {"value", false}};
        if (columns != expected) return {Opened::Damaged, "unexpected table layout"};
        return {};
    }

    Outcome load(const std::string& file) {
        std::size_t skipped = 0;
        const int rc = run(db, kSelectAll, [&](sqlite3_stmt* s) {
            if (auto v = decode(column_string(s, 1), s, 2)) {
                cache.insert_or_assign(column_string(s, 0), std::move(*v));
            } else {
                ++skipped;
            }
        });
        if (rc != SQLITE_OK) return failure(db, rc, file);
        if (skipped > 0) {
            Log::warning("prefs: ignored " + std::to_string(skipped) + " unreadable entries in " +
                         file);
        }
        return {};
    }

    // Opens `file`, checks it through, prepares it for writing and loads every row.
    Outcome open_file(const std::string& file) {
        int rc =
            sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return failure(db, rc, file);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 2000);
        // Until the file has passed its checks, SQLite must not delete the -wal and -shm files
        // when we close it: they go aside with a bad file rather than vanish.
        set_persist_wal(true);

        // The whole file is read before anything is written to it, so a bad file is moved
        // aside exactly as it was found. A preference store is a few pages; a full check is cheap.
        std::string verdict;
        rc = run(db, "PRAGMA integrity_check", [&](sqlite3_stmt* s) {
            if (verdict.empty()) verdict = column_string(s, 0);
        });
        if (rc != SQLITE_OK) return failure(db, rc, file);
        if (verdict != "ok") return {Opened::Damaged, "integrity check: " + verdict};
        if (Outcome schema = check_schema(file); schema.result != Opened::Ok) return schema;

        set_persist_wal(false);

        const bool read_only = sqlite3_db_readonly(db, "main") == 1;
        if (!read_only) {
            // Write-ahead log with synchronous=NORMAL: a commit has been written to the log with
            // write() before it returns, so it survives the process being killed at any point
            // after that; only a power cut or OS crash can lose the last few commits, which is
            // fine for settings and spares an fsync on every slider move. If the file system
            // cannot do WAL, SQLite stays in rollback-journal mode, which is just as safe.
            run(db, "PRAGMA journal_mode = WAL");
            run(db, "PRAGMA synchronous = NORMAL");
            rc = run(db, kCreateTable);
            if (rc == SQLITE_OK) rc = prepare_upsert();
            if (rc != SQLITE_OK) return failure(db, rc, file);
        }
        if (Outcome loaded = load(file); loaded.result != Opened::Ok) return loaded;
        return {read_only ? Opened::ReadOnly : Opened::Ok, {}};
    }

    // Switches to a private in-memory database holding what is in the cache.
    void open_memory() {
        close();
        int rc =
            sqlite3_open_v2(kMemoryPath, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc == SQLITE_OK) rc = run(db, kCreateTable);
        if (rc == SQLITE_OK) rc = prepare_upsert();
        if (rc != SQLITE_OK) {
            // Only out of memory gets here; the cache alone still serves the session.
            Log::error(std::string("prefs: cannot create an in-memory store: ") +
                       sqlite3_errstr(rc));
            close();
            return;
        }
        for (const auto& [key, value] : cache)
            store(key, value);
    }

    void open(const std::string& file) {
        if (file == kMemoryPath) {
            open_memory();
            return;
        }
        std::error_code ec;
        const fs::path parent = fs::path(file).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);

        Outcome out = open_file(file);
        if (out.result == Opened::Ok) return;
        if (out.result == Opened::ReadOnly) {
            Log::error("prefs: " + file + " is read-only; changes will not be saved");
            open_memory();
            return;
        }
        close();
        cache.clear();
        if (out.result == Opened::Damaged) {
            const std::optional<std::string> dest = move_aside(file);
            if (!dest) {
                Log::error("prefs: " + file + " is unreadable (" + out.reason +
                           ") and cannot be moved aside; using an in-memory store");
                open_memory();
                return;
            }
            Log::warning("prefs: " + file + " was unreadable (" + out.reason + "); moved it to " +
                         *dest + " and started a fresh store");
            out = open_file(file);
            if (out.result == Opened::Ok) return;
            close();
            cache.clear();
        }
        Log::error("prefs: cannot open " + file + " (" + out.reason +
                   "); using an in-memory store");
        open_memory();
    }

    // Writes one key through the prepared statement; autocommit makes it durable on return.
    bool store(std::string_view key, const Value& value) {
        if (!upsert) return false;
        sqlite3_bind_text64(upsert, 1, text_ptr(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_text(upsert, 2, type_name(value), -1, SQLITE_STATIC);
        if (const int* i = std::get_if<int>(&value)) {
            sqlite3_bind_int(upsert, 3, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            sqlite3_bind_double(upsert, 3, static_cast<double>(*f));
        } else {
            const std::string& s = std::get<std::string>(value);
            sqlite3_bind_text64(upsert, 3, s.c_str(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
        const int rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        return rc == SQLITE_DONE;
    }

    void set(std::string_view key, Value value) {
        std::lock_guard lock(mutex);
        if (!store(key, value) && upsert && !save_error_logged) {
            // Keep the value for this session; say so once rather than on every write.
            save_error_logged = true;
            Log::error("prefs: cannot save to " + path + " (" + sqlite3_errmsg(db) +
                       "); further save errors are not reported");
        }
        auto it = cache.find(key);
        if (it != cache.end()) {
            it->second = std::move(value);
        } else {
            cache.emplace(std::string(key), std::move(value));
        }
    }

    template <typename T>
    T get(std::string_view key, T def) const {
        std::lock_guard lock(mutex);
        auto it = cache.find(key);
        if (it == cache.end()) return def;
        if (const T* v = std::get_if<T>(&it->second)) return *v;
        return def;
    }
};

Prefs::Prefs(const std::string& path) : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
    impl_->open(path);
}

Prefs::~Prefs() = default;

bool Prefs::has_key(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->cache.find(key) != impl_->cache.end();
}

int Prefs::get_int(std::string_view key, int def) const {
    return impl_->get<int>(key, def);
}

float Prefs::get_float(std::string_view key, float def) const {
    return impl_->get<float>(key, def);
}

std::string Prefs::get_string(std::string_view key, std::string_view def) const {
    return impl_->get<std::string>(key, std::string(def));
}

void Prefs::set_int(std::string_view key, int value) {
    impl_->set(key, value);
}

void Prefs::set_float(std::string_view key, float value) {
    impl_->set(key, value);
}

void Prefs::set_string(std::string_view key, std::string_view value) {
    impl_->set(key, std::string(value));
}

std::vector<std::pair<std::string, Prefs::Value>> Prefs::all() const {
    std::lock_guard lock(impl_->mutex);
    return {impl_->cache.begin(), impl_->cache.end()};
}

const std::string& Prefs::path() const {
    return impl_->path;
}

namespace {

std::mutex& instance_mutex() {
    static std::mutex m;
    return m;
}

std::unique_ptr<Prefs>& instance_slot() {
    static std::unique_ptr<Prefs> p;
    return p;
}

}  // namespace

Prefs& Prefs::instance() {
    std::lock_guard lock(instance_mutex());
    auto& slot = instance_slot();
    if (!slot) slot = std::make_unique<Prefs>(kMemoryPath);
    return *slot;
}

void Prefs::set_instance(std::unique_ptr<Prefs> prefs) {
    std::unique_ptr<Prefs> old;
    {
        std::lock_guard lock(instance_mutex());
        old = std::exchange(instance_slot(), std::move(prefs));
    }
    // `old` closes here, outside the lock.
}

std::string Prefs::default_path() {
    // Same folder SDL_GetPrefPath("", "sniper") picks on Linux. An empty or relative
    // XDG_DATA_HOME is ignored, as the XDG base directory rules ask.
    fs::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !home[0]) {
            const passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        base = fs::path(home ? home : ".") / ".local" / "share";
    }
    return (base / "sniper" / "prefs.db").string();
}

}  // namespace engine
