#pragma once
// The player's key-value preference store: integers, floats and strings by key, on SQLite.
// Every write is committed at once. A write that cannot be saved (a full disk) is kept, with
// every other unsaved one, and they are all saved together, in one commit, as soon as the file
// takes writes again; the file never holds part of a transaction. A damaged file is moved aside
// and kept, and what can still be read of it goes into the fresh store that takes its place; a
// store with rows it cannot read is copied aside before it is first written; a store that cannot
// be written is read in full and the session's changes are kept in memory.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Prefs {
  public:
    using Value = std::variant<int, float, std::string>;

    enum class Mode {
        ReadWrite,
        // Never writes the file nor anything beside it: every read is answered from it, and
        // changes last for the session only. What a store that cannot be written gets too.
        ReadOnly,
    };

    // Opens (or creates) the store at `path`; ":memory:" keeps it in memory only.
    explicit Prefs(const std::string& path, Mode mode = Mode::ReadWrite);
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    bool has_key(std::string_view key) const;
    // An absent key, or one holding another type, reads as the default.
    int get_int(std::string_view key, int def = 0) const;
    float get_float(std::string_view key, float def = 0.0f) const;
    std::string get_string(std::string_view key, std::string_view def = "") const;

    void set_int(std::string_view key, int value);
    void set_float(std::string_view key, float value);
    void set_string(std::string_view key, std::string_view value);

    // Runs `writes` (set_* calls on this store) as one unit: the file then holds all of them or
    // none, even when the process dies half-way or the commit fails (then all of them wait, in
    // memory, to be saved together). A call inside another joins the outer unit. If `writes`
    // throws, nothing of it is kept, in the file or in memory, and the exception goes on.
    void transaction(const std::function<void()>& writes);

    // Keeps the integer at `key` within [min, max]: a value read from the file outside it is
    // read as the nearest end (logged, and saved so at the next write, after a copy of the file
    // is kept), and so is one set outside it.
    void limit_int(std::string_view key, int min, int max);

    // Tries again to save what a failed write left unsaved; cheap when nothing waits, and tries
    // on every 15th call only (the app calls it every frame). True when nothing waits.
    bool save_pending();
    // How many values and records are waiting to be saved.
    std::size_t unsaved() const;

    // Records kept beside the preferences, in tables of their own in the same file (the
    // analytics events): a name and named integers each, in the order added. A record is
    // written at once, as a value is, so it survives a crash; joins a transaction() it is
    // made in. A store that cannot be written keeps them for the session.
    struct Record {
        std::string name;
        std::vector<std::pair<std::string, int>> values;
        bool operator==(const Record&) const = default;
    };
    void add_record(const Record& record);
    // Every record held, oldest first; a row the store did not write that way is skipped.
    std::vector<Record> records() const;

    // Makes every write so far durable in the file itself: the write-ahead log is copied in
    // and both are flushed to the disk. For when the app may be ended without a word (a
    // phone's app behind another), since a commit alone reaches only the log.
    void make_durable();

    // Every key with its value, sorted by key (for the headless dump).
    std::vector<std::pair<std::string, Value>> all() const;
    const std::string& path() const;

    // The process-wide store the game uses; set by the app at start-up.
    static Prefs& instance();
    static void set_instance(std::unique_ptr<Prefs> prefs);
    // The user's data folder file the desktop game uses when no --prefs is given.
    static std::string default_path();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
