#include "platform/prefs/prefs.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/prefs/prefs_file.h"
#include "platform/scene/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace prefs_file;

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

// The records' tables, made when the first record is added (a store without records stays as it
// was). Values are typed columns: they hold integers only.
constexpr const char* kCreateRecords =
    "CREATE TABLE IF NOT EXISTS records (id INTEGER PRIMARY KEY, name TEXT NOT NULL)";
constexpr const char* kCreateRecordValues =
    "CREATE TABLE IF NOT EXISTS record_values ("
    " record INTEGER NOT NULL, seq INTEGER NOT NULL, key TEXT NOT NULL, value INTEGER NOT NULL,"
    " PRIMARY KEY (record, seq))";
constexpr const char* kSelectRecords =
    "SELECT r.id, r.name, v.key, v.value FROM records AS r"
    " LEFT JOIN record_values AS v ON v.record = r.id ORDER BY r.id, v.seq";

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

// SQLite's integrity report spans lines; a log line does not.
std::string one_line(std::string s) {
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

std::string entries(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " entry" : " entries");
}

}  // namespace

struct Prefs::Impl {
    std::string path;
    mutable std::mutex mutex;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    Cache cache;
    bool save_error_logged = false;
    int transaction_depth = 0;
    bool records_ready = false;

    ~Impl() { close(); }

    void close() {
        sqlite3_finalize(upsert);
        upsert = nullptr;
        sqlite3_close_v2(db);
        db = nullptr;
        records_ready = false;
    }

