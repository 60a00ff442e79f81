#include "platform/prefs/prefs_file.h"

#include <stdlib.h>  // mkdtemp

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string_view>
#include <system_error>

namespace engine::prefs_file {
namespace {

namespace fs = std::filesystem;

bool is_regular_file(const std::string& file) {
    std::error_code ec;
    return fs::is_regular_file(fs::status(file, ec));
}

// Reads one stored value back by its type; nullopt when the two do not agree, with what is wrong
// in `why` (if given).
std::optional<Prefs::Value> decode(const std::string& type, sqlite3_stmt* stmt, int col,
                                   std::string* why) {
    auto bad = [&](std::string text) -> std::optional<Prefs::Value> {
        if (why) *why = std::move(text);
        return std::nullopt;
    };
    const int storage = sqlite3_column_type(stmt, col);
    auto held = [&] {
        switch (storage) {
            case SQLITE_NULL:
                return std::string("NULL");
            case SQLITE_BLOB:
                return std::string("a blob");
            case SQLITE_TEXT:
                return std::string("text");
            case SQLITE_FLOAT:
                return std::string("a fraction");
            default:
                return std::string("a number");
        }
    };
    if (type == "int") {
        if (storage == SQLITE_FLOAT) {
            // Another tool may have written the number as a real: 465.0 is still 465.
            const double d = sqlite3_column_double(stmt, col);
            if (!(d >= INT_MIN && d <= INT_MAX) || d != std::trunc(d)) {
                char text[32];
                std::snprintf(text, sizeof text, "%.17g", d);
                return bad(std::string("the integer holds ") + text);
            }
            return Prefs::Value(static_cast<int>(d));
        }
        if (storage != SQLITE_INTEGER) return bad("the integer holds " + held());
        const sqlite3_int64 v = sqlite3_column_int64(stmt, col);
        if (v < INT_MIN || v > INT_MAX) return bad(std::to_string(v) + " is too large");
        return Prefs::Value(static_cast<int>(v));
    }
    if (type == "float") {
        // SQLite cannot hold a NaN and stores NULL in its place; give the NaN back.
        if (storage == SQLITE_NULL) return Prefs::Value(std::numeric_limits<float>::quiet_NaN());
        if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER)
            return bad("the number holds " + held());
        // Every float is exactly representable as a double, so this is the value that was set.
        return Prefs::Value(static_cast<float>(sqlite3_column_double(stmt, col)));
    }
    if (type == "string") {
        if (storage != SQLITE_TEXT) return bad("the text holds " + held());
        return Prefs::Value(column_string(stmt, col));
    }
    return bad("unknown type '" + type.substr(0, 40) + "'");
}

}  // namespace

bool path_taken(const std::string& file) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(file, ec));
}

Outcome classify(int rc, std::string reason, const std::string& file) {
    switch (rc & 0xff) {
        case SQLITE_READONLY:
            // A read-only folder: SQLite cannot make the files it reads a store through.
            return {Opened::CannotWrite, std::move(reason)};
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            // An existing file we may not write, or not even read; which of the two shows when
            // it is copied. Anything else (a directory in the way, a missing parent) is not the
            // file's fault.
            if (is_regular_file(file)) return {Opened::CannotWrite, std::move(reason)};
            return {Opened::Failed, std::move(reason)};
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_INTERRUPT:
        case SQLITE_NOLFS:
        case SQLITE_PROTOCOL:
            // The machine, not the file: leave it as it is.
            return {Opened::Failed, std::move(reason)};
        default:
            // NOTADB, CORRUPT and FORMAT, and the plain errors of a file SQLite cannot make
            // sense of ("unsupported file format", a schema that does not parse): our own
            // statements are fixed, so these come from the file.
            return {Opened::Damaged, std::move(reason)};
    }
}

