#include "platform/prefs/prefs.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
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

constexpr const char* kSelectAll = "SELECT key, type, value, rowid FROM prefs";

// How many save_pending() calls (frames) pass before a save that failed is tried again when
// nothing else is written meanwhile: a few times a second.
constexpr int kRetryEvery = 15;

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
    // Where the session's writes go.
    enum class Saving {
        File,   // to the open file
        Later,  // to the file once it can be opened for writing (not made yet, or a full disk)
        Never,  // nowhere: the session's changes last for the session only
    };

    std::string path;
    mutable std::mutex mutex;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    Cache cache;
    Saving saving = Saving::Never;
    // Keys whose cached value the file does not hold yet, and records not in it yet (with
    // Saving::Never, every record of the session). All of them go in the next commit together.
    std::set<std::string, std::less<>> pending;
    std::vector<Record> pending_records;
    // Rows of the file that could not be read: dropped by the first commit, after a copy of the
    // file is kept.
    std::vector<sqlite3_int64> bad_rows;
    bool copy_first = false;
    bool writes_ready = false;  // this connection has put the file in WAL mode
    bool table_ready = false;   // the file holds the prefs table
    bool records_ready = false;
    std::int32_t store_id = 0;  // written into the header at every commit
    std::string failing;        // the save error already reported; empty while saves go through
    int transaction_depth = 0;
    std::map<std::string, std::pair<int, int>, std::less<>> limits;
    int calls_to_retry = 0;
    std::atomic<bool> waiting{false};  // anything unsaved; read without the lock by save_pending

    ~Impl() {
        if (waiting.load()) {
            std::lock_guard lock(mutex);
            flush();
            if (waiting.load()) {
                Log::error("prefs: " + std::to_string(unsaved_count()) +
                           " change(s) could not be saved to " + path + " (" + failing + ")");
            }
        }
        close();
    }

    void close() {
        sqlite3_finalize(upsert);
        upsert = nullptr;
        sqlite3_close_v2(db);
        db = nullptr;
        records_ready = false;
        writes_ready = false;
        table_ready = false;
    }

    std::size_t unsaved_count() const {
        return saving == Saving::Never ? 0 : pending.size() + pending_records.size();
    }

    void set_persist_wal(bool on) {
        int flag = on ? 1 : 0;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &flag);
    }

    // Checks that the file holds our table exactly as we make it (or nothing at all yet), and
    // nothing that acts on it: a changed CHECK, an extra unique index or a trigger would make
    // writes fail or vanish.
    Outcome check_schema(const std::string& file, bool& has_table) {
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
        has_table = false;
        if (rc != SQLITE_OK) return failure(db, rc, file);
        if (objects == 0) return {};
        if (!prefs_sql) return {Opened::Damaged, "not a preference store"};
        if (*prefs_sql != ours) return {Opened::Damaged, "unexpected table layout"};
        if (!stranger.empty()) return {Opened::Damaged, "unexpected " + stranger};
        has_table = true;
        return {};
    }

    // Reads every row into `into`; a row the store cannot read is left out, named in the log,
    // and remembered to be dropped (after a copy) at the first write.
    Outcome load(const std::string& file, Cache& into) {
        std::vector<std::string> named;
        std::size_t skipped = 0;
        const int rc = run(db, kSelectAll, [&](sqlite3_stmt* s) {
            std::string why;
            if (auto row = read_row(s, 0, &why)) {
                into.insert_or_assign(std::move(row->first), std::move(row->second));
                return;
            }
            ++skipped;
            bad_rows.push_back(sqlite3_column_int64(s, 3));
            if (named.size() < 8) named.push_back(key_for_log(s, 0) + " (" + why + ")");
        });
        if (rc != SQLITE_OK) return failure(db, rc, file);
        if (skipped > 0) {
            std::string list;
            for (const std::string& n : named)
                list += (list.empty() ? "" : ", ") + n;
            if (skipped > named.size()) list += ", ...";
            Log::warning("prefs: ignored " + entries(skipped) + " that could not be read in " +
                         file + ": " + list + "; a copy of the store is kept before it is written");
            copy_first = true;
        }
        return {};
    }

    // Opens the existing `file`, checks it through and reads every row into `into`. Writes
    // nothing: the file is made ready for writing at the first commit.
    Outcome open_file(const std::string& file, Cache& into, bool check_log) {
        bad_rows.clear();
        // The store's number as the main file has it, before SQLite reads the log over it.
        const std::uint32_t own = check_log && has_log(file) ? header_user_version(file) : 0;
        int rc = open_db(file, SQLITE_OPEN_READWRITE, &db);
        if (rc != SQLITE_OK) return failure(db, rc, file);
        // SQLite falls back to reading a file it may not write; such a file is read from a copy.
        if (sqlite3_db_readonly(db, "main") == 1) return {Opened::CannotWrite, "read-only file"};
        // Until the file has passed its checks, SQLite must not delete the -wal and -shm files
        // when we close it: they go aside with a bad file rather than vanish.
        set_persist_wal(true);

        std::int64_t version = 0;
        rc = run(db, "PRAGMA user_version",
                 [&](sqlite3_stmt* s) { version = sqlite3_column_int64(s, 0); });
        if (own != 0 && (rc != SQLITE_OK || static_cast<std::uint32_t>(version) != own)) {
            return {Opened::ForeignLog, "its -wal log was written by another store"};
        }
        if (rc != SQLITE_OK) return failure(db, rc, file);

        // The whole file is read before anything is written to it, so a bad file is moved
        // aside exactly as it was found. A preference store is a few pages; a full check is cheap.
        std::string verdict;
        rc = run(db, "PRAGMA integrity_check", [&](sqlite3_stmt* s) {
            if (verdict.empty()) verdict = column_string(s, 0);
        });
        if (rc != SQLITE_OK) return failure(db, rc, file);
        if (verdict != "ok") return {Opened::Damaged, one_line("integrity check: " + verdict)};
        bool has_table = false;
        if (Outcome schema = check_schema(file, has_table); schema.result != Opened::Ok)
            return schema;
        if (has_table) {
            if (Outcome got = load(file, into); got.result != Opened::Ok) return got;
        }

        set_persist_wal(false);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        table_ready = has_table;
        store_id = static_cast<std::int32_t>(version);
        if (store_id <= 0) store_id = new_store_id();
        return {};
    }

    static std::int32_t new_store_id() {
        std::random_device rd;
        std::uniform_int_distribution<std::int32_t> pick(1, INT32_MAX);
        return pick(rd);
    }

    // Write-ahead log with synchronous=NORMAL: a commit has been written to the log with
    // write() before it returns, so it survives the process being killed at any point after
    // that; only a power cut or OS crash can lose the last few commits, which is fine for
    // settings and spares an fsync on every slider move. If the file system cannot do WAL,
    // SQLite stays in rollback-journal mode, which is just as safe.
    void prepare_writes() {
        if (copy_first) {
            copy_first = false;
            std::string why;
            if (const std::optional<std::string> dest = keep_copy(path, why)) {
                Log::warning("prefs: kept a copy of " + path + " as " + *dest +
                             " before writing to it");
            } else {
                Log::error("prefs: cannot keep a copy of " + path + " (" + why +
                           ") before writing to it");
            }
        }
        std::string journal;
        run(db, "PRAGMA journal_mode", [&](sqlite3_stmt* s) { journal = column_string(s, 0); });
        if (journal != "wal") {
            std::error_code ec;
            // A file with nothing in it yet has nothing to protect: switching it to WAL (which
            // writes its first page) needs no syncs.
            const bool empty = fs::file_size(path, ec) == 0 && !ec;
            if (empty) run(db, "PRAGMA synchronous = OFF");
            run(db, "PRAGMA journal_mode = WAL");
        }
        run(db, "PRAGMA synchronous = NORMAL");
        // The log is folded into the file every 100 pages (a few dozen commits) and cut back to
        // 256 KB, rather than SQLite's 4 MB: a store this small has no use for a larger log, and
        // on a nearly full disk the log must not be what fills it.
        run(db, "PRAGMA wal_autocheckpoint = 100");
        run(db, "PRAGMA journal_size_limit = 262144");
        writes_ready = true;
    }

    // Opens the file for writing once it can be: makes a fresh store, or reads what is there
    // (keeping every value of the session) after a full disk kept it shut.
    bool attach(std::string& error) {
        Outcome out;
        if (!path_taken(path)) {
            const int rc = open_db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db);
            if (rc != SQLITE_OK) out = failure(db, rc, path);
            // Our own fresh file: closing folds the log into it as usual.
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
            store_id = new_store_id();
        } else {
            Cache found;
            out = open_file(path, found, true);
            if (out.result == Opened::Ok) {
                for (auto& [key, value] : found)
                    cache.emplace(key, std::move(value));
            }
        }
        if (out.result == Opened::Ok) {
            saving = Saving::File;
            return true;
        }
        close();
        error = out.reason;
        if (!out.passing) {
            Log::error("prefs: cannot save to " + path + " (" + out.reason +
                       "); changes will not be saved");
            failing = out.reason;
            saving = Saving::Never;
            waiting = false;
        }
        return false;
    }

    // One commit of every unsaved value and record. On failure all of them stay unsaved, in
    // memory, for the next try; the file holds none of them.
    bool flush() {
        if (saving == Saving::Never) return true;
        if (pending.empty() && pending_records.empty() && bad_rows.empty()) {
            waiting = false;
            return true;
        }
        std::string error;
        if (saving == Saving::Later && !attach(error)) return failed(error);
        if (saving == Saving::Never) return true;
        if (!writes_ready) prepare_writes();

        int rc = SQLITE_OK;
        auto step = [&](int r) {
            if (rc == SQLITE_OK && r != SQLITE_OK && r != SQLITE_DONE) {
                rc = r;
                error = describe(db, r);
            }
            return rc == SQLITE_OK;
        };
        const bool had_table = table_ready;
        step(run(db, "BEGIN IMMEDIATE"));
        if (rc == SQLITE_OK && !table_ready) step(run(db, kCreateTable));
        if (rc == SQLITE_OK && !upsert)
            step(sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr));
        for (auto it = pending.begin(); rc == SQLITE_OK && it != pending.end(); ++it)
            step(store(*it, cache.find(*it)->second));
        for (std::size_t i = 0; rc == SQLITE_OK && i < bad_rows.size(); ++i) {
            const std::string sql =
                "DELETE FROM prefs WHERE rowid = " + std::to_string(bad_rows[i]);
            step(run(db, sql.c_str()));
        }
        if (rc == SQLITE_OK && !pending_records.empty()) write_records(step);
        if (rc == SQLITE_OK) {
            const std::string sql = "PRAGMA user_version = " + std::to_string(store_id);
            step(run(db, sql.c_str()));
        }
        if (rc == SQLITE_OK) step(run(db, "COMMIT"));
        if (rc != SQLITE_OK) {
            if (!sqlite3_get_autocommit(db)) run(db, "ROLLBACK");
            // On a full disk the log itself may hold the room a commit needs: fold it into the
            // file and cut it back before the next try (harmless if that fails too).
            if (error == "disk full") {
                sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                          nullptr);
            }
            if (!had_table) {
                // The table went with the rollback; the statement made for it goes too.
                table_ready = false;
                records_ready = false;
                sqlite3_finalize(upsert);
                upsert = nullptr;
            }
            return failed(error);
        }
        table_ready = true;
        const std::size_t saved = pending.size() + pending_records.size();
        pending.clear();
        pending_records.clear();
        bad_rows.clear();
        waiting = false;
        if (!failing.empty()) {
            Log::info("prefs: saved " + std::to_string(saved) + " change(s) to " + path +
                      " that had waited (" + failing + ")");
            failing.clear();
        }
        return true;
    }

    // A commit that did not go through: said once, with its real cause, until one does.
    bool failed(const std::string& error) {
        if (saving == Saving::Never) return true;
        waiting = true;
        calls_to_retry = kRetryEvery;
        if (failing.empty()) {
            failing = error;
            Log::error("prefs: cannot save to " + path + " (" + error + "); keeping " +
                       std::to_string(unsaved_count()) +
                       " unsaved change(s) in memory and saving them when it can be written");
        }
        return false;
    }

    void write_records(const std::function<bool(int)>& step) {
        if (!records_ready) {
            if (!step(run(db, kCreateRecords)) || !step(run(db, kCreateRecordValues))) return;
            records_ready = true;
        }
        sqlite3_stmt* rec = nullptr;
        sqlite3_stmt* val = nullptr;
        bool ok = step(sqlite3_prepare_v2(db, "INSERT INTO records (name) VALUES (?1)", -1, &rec,
                                          nullptr)) &&
                  step(sqlite3_prepare_v2(db,
                                          "INSERT INTO record_values (record, seq, key, value)"
                                          " VALUES (?1, ?2, ?3, ?4)",
                                          -1, &val, nullptr));
        for (std::size_t r = 0; ok && r < pending_records.size(); ++r) {
            const Record& record = pending_records[r];
            sqlite3_bind_text64(rec, 1, record.name.c_str(), record.name.size(), SQLITE_STATIC,
                                SQLITE_UTF8);
            ok = step(sqlite3_step(rec));
            sqlite3_reset(rec);
            const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
            for (std::size_t i = 0; ok && i < record.values.size(); ++i) {
                const auto& [key, value] = record.values[i];
                sqlite3_bind_int64(val, 1, id);
                sqlite3_bind_int64(val, 2, static_cast<sqlite3_int64>(i));
                sqlite3_bind_text64(val, 3, key.c_str(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
                sqlite3_bind_int(val, 4, value);
                ok = step(sqlite3_step(val));
                sqlite3_reset(val);
            }
        }
        sqlite3_finalize(rec);
        sqlite3_finalize(val);
        // A rollback takes the tables made in it.
        if (!ok) records_ready = false;
    }

    void open(const std::string& file, Mode mode) {
        if (file == kMemoryPath) return;
        if (mode == Mode::ReadOnly) {
            read_copy(file, {Opened::CannotWrite, "opened read-only"}, false);
            return;
        }
        std::error_code ec;
        const fs::path parent = fs::path(file).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);
        if (!path_taken(file)) {
            // A fresh store: the file is made by the first commit, with all of it.
            const fs::path folder = parent.empty() ? fs::path(".") : parent;
            std::string why;
            if (!fs::is_directory(folder, ec)) {
                why = "its folder cannot be made";
            } else if (access(folder.c_str(), W_OK | X_OK) != 0) {
                why = std::strerror(errno);
            }
            if (!why.empty()) {
                Log::error("prefs: cannot open " + file + " (" + why +
                           "); using an in-memory store");
                return;
            }
            saving = Saving::Later;
            return;
        }
        Outcome out = open_file(file, cache, true);
        if (out.result == Opened::ForeignLog) {
            close();
            cache.clear();
            drop_foreign_log(file);
            out = open_file(file, cache, false);
        }
        if (out.result == Opened::Ok) {
            saving = Saving::File;
            return;
        }
        close();
        cache.clear();
        bad_rows.clear();
        copy_first = false;
        if (out.result == Opened::Damaged) {
            replace_damaged(file, out.reason);
            return;
        }
        read_copy(file, out, true);
    }

    // A log from another store would lay that store's pages over ours: it is kept aside with a
    // copy of the file, and the file is read as its own pages have it.
    void drop_foreign_log(const std::string& file) {
        std::string why;
        const std::optional<std::string> dest = keep_copy(file, why);
        std::error_code ec;
        fs::remove(file + "-wal", ec);
        fs::remove(file + "-shm", ec);
        Log::warning("prefs: the -wal log beside " + file + " was written by another store; " +
                     (dest ? "kept it with a copy of the store as " + *dest
                           : "could not keep a copy (" + why + ")") +
                     " and read the store without it");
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
            return;
        }
        if (anything) {
            Log::warning("prefs: " + file + " was damaged (" + reason + "); moved it to " + *dest +
                         " and started a fresh store with what could be read: " + counts);
        } else {
            Log::warning("prefs: " + file + " was unreadable (" + reason + "); moved it to " +
                         *dest + " and started a fresh store");
        }
        // The fresh file is made, with what was salvaged, in one commit.
        saving = Saving::Later;
        for (const auto& [key, value] : cache)
            pending.insert(key);
        if (!cache.empty()) {
            waiting = true;
            flush();
        }
    }

    // A store that cannot be opened for writing where it is: read everything from a private
    // copy and leave the file as it is. A passing cause (a full disk) leaves the session's
    // changes waiting to be saved when the file takes writes; any other keeps them in memory.
    void read_copy(const std::string& file, const Outcome& why, bool may_write) {
        const bool later = may_write && why.passing;
        if (!path_taken(file)) {
            Log::error("prefs: cannot open " + file + " (" + why.reason +
                       "); using an in-memory store");
            return;
        }
        std::string copy_error;
        bool unreadable = false;
        std::optional<PrivateCopy> copy = PrivateCopy::make(file, copy_error, unreadable);
        if (!copy) {
            // The file is left where it is, whatever it holds: it may be the player's progress.
            if (unreadable) {
                Log::error("prefs: " + file + " cannot be read (" + copy_error +
                           "); using an in-memory store, changes will not be saved and the file "
                           "is left as it is");
            } else {
                Log::error("prefs: cannot open " + file + " (" + why.reason + "; " + copy_error +
                           "); using an in-memory store");
            }
            return;
        }
        const Outcome got = open_file(copy->path(), cache, false);
        close();
        bad_rows.clear();
        copy_first = false;
        if (got.result == Opened::Ok) {
            if (later) {
                failing = why.reason;
                saving = Saving::Later;
                Log::error("prefs: " + file + " cannot be written now (" + why.reason +
                           "); read it, and changes are saved when it can be written");
            } else {
                Log::warning("prefs: " + file + " cannot be written (" + why.reason +
                             "); read it, changes will not be saved");
            }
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
    }

    // Writes one key through the prepared statement, inside the open commit.
    int store(std::string_view key, const Value& value) {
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
        return rc;
    }

    void add_record(const Record& record) {
        std::lock_guard lock(mutex);
        pending_records.push_back(record);
        if (saving == Saving::Never) return;
        waiting = true;
        if (transaction_depth == 0) flush();
    }

    std::vector<Record> records() const {
        std::lock_guard lock(mutex);
        std::vector<Record> out;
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
        if (db) {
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
        }
        if (skipped > 0) {
            Log::warning("prefs: ignored " + std::to_string(skipped) +
                         " record(s) that could not be read in " + path);
        }
        out.insert(out.end(), pending_records.begin(), pending_records.end());
        return out;
    }

    // Brings an integer within its limits; true when it was outside.
    bool clamp(std::string_view key, int& v) const {
        auto it = limits.find(key);
        if (it == limits.end()) return false;
        const int c = std::clamp(v, it->second.first, it->second.second);
        if (c == v) return false;
        v = c;
        return true;
    }

    std::string range_of(std::string_view key) const {
        const auto& [lo, hi] = limits.find(key)->second;
        return std::to_string(lo) + ".." + std::to_string(hi);
    }

    void set(std::string_view key, Value value) {
        std::lock_guard lock(mutex);
        if (int* i = std::get_if<int>(&value)) {
            const int asked = *i;
            if (clamp(key, *i)) {
                Log::warning("prefs: \"" + std::string(key) + "\" set to " + std::to_string(asked) +
                             ", outside " + range_of(key) + "; kept " + std::to_string(*i));
            }
        }
        auto it = cache.find(key);
        if (it != cache.end()) {
            it->second = std::move(value);
        } else {
            it = cache.emplace(std::string(key), std::move(value)).first;
        }
        if (saving == Saving::Never) return;
        pending.insert(it->first);
        waiting = true;
        if (transaction_depth == 0) flush();
    }

    void limit_int(std::string_view key, int lo, int hi) {
        std::lock_guard lock(mutex);
        limits.insert_or_assign(std::string(key), std::pair{lo, std::max(lo, hi)});
        auto it = cache.find(key);
        if (it == cache.end()) return;
        int* v = std::get_if<int>(&it->second);
        if (!v) return;
        const int was = *v;
        if (!clamp(key, *v)) return;
        Log::warning("prefs: \"" + std::string(key) + "\" in " + path + " was " +
                     std::to_string(was) + ", outside " + range_of(key) + "; read as " +
                     std::to_string(*v));
        if (saving == Saving::Never) return;
        // Saved so with the next write, after a copy of the file as it was is kept.
        pending.insert(it->first);
        copy_first = true;
        waiting = true;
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
    Cache cache_before;
    std::set<std::string, std::less<>> pending_before;
    std::size_t records_before = 0;
    {
        std::lock_guard lock(m.mutex);
        if (m.transaction_depth++ == 0) {
            cache_before = m.cache;
            pending_before = m.pending;
            records_before = m.pending_records.size();
        }
    }
    try {
        writes();
    } catch (...) {
        std::lock_guard lock(m.mutex);
        if (--m.transaction_depth == 0) {
            m.cache = std::move(cache_before);
            m.pending = std::move(pending_before);
            m.pending_records.resize(records_before);
            m.waiting = !m.pending.empty() || !m.pending_records.empty();
        }
        throw;
    }
    std::lock_guard lock(m.mutex);
    if (--m.transaction_depth == 0) m.flush();
}

void Prefs::limit_int(std::string_view key, int min, int max) {
    impl_->limit_int(key, min, max);
}

bool Prefs::save_pending() {
    Impl& m = *impl_;
    if (!m.waiting.load(std::memory_order_relaxed)) return true;
    std::lock_guard lock(m.mutex);
    if (m.transaction_depth == 0 && --m.calls_to_retry <= 0) m.flush();
    return !m.waiting.load();
}

std::size_t Prefs::unsaved() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->unsaved_count();
}

void Prefs::make_durable() {
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    if (!m.db || m.transaction_depth != 0) return;
    // TRUNCATE syncs the log, copies it into the file, syncs the file and empties the log.
    run(m.db, "PRAGMA wal_checkpoint(TRUNCATE)");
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
