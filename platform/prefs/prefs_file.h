#pragma once
// The file side of the preference store: opening an SQLite file we did not write ourselves,
// reading rows back by the store's rules, salvaging what is left of a damaged file, and moving a
// bad file out of the way. Used by prefs.cpp only.

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/prefs/prefs.h"

namespace engine::prefs_file {

using Cache = std::map<std::string, Prefs::Value, std::less<>>;

// How an attempt to open a file went.
enum class Opened {
    Ok,           // read-write and loaded
    CannotWrite,  // the file or its folder refuses writes: read it from a copy
    Damaged,      // the file is not a usable store: move it aside and start again
    Failed,       // could not open for some other reason (busy, out of memory, I/O): leave it alone
    ForeignLog,   // the write-ahead log beside the file was written by another store
};

struct Outcome {
    Opened result = Opened::Ok;
    std::string reason;
    // The cause will likely pass (a full disk, a busy or failing device, memory): try again later.
    bool passing = false;
};

// What an SQLite error says for the player's log: "disk full" for a full disk or quota, whatever
// the call that met it reports; else SQLite's own message.
std::string describe(sqlite3* db, int rc);

// True when anything (a file, a folder, a dangling link) has this name.
bool path_taken(const std::string& file);

// Sorts an SQLite error into "the file itself is bad", "we may not write there" and the rest.
Outcome classify(int rc, std::string reason, const std::string& file);
Outcome failure(sqlite3* db, int rc, const std::string& file);

// Opens `file` with `flags` and the settings every connection of the store uses: extended
// error codes, a busy timeout, and the hardening SQLite advises for files from outside.
// Sets `db` even on failure (close it with sqlite3_close_v2). With `uri`, `file` is an SQLite URI.
int open_db(const std::string& file, int flags, sqlite3** db, bool uri = false);

// Runs a statement without parameters, handing each row to `row` (if given).
int run(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& row = {});

std::string column_string(sqlite3_stmt* stmt, int col);

// The (key, type, value) row at columns `col`, `col + 1`, `col + 2`; nullopt when it breaks the
// store's rules (a key that is not text, an unknown type, a value not of its type), with what is
// wrong in `why` (if given). An integer stored as a whole real (465.0) reads as the integer.
std::optional<std::pair<std::string, Prefs::Value>> read_row(sqlite3_stmt* stmt, int col,
                                                             std::string* why);

// The key of the row at column `col` as a log line shows it: quoted, shortened, printable.
std::string key_for_log(sqlite3_stmt* stmt, int col);

// What a salvage got out of a damaged file.
struct Salvage {
    std::size_t kept = 0;     // rows read into the cache
    std::size_t dropped = 0;  // rows read that break the rules, or repeat a key
    bool incomplete = false;  // part of the table could not be read at all
};

// Reads every row that can still be read from the prefs table of a damaged `file` into `into`.
// The file is opened read-only and left as it is.
Salvage salvage(const std::string& file, Cache& into);

// Renames `file` (and whatever SQLite keeps next to it) out of the way, never over an earlier
// copy. Returns the new name.
std::optional<std::string> move_aside(const std::string& file);

// Copies `file` (and its log and journal) to the next free "FILE.corrupt[.N]" name, leaving it as
// it is. Returns the copy's name, or nullopt with `why`.
std::optional<std::string> keep_copy(const std::string& file, std::string& why);

// The "user version" in the header of the main file itself (0 when there is none): the store's
// own number, which every commit writes, so a log whose last page 1 says otherwise was written
// by another store.
std::uint32_t header_user_version(const std::string& file);

// True when a write-ahead log with frames lies beside `file`.
bool has_log(const std::string& file);

// A copy of a store we may not write to, with its log and journal, in a fresh private folder
// that goes when this does. SQLite can then read it in full - replaying a log or rolling back a
// journal as it must - which it cannot do in a folder where it may not create its own files.
class PrivateCopy {
  public:
    // Nullopt with `why` on failure; `unreadable` tells that the store itself could not be read
    // (rather than no private folder being had).
    static std::optional<PrivateCopy> make(const std::string& file, std::string& why,
                                           bool& unreadable);
    PrivateCopy(PrivateCopy&& other) noexcept;
    PrivateCopy& operator=(PrivateCopy&&) = delete;
    PrivateCopy(const PrivateCopy&) = delete;
    ~PrivateCopy();
    const std::string& path() const { return path_; }

  private:
    PrivateCopy(std::string dir, std::string path);
    std::string dir_;
    std::string path_;
};

}  // namespace engine::prefs_file