std::string describe(sqlite3* db, int rc) {
    const int sys = db ? sqlite3_system_errno(db) : 0;
    if ((rc & 0xff) == SQLITE_FULL || sys == ENOSPC || sys == EDQUOT) return "disk full";
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

Outcome failure(sqlite3* db, int rc, const std::string& file) {
    Outcome out = classify(rc, describe(db, rc), file);
    switch (rc & 0xff) {
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_INTERRUPT:
        case SQLITE_PROTOCOL:
            out.passing = true;
            break;
        default:
            break;
    }
    return out;
}

int open_db(const std::string& file, int flags, sqlite3** db, bool uri) {
    // This SQLite reads names that start with "file:" as URIs; a file called so is still a file.
    const std::string name = !uri && file.rfind("file:", 0) == 0 ? "./" + file : file;
    const int rc = sqlite3_open_v2(name.c_str(), db, flags | (uri ? SQLITE_OPEN_URI : 0), nullptr);
    if (rc != SQLITE_OK) return rc;
    sqlite3_extended_result_codes(*db, 1);
    sqlite3_busy_timeout(*db, 2000);
    // The file may come from anywhere: its schema runs no functions with side effects, nothing
    // can write to the schema, and cell sizes are checked as pages are read.
    sqlite3_db_config(*db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(*db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    run(*db, "PRAGMA cell_size_check = ON");
    // Until the file has passed its checks, closing it must not fold its log into it.
    sqlite3_db_config(*db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return SQLITE_OK;
}

int run(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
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

std::optional<std::pair<std::string, Prefs::Value>> read_row(sqlite3_stmt* stmt, int col,
                                                             std::string* why) {
    // The store binds every key as text; a NULL or a blob is not a key it wrote.
    if (sqlite3_column_type(stmt, col) != SQLITE_TEXT) {
        if (why) *why = "the key is not text";
        return std::nullopt;
    }
    std::optional<Prefs::Value> value = decode(column_string(stmt, col + 1), stmt, col + 2, why);
    if (!value) return std::nullopt;
    return std::pair{column_string(stmt, col), std::move(*value)};
}

std::string key_for_log(sqlite3_stmt* stmt, int col) {
    if (sqlite3_column_type(stmt, col) != SQLITE_TEXT) return "a row without a key";
    std::string key = column_string(stmt, col);
    if (key.size() > 60) key = key.substr(0, 60) + "...";
    for (char& c : key) {
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    }
    return "\"" + key + "\"";
}

Salvage salvage(const std::string& file, Cache& into) {
    Salvage out;
    sqlite3* db = nullptr;
    if (open_db(file, SQLITE_OPEN_READONLY, &db) != SQLITE_OK) {
        sqlite3_close_v2(db);
        out.incomplete = true;
        return out;
    }
    // Rows come only from a real table: a view of that name could run anything.
    bool is_table = false;
    const int rc = run(db, "SELECT type FROM sqlite_master WHERE name = 'prefs'",
                       [&](sqlite3_stmt* s) { is_table |= column_string(s, 0) == "table"; });
    if (rc != SQLITE_OK) out.incomplete = true;
    if (!is_table) {
        sqlite3_close_v2(db);
        return out;
    }

    // A damaged page ends a scan where it lies; reading from both ends gets the rows on either
    // side of it. The second pass stops where it meets the rows the first one read.
    std::set<sqlite3_int64> seen;
    bool first = true;
    for (const char* sql : {"SELECT rowid, key, type, value FROM prefs ORDER BY rowid",
                            "SELECT rowid, key, type, value FROM prefs ORDER BY rowid DESC"}) {
        sqlite3_stmt* stmt = nullptr;
        int step = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        bool met = false;
        if (step == SQLITE_OK) {
            while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
                if (!seen.insert(sqlite3_column_int64(stmt, 0)).second) {
                    met = true;
                    break;
                }
                auto row = read_row(stmt, 1, nullptr);
                if (row && into.emplace(std::move(*row)).second) {
                    ++out.kept;
                } else {
                    ++out.dropped;
                }
            }
        }
        sqlite3_finalize(stmt);
        // A rowid seen twice in one pass is a loop in a damaged tree: that pass ends there.
        const bool whole = step == SQLITE_DONE || (met && !first);
        if (first && whole) break;
        out.incomplete = !whole;
        first = false;
    }
    sqlite3_close_v2(db);
    return out;
}

namespace {

constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

// The first of "FILE.corrupt", "FILE.corrupt.1"... that neither a file nor its sidecars use.
std::optional<std::string> free_copy_name(const std::string& file) {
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
    return dest;
}

}  // namespace

std::optional<std::string> move_aside(const std::string& file) {
    const std::optional<std::string> dest = free_copy_name(file);
    if (!dest) return std::nullopt;
    std::error_code ec;
    fs::rename(file, *dest, ec);
    if (ec) return std::nullopt;
    // A stale journal or log left beside the fresh file would be replayed into it, so a sidecar
    // that cannot be moved is deleted instead.
    for (const char* s : kSidecars) {
        const std::string side = file + s;
        if (!path_taken(side)) continue;
        fs::rename(side, *dest + s, ec);
        if (ec) fs::remove(side, ec);
    }
    return dest;
}

std::optional<std::string> keep_copy(const std::string& file, std::string& why) {
    const std::optional<std::string> dest = free_copy_name(file);
    if (!dest) {
        why = "no free name for a copy";
        return std::nullopt;
    }
    // The -shm index is not kept: SQLite rebuilds it from the log.
    for (const char* suffix : {"", "-wal", "-journal"}) {
        const std::string from = file + suffix;
        if (*suffix && !path_taken(from)) continue;
        std::error_code ec;
        if (!fs::copy_file(from, *dest + suffix, ec)) {
            why = ec.message();
            for (const char* s : {"", "-wal", "-journal"})
                fs::remove(*dest + s, ec);
            return std::nullopt;
        }
    }
    return dest;
}

std::uint32_t header_user_version(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char head[100] = {};
    if (!in.read(head, sizeof head)) return 0;
    if (std::string_view(head, 16) != std::string_view("SQLite format 3\0", 16)) return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(head + 60);
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           std::uint32_t{b[3]};
}

bool has_log(const std::string& file) {
    std::error_code ec;
    const auto size = fs::file_size(file + "-wal", ec);
    return !ec && size > 32;  // more than a log's header: frames to replay
}

PrivateCopy::PrivateCopy(std::string dir, std::string path)
    : dir_(std::move(dir)), path_(std::move(path)) {}

PrivateCopy::PrivateCopy(PrivateCopy&& other) noexcept
    : dir_(std::exchange(other.dir_, {})), path_(std::move(other.path_)) {}

PrivateCopy::~PrivateCopy() {
    if (dir_.empty()) return;
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::optional<PrivateCopy> PrivateCopy::make(const std::string& file, std::string& why,
                                             bool& unreadable) {
    unreadable = false;
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec) tmp = "/tmp";
    std::string dir = (tmp / "sniper-prefs-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        why = "no private folder for a copy: " + std::string(std::strerror(errno));
        return std::nullopt;
    }
    PrivateCopy copy(dir, (fs::path(dir) / "prefs.db").string());
    // The -shm index is not copied: SQLite rebuilds it from the log.
    for (const char* suffix : {"", "-wal", "-journal"}) {
        const std::string from = file + suffix;
        if (*suffix && !path_taken(from)) continue;
        if (!fs::copy_file(from, copy.path_ + suffix, ec)) {
            why = "cannot read " + from + ": " + ec.message();
            unreadable = true;
            return std::nullopt;
        }
        // The copy takes the file's permissions; it is ours to write.
        fs::permissions(copy.path_ + suffix, fs::perms::owner_read | fs::perms::owner_write, ec);
    }
    return copy;
}

}  // namespace engine::prefs_file