    void set_persist_wal(bool on) {
        int flag = on ? 1 : 0;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &flag);
    }

    int prepare_upsert() {
        return sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    }

    // Checks that the file holds our table exactly as we make it (or nothing at all yet), and
    // nothing that acts on it: a changed CHECK, an extra unique index or a trigger would make
    // writes fail or vanish.
    Outcome check_schema(const std::string& file) {
        // SQLite keeps the statement that made the table, less its IF NOT EXISTS.
        std::string ours = kCreateTable;
        ours.erase(ours.find("IF NOT EXISTS "), std::string_view("IF NOT EXISTS ").size());
        int objects = 0;
        std::optional<std::string> prefs_sql;
        std::string stranger;
        int rc =
            run(db, "SELECT type, name, tbl_name, sql FROM sqlite_master", [&](sqlite3_stmt* s) {
                ++objects;
                const std::string kind = column_string(s, 0);
                const std::string name = column_string(s, 1);
                if (kind == "table" && name == "prefs") {
                    prefs_sql = column_string(s, 3);
                } else if (kind == "view" || kind == "trigger" ||
                           (column_string(s, 2) == "prefs" && name != "sqlite_autoindex_prefs_1")) {
                    stranger = kind + " " + name;
                }
            });
        if (rc != SQLITE_OK) return failure(db, rc, file);
        if (objects == 0) return {};
        if (!prefs_sql) return {Opened::Damaged, "not a preference store"};
        if (*prefs_sql != ours) return {Opened::Damaged, "unexpected table layout"};
        if (!stranger.empty()) return {Opened::Damaged, "unexpected " + stranger};
        return {};
    }

    Outcome load(const std::string& file) {
        std::size_t skipped = 0;
        const int rc = run(db, kSelectAll, [&](sqlite3_stmt* s) {
            if (auto row = read_row(s, 0)) {
                cache.insert_or_assign(std::move(row->first), std::move(row->second));
            } else {
                ++skipped;
            }
        });
        if (rc != SQLITE_OK) return failure(db, rc, file);
        if (skipped > 0) {
            Log::warning("prefs: ignored " + entries(skipped) + " that could not be read in " +
                         file);
        }
        return {};
    }

    // Opens `file`, checks it through, prepares it for writing and loads every row.
    Outcome open_file(const std::string& file) {
        int rc = open_db(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db);
        if (rc != SQLITE_OK) return failure(db, rc, file);
        // SQLite falls back to reading a file it may not write; such a file is read from a copy.
        if (sqlite3_db_readonly(db, "main") == 1) return {Opened::CannotWrite, "read-only file"};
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
        if (verdict != "ok") return {Opened::Damaged, one_line("integrity check: " + verdict)};
        if (Outcome schema = check_schema(file); schema.result != Opened::Ok) return schema;

        set_persist_wal(false);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

        // Write-ahead log with synchronous=NORMAL: a commit has been written to the log with
        // write() before it returns, so it survives the process being killed at any point after
        // that; only a power cut or OS crash can lose the last few commits, which is fine for
        // settings and spares an fsync on every slider move. If the file system cannot do WAL,
        // SQLite stays in rollback-journal mode, which is just as safe.
        run(db, "PRAGMA journal_mode = WAL");
        run(db, "PRAGMA synchronous = NORMAL");
        rc = run(db, kCreateTable);
        if (rc == SQLITE_OK) rc = prepare_upsert();
        if (rc != SQLITE_OK) return failure(db, rc, file);
        return load(file);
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
        store_cache();
    }

    // Writes every cached entry to the open database in one transaction.
    void store_cache() {
        run(db, "BEGIN");
        bool ok = true;
        for (const auto& [key, value] : cache)
            ok &= store(key, value);
        ok &= run(db, "COMMIT") == SQLITE_OK;
        if (!ok) {
            run(db, "ROLLBACK");
            report_save_error();
        }
    }

    void open(const std::string& file, Mode mode) {
        if (file == kMemoryPath) {
            open_memory();
            return;
        }
        Outcome out{Opened::CannotWrite, "opened read-only"};
        if (mode == Mode::ReadWrite) {
            std::error_code ec;
            const fs::path parent = fs::path(file).parent_path();
            if (!parent.empty()) fs::create_directories(parent, ec);

            out = open_file(file);
            if (out.result == Opened::Ok) return;
            close();
            cache.clear();
            if (out.result == Opened::Damaged) {
                replace_damaged(file, out.reason);
                return;
            }
        }
        read_copy(file, out, mode == Mode::ReadWrite);
    }

    // A damaged store: whatever can still be read of it goes into a fresh store in its place,
    // and the file itself is kept beside it, as it was found.
    void replace_damaged(const std::string& file, const std::string& reason) {
        const Salvage got = salvage(file, cache);
        const bool anything = got.kept + got.dropped > 0;
        const std::string counts = "kept " + entries(got.kept) + ", dropped " +
                                   std::to_string(got.dropped) +
                                   (got.incomplete ? ", some could not be read at all" : "");
        const std::optional<std::string> dest = move_aside(file);
        if (!dest) {
            Log::error("prefs: " + file + " is damaged (" + reason +
                       ") and cannot be moved aside; using an in-memory store" +
                       (anything ? " (" + counts + ")" : "") + "; changes will not be saved");
            open_memory();
            return;
        }
        if (anything) {
            Log::warning("prefs: " + file + " was damaged (" + reason + "); moved it to " + *dest +
                         " and started a fresh store with what could be read: " + counts);
        } else {
            Log::warning("prefs: " + file + " was unreadable (" + reason + "); moved it to " +
                         *dest + " and started a fresh store");
        }
        // The fresh file is empty, so loading it leaves the salvaged entries as they are.
        const Outcome fresh = open_file(file);
        if (fresh.result != Opened::Ok) {
            close();
            Log::error("prefs: cannot open " + file + " (" + fresh.reason +
                       "); using an in-memory store");
            open_memory();
            return;
        }
        if (!cache.empty()) store_cache();
    }

    // A store that cannot be opened for writing where it is: read everything from a private
    // copy, leave the file as it is, and keep the session's changes in memory.
    void read_copy(const std::string& file, const Outcome& why, bool may_write) {
        if (!path_taken(file)) {
            Log::error("prefs: cannot open " + file + " (" + why.reason +
                       "); using an in-memory store");
            open_memory();
            return;
        }
        std::string copy_error;
        bool unreadable = false;
        std::optional<PrivateCopy> copy = PrivateCopy::make(file, copy_error, unreadable);
        if (!copy) {
            // A file we may not even read is as good as lost to us: out of the way with it.
            if (unreadable && may_write && why.result == Opened::CannotWrite) {
                replace_damaged(file, why.reason);
                return;
            }
            Log::error("prefs: cannot open " + file + " (" + why.reason + "; " + copy_error +
                       "); using an in-memory store");
            open_memory();
            return;
        }
        const Outcome got = open_file(copy->path());
        close();
        if (got.result == Opened::Ok) {
            Log::warning("prefs: " + file + " cannot be written (" + why.reason +
                         "); read it, changes will not be saved");
        } else if (got.result == Opened::Damaged) {
            cache.clear();
            const Salvage s = salvage(copy->path(), cache);
            Log::warning("prefs: " + file + " is damaged (" + got.reason +
                         ") and cannot be written; kept " + entries(s.kept) + ", dropped " +
                         std::to_string(s.dropped) +
                         "; changes will not be saved and the file is left as it is");
        } else {
            cache.clear();
            Log::error("prefs: cannot read " + file + " (" + got.reason +
                       "); using an in-memory store");
        }
        open_memory();
    }

    void report_save_error() {
        if (save_error_logged) return;
        // Keep the value for this session; say so once rather than on every write.
        save_error_logged = true;
        Log::error("prefs: cannot save to " + path + " (" + sqlite3_errmsg(db) +
                   "); further save errors are not reported");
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

    // One record and its values under a savepoint, so it is written whole or not at all, and
    // joins an open transaction.
    void add_record(const Record& record) {
        std::lock_guard lock(mutex);
        if (!db) return;
        if (!records_ready) {
            records_ready =
                run(db, kCreateRecords) == SQLITE_OK && run(db, kCreateRecordValues) == SQLITE_OK;
            if (!records_ready) {
                report_save_error();
                return;
            }
        }
        bool ok = run(db, "SAVEPOINT add_record") == SQLITE_OK;
        sqlite3_stmt* stmt = nullptr;
        ok = ok && sqlite3_prepare_v2(db, "INSERT INTO records (name) VALUES (?1)", -1, &stmt,
                                      nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_bind_text64(stmt, 1, record.name.c_str(), record.name.size(), SQLITE_STATIC,
                                SQLITE_UTF8);
            ok = sqlite3_step(stmt) == SQLITE_DONE;
        }
        sqlite3_finalize(stmt);
        stmt = nullptr;
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        ok = ok && sqlite3_prepare_v2(db,
                                      "INSERT INTO record_values (record, seq, key, value)"
                                      " VALUES (?1, ?2, ?3, ?4)",
                                      -1, &stmt, nullptr) == SQLITE_OK;
        for (std::size_t i = 0; ok && i < record.values.size(); ++i) {
            const auto& [key, value] = record.values[i];
            sqlite3_bind_int64(stmt, 1, id);
            sqlite3_bind_int64(stmt, 2, static_cast<sqlite3_int64>(i));
            sqlite3_bind_text64(stmt, 3, key.c_str(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            sqlite3_bind_int(stmt, 4, value);
            ok = sqlite3_step(stmt) == SQLITE_DONE;
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        if (ok) ok = run(db, "RELEASE add_record") == SQLITE_OK;
        if (!ok) {
            report_save_error();
            run(db, "ROLLBACK TO add_record");
            run(db, "RELEASE add_record");
        }
    }

    std::vector<Record> records() const {
        std::lock_guard lock(mutex);
        std::vector<Record> out;
        if (!db) return out;
        std::size_t skipped = 0;
        sqlite3_int64 last = 0;
        bool bad = false;  // the record being read has a row we did not write
        auto close_record = [&] {
            if (bad && !out.empty()) {
                out.pop_back();
                ++skipped;
            }
            bad = false;
        };
        // No records table yet reads as no records.
        run(db, kSelectRecords, [&](sqlite3_stmt* s) {
            const sqlite3_int64 id = sqlite3_column_int64(s, 0);
            if (out.empty() || id != last) {
                close_record();
                last = id;
                out.push_back({column_string(s, 1), {}});
                bad = sqlite3_column_type(s, 1) != SQLITE_TEXT;
            }
            if (sqlite3_column_type(s, 2) == SQLITE_NULL) return;  // a record without values
            const sqlite3_int64 v = sqlite3_column_int64(s, 3);
            if (sqlite3_column_type(s, 2) != SQLITE_TEXT ||
                sqlite3_column_type(s, 3) != SQLITE_INTEGER || v < INT_MIN || v > INT_MAX) {
                bad = true;
                return;
            }
            out.back().values.emplace_back(column_string(s, 2), static_cast<int>(v));
        });
        close_record();
        if (skipped > 0) {
            Log::warning("prefs: ignored " + std::to_string(skipped) +
                         " record(s) that could not be read in " + path);
        }
        return out;
    }

    void set(std::string_view key, Value value) {
        std::lock_guard lock(mutex);
        if (!store(key, value) && upsert) report_save_error();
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

Prefs::Prefs(const std::string& path, Mode mode) : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
    impl_->open(path, mode);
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

void Prefs::transaction(const std::function<void()>& writes) {
    Impl& m = *impl_;
    Cache before;
    bool outermost = false;
    {
        std::lock_guard lock(m.mutex);
        outermost = m.transaction_depth++ == 0;
        if (outermost) {
            before = m.cache;
            if (m.db) run(m.db, "BEGIN IMMEDIATE");
        }
    }
    try {
        writes();
    } catch (...) {
        std::lock_guard lock(m.mutex);
        if (--m.transaction_depth == 0) {
            if (m.db) run(m.db, "ROLLBACK");
            m.cache = std::move(before);
        }
        throw;
    }
    std::lock_guard lock(m.mutex);
    if (--m.transaction_depth != 0 || !m.db) return;
    if (run(m.db, "COMMIT") != SQLITE_OK) {
        run(m.db, "ROLLBACK");
        // The values stay for this session, as a failed single write's do.
        m.report_save_error();
    }
}

void Prefs::add_record(const Record& record) {
    impl_->add_record(record);
}

std::vector<Prefs::Record> Prefs::records() const {
    return impl_->records();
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
