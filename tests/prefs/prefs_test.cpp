#include "platform/prefs/prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "full_disk_vfs.h"
#include "platform/scene/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Value = Prefs::Value;
using Entries = std::vector<std::pair<std::string, Value>>;

// A file that cannot be opened reads as an empty string, so a comparison with the expected bytes
// fails instead of throwing.
std::string read_bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Overwrites `count` bytes at `offset` with a fixed junk pattern.
void smash(const std::string& file, std::size_t offset, std::size_t count) {
    std::string bytes = read_bytes(file);
    // A failed assertion leaves only this helper; the calling test carries on.
    ASSERT_LE(offset + count, bytes.size());
    // The index is mixed in so that neighbouring bytes differ: the first is 0xA5, the second 0xA4.
    for (std::size_t i = 0; i < count; ++i)
        bytes[offset + i] = static_cast<char>(0xA5 ^ i);
    write_bytes(file, bytes);
}

// Builds a database by hand, for files the store itself would never write.
void sqlite_exec(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    // Runs all the statements in the string and stops at the first that fails. The message belongs
    // to SQLite and must be released with sqlite3_free, which accepts null.
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// Floats compare by bit pattern (so -0.0 is not 0.0), and any NaN matches any NaN.
bool same_value(const Value& a, const Value& b) {
    // The types must agree first: int 3 is not float 3.0, and std::get below would throw on the
    // wrong alternative.
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        const float fb = std::get<float>(b);
        if (std::isnan(*fa) || std::isnan(fb)) return std::isnan(*fa) && std::isnan(fb);
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(fb);
    }
    return a == b;
}

// A Value holds one alternative at a time, so just one of these setters runs.
void set_value(Prefs& p, const std::string& key, const Value& v) {
    if (const int* i = std::get_if<int>(&v)) p.set_int(key, *i);
    if (const float* f = std::get_if<float>(&v)) p.set_float(key, *f);
    if (const std::string* s = std::get_if<std::string>(&v)) p.set_string(key, *s);
}

// Checks that the store holds exactly `expected` (already sorted by key), through every getter.
void expect_holds(const Prefs& p, const Entries& expected) {
    // Taken once and compared by position, so the order of the entries is checked as well as their
    // content. The size assertion keeps all[i] in range.
    const Entries all = p.all();
    ASSERT_EQ(all.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [key, want] = expected[i];
        SCOPED_TRACE("key '" + key + "'");
        EXPECT_EQ(all[i].first, key);
        EXPECT_TRUE(same_value(all[i].second, want));
        EXPECT_TRUE(p.has_key(key));
        if (const int* v = std::get_if<int>(&want)) {
            // The default is the complement of the wanted number and can never equal it: a lost 0
            // would read as -1 and fail.
            EXPECT_EQ(p.get_int(key, ~*v), *v);
        }
        if (const std::string* v = std::get_if<std::string>(&want)) {
            EXPECT_EQ(p.get_string(key, "\x01sentinel"), *v);
        }
        if (const float* v = std::get_if<float>(&want)) {
            // The default is a number none of these tests stores, so a missing key cannot pass for
            // a stored value.
            EXPECT_TRUE(same_value(p.get_float(key, 12345.0f), *v));
        }
    }
}

// std::string orders its characters as unsigned bytes, which is the order the store lists its keys
// in.
Entries sorted(Entries e) {
    std::sort(e.begin(), e.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return e;
}

// Gives each test a new folder and a path in it where no file exists yet. The log is silenced and
// emptied, so any line found later came from the test itself.
class PrefsFile : public testing::Test {
  protected:
    void SetUp() override {
        Log::set_echo(false);
        Log::clear();
        std::string templ = testing::TempDir() + "prefs_test_XXXXXX";
        // mkdtemp replaces the six X characters in the string's own buffer, so templ holds the
        // real folder name afterwards.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        path_ = (fs::path(dir_) / "prefs.db").string();
    }
    void TearDown() override {
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string dir_;
    std::string path_;
};

TEST_F(PrefsFile, ValuesRoundTripExactlyAndSurviveReopening) {
    // These are the values a text or double conversion could lose: the sign of zero, the smallest
    // denormal, infinities, NaN and leading zeros. The string with a NUL needs its length, 6 + 1 +
    // 5 = 12, since a bare literal would end at the NUL.
    const Entries values = sorted({
        {"int.zero", 0},
        {"int.negative", -1},
        {"int.min", std::numeric_limits<int>::min()},
        {"int.max", std::numeric_limits<int>::max()},
        {"float.tenth", 0.1f},
        {"float.whole", 3.0f},
        {"float.negzero", -0.0f},
        {"float.denorm", std::numeric_limits<float>::denorm_min()},
        {"float.max", std::numeric_limits<float>::max()},
        {"float.lowest", std::numeric_limits<float>::lowest()},
        {"float.inf", std::numeric_limits<float>::infinity()},
        {"float.neginf", -std::numeric_limits<float>::infinity()},
        {"float.nan", std::numeric_limits<float>::quiet_NaN()},
        {"str.empty", std::string()},
        {"str.number", std::string("0042")},
        {"str.utf8", std::string("Zielfernrohr \xc3\xa9\xe2\x9c\x93")},
        {"str.nul", std::string("before\0after", 12)},
        {"str.long", std::string(100000, 'x')},
    });
    {
        // Checked once while open and once after the scope has closed the store, which separates a
        // fault in memory from one in the file.
        Prefs p(path_);
        for (const auto& [key, v] : values)
            set_value(p, key, v);
        expect_holds(p, values);
    }
    Prefs reopened(path_);
    expect_holds(reopened, values);
    EXPECT_EQ(reopened.path(), path_);
    // Neither the creation of the file nor the second opening may write anything to the log.
    EXPECT_TRUE(Log::last(Log::kCapacity).empty());
}

TEST_F(PrefsFile, OverwritingReplacesValueAndType) {
    {
        // Covers a new value of the same type and changes of type in both directions. A key has
        // one entry, so "sens" goes from float 1.5 to int 3 and the float is gone.
        Prefs p(path_);
        p.set_int("fov", 70);
        p.set_int("fov", 90);
        p.set_int("crosshair", 2);
        p.set_string("crosshair", "dot");
        p.set_float("sens", 1.5f);
        p.set_int("sens", 3);
        p.set_string(std::string_view(), "empty key");  // a null data() is still the key ""
    }
    Prefs p(path_);
    expect_holds(p, {{"", std::string("empty key")},
                     {"crosshair", std::string("dot")},
                     {"fov", 90},
                     {"sens", 3}});
}

TEST(PrefsMemory, AbsentAndWrongTypeKeysReadAsTheDefault) {
    Prefs p(":memory:");
    p.set_int("an_int", 5);
    p.set_float("a_float", 0.5f);
    p.set_string("a_string", "hello");

    struct Case {
        const char* key;
        bool present;
    };
    // The missing key goes through all three getters, and each stored key through the two that do
    // not match its type. No conversion takes place: get_int on "a_float" gives 0, or -7 when that
    // is the default.
    for (const Case c : {Case{"missing", false}, Case{"an_int", true}, Case{"a_float", true},
                         Case{"a_string", true}}) {
        SCOPED_TRACE(c.key);
        const std::string key = c.key;
        EXPECT_EQ(p.has_key(key), c.present);
        if (key != "an_int") {
            EXPECT_EQ(p.get_int(key), 0);
            EXPECT_EQ(p.get_int(key, -7), -7);
        }
        if (key != "a_float") {
            EXPECT_EQ(p.get_float(key), 0.0f);
            EXPECT_EQ(p.get_float(key, 2.25f), 2.25f);
        }
        if (key != "a_string") {
            EXPECT_EQ(p.get_string(key), "");
            EXPECT_EQ(p.get_string(key, "fallback"), "fallback");
        }
    }
    // With the right type the stored value wins over the default, and the mismatched reads above
    // have changed nothing.
    EXPECT_EQ(p.get_int("an_int", -7), 5);
    EXPECT_EQ(p.get_float("a_float", 2.25f), 0.5f);
    EXPECT_EQ(p.get_string("a_string", "fallback"), "hello");

    // Each in-memory store is its own.
    Prefs other(":memory:");
    EXPECT_TRUE(other.all().empty());
    EXPECT_EQ(other.path(), ":memory:");
}

TEST_F(PrefsFile, KeysAndValuesThatLookLikeSqlAreOrdinaryData) {
    const std::vector<std::string> hostile = {
        "a'); DROP TABLE prefs;--",
        "'",
        "\"",
        "''; DELETE FROM prefs WHERE '1'='1",
        "x\" OR \"1\"=\"1",
        "?1",
        ":key",
        "%_",
        "prefs",
        "); PRAGMA writable_schema=ON; --",
        std::string("nul\0tail", 8),
        "",
    };
    Entries expected;
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        // Each string serves once as a key and once as the value of the key before it. The modulo
        // closes the ring: the last key, which is empty, gets the first string as its value.
        expected.emplace_back(hostile[i], hostile[(i + 1) % hostile.size()]);
    }
    expected = sorted(expected);
    {
        Prefs p(path_);
        for (const auto& [key, v] : expected)
            set_value(p, key, v);
        // "after" is appended to the expected list at the end and must be sorted into place before
        // the comparison, which goes by position.
        p.set_int("after", 1);  // the table is still there and writable
        expected.emplace_back("after", 1);
        expected = sorted(expected);
        expect_holds(p, expected);
    }
    Prefs reopened(path_);
    expect_holds(reopened, expected);
    // A file set aside here would mean that one of the strings had damaged the store.
    EXPECT_FALSE(fs::exists(path_ + ".corrupt"));
}

TEST(PrefsMemory, AllIsSortedByteWise) {
    Prefs p(":memory:");
    for (const char* key : {"b", "a\xc3\xa9", "B", "a", "ab", "_", "10", "9"})
        p.set_int(key, 1);
    std::vector<std::string> keys;
    for (const auto& [key, v] : p.all())
        keys.push_back(key);
    // Keys compare as text, so "10" comes before "9". Capitals and "_" come before small letters,
    // and "ab" before "a\xc3\xa9" because 0x62 is less than 0xC3 when bytes are unsigned; signed
    // bytes would swap those two.
    EXPECT_EQ(keys, (std::vector<std::string>{"10", "9", "B", "_", "a", "ab", "a\xc3\xa9", "b"}));
}

TEST_F(PrefsFile, WriteSurvivesTheProcessBeingKilledRightAfterIt) {
    {
        Prefs p(path_);
        p.set_int("volume", 3);
        p.set_string("keep", "me");
    }
    // The first store is closed before the fork, since an SQLite connection must not be carried
    // into a child process.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        Prefs p(path_);
        p.set_int("volume", 7);
        p.set_float("sensitivity", 0.35f);
        p.set_string("callsign", "ghost");
        // SIGKILL cannot be caught, so no destructor runs and the store gets no chance to save on
        // closing. The _exit below keeps the child from returning into the test runner should the
        // signal not end it.
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Shows that the child reached its kill and did not leave early by some other way, which would
    // make the check below meaningless.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    Prefs p(path_);
    // "volume" was 3 before the child ran, so 7 can only be the child's write; "keep" shows that
    // older entries stay.
    expect_holds(p, {{"callsign", std::string("ghost")},
                     {"keep", std::string("me")},
                     {"sensitivity", 0.35f},
                     {"volume", 7}});
}

// A purchase is two writes (coins and goods); dying between them must keep both or neither.
TEST_F(PrefsFile, ATransactionKilledHalfWayLeavesNoneOfItsWritesAndAFinishedOneAll) {
    {
        Prefs p(path_);
        p.set_int("coins", 100);
        p.set_int("rockets", 3);
    }
    // The unfinished run must come first: it leaves 100 coins and 3 rockets, so the second child
    // starts from the same values as the first.
    for (const bool finish : {false, true}) {
        SCOPED_TRACE(finish ? "killed after the transaction" : "killed inside it");
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            Prefs p(path_);
            p.transaction([&] {
                p.set_int("coins", 0);
                // Dies when coins is already 0 inside the open transaction but rockets is still 3,
                // the very state that must not reach the file.
                if (!finish) raise(SIGKILL);
                p.set_int("rockets", 6);
            });
            raise(SIGKILL);
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        // Opened only after the child has been reaped, so this sees what any later start of the
        // program would find.
        Prefs p(path_);
        if (finish) {
            expect_holds(p, {{"coins", 0}, {"rockets", 6}});
        } else {
            expect_holds(p, {{"coins", 100}, {"rockets", 3}});
        }
    }
}

TEST_F(PrefsFile, ATransactionThatThrowsKeepsNothingInTheFileOrInMemoryAndNestedOnesJoin) {
    Prefs p(path_);
    p.set_int("coins", 100);
    EXPECT_THROW(p.transaction([&] {
        p.set_int("coins", 40);
        // The inner transaction ends normally, yet it is part of the outer one: when the outer
        // throws, its rockets go too.
        p.transaction([&] { p.set_int("rockets", 9); });
        throw std::runtime_error("no");
    }),
                 std::runtime_error);
    // Uses the same open store, so the values it holds in memory must have been rolled back along
    // with the file.
    expect_holds(p, {{"coins", 100}});
    p.transaction([&] {
        p.set_int("coins", 40);
        p.transaction([&] { p.set_int("rockets", 9); });
    });
    // A second store on the same file while the first is still open sees the writes, so they were
    // committed when the outer transaction ended and not when the store closes.
    Prefs again(path_, Prefs::Mode::ReadOnly);
    expect_holds(again, {{"coins", 40}, {"rockets", 9}});
}

// A store with enough rows to span many pages, closed cleanly so everything is in the main file.
void make_big_store(const std::string& file) {
    Prefs p(file);
    // 400 values of 200 bytes make 80,000 bytes, enough for a test to ruin one page in the middle
    // and still have good ones on both sides.
    for (int i = 0; i < 400; ++i)
        p.set_string("key." + std::to_string(i), std::string(200, 'v'));
}

std::size_t page_size(const std::string& file) {
    const std::string bytes = read_bytes(file);
    // SQLite keeps the page size in bytes 16 and 17 of the file, high byte first: 0x10 0x00 gives
    // 4096. The casts stop a byte of 0x80 or more from being widened as a negative number.
    return (static_cast<unsigned char>(bytes.at(16)) << 8) | static_cast<unsigned char>(bytes[17]);
}

TEST_F(PrefsFile, UnusableFileIsMovedAsideAndAFreshStoreTakesItsPlace) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const std::string& f) {
             // The bytes run 0, 131, 6 and on, modulo 256, so the file does not begin with
             // SQLite's signature.
             std::string junk(8192, '\0');
             for (std::size_t i = 0; i < junk.size(); ++i)
                 junk[i] = static_cast<char>(i * 131);
             write_bytes(f, junk);
         }},
        {"damaged file header",
         [](const std::string& f) {
             make_big_store(f);
             smash(f, 16, 8);  // page size, format versions, reserved bytes
         }},
        {"other table layout",
         [](const std::string& f) {
             // The table has the right name but other columns, so finding a table called prefs is
             // not enough to accept a file.
             sqlite_exec(f,
                         "CREATE TABLE prefs (name TEXT, data BLOB); INSERT INTO prefs "
                         "VALUES ('a', x'00');");
         }},
        {"someone else's database",
         [](const std::string& f) {
             // A sound database with no prefs table at all; it must be moved aside and not have a
             // table added to it.
             sqlite_exec(f, "CREATE TABLE scores (player TEXT, points INTEGER);");
         }},
        {"schema format from the future",
         [](const std::string& f) {
             make_big_store(f);
             std::string bytes = read_bytes(f);
             bytes[47] = 5;  // SQLite reads "unsupported file format"
             write_bytes(f, bytes);
         }},
        {"prefs is a view",
         [](const std::string& f) {
             // The view offers the right column names and a readable row. The check for "key.1"
             // below fails if that row is taken for a stored value.
             sqlite_exec(f,
                         "CREATE VIEW prefs AS SELECT 'key.1' AS key, 'int' AS type, 1 AS value;");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (fs::path(dir_) / (std::string(c.name) + ".db")).string();
        c.make(file);
        // Read before the store opens the file, so it can be compared with the copy that is set
        // aside.
        const std::string original = read_bytes(file);
        Log::clear();
        {
            Prefs p(file);
            EXPECT_TRUE(p.all().empty());
            // The cases built from the big store did hold this key, so its absence shows that
            // nothing was carried over from them.
            EXPECT_FALSE(p.has_key("key.1"));
            p.set_int("fresh", 1);
        }
        // The bad file is kept, untouched, for a bug report; one line says where it went.
        EXPECT_EQ(read_bytes(file + ".corrupt"), original);
        // The name of the kept copy begins with the file's own name, so one line satisfies both
        // this count and the check after it.
        EXPECT_EQ(Log::count(file), 1u);
        EXPECT_TRUE(Log::contains(file + ".corrupt"));

        Prefs reopened(file);
        expect_holds(reopened, {{"fresh", 1}});
        // Still one line: the fresh store opens as an ordinary one and reports nothing more.
        EXPECT_EQ(Log::count(file), 1u);
    }
}

TEST_F(PrefsFile, MovingAsideTakesSidecarsAndNeverOverwritesAnEarlierCopy) {
    write_bytes(path_, std::string(4096, '#'));
    // SQLite finds these two files by name. Left behind, they would sit beside the fresh store as
    // if they were its own log and index.
    write_bytes(path_ + "-wal", "stale log");
    write_bytes(path_ + "-shm", "stale index");
    write_bytes(path_ + ".corrupt", "earlier copy");
    {
        Prefs p(path_);
        EXPECT_TRUE(p.all().empty());
        p.set_string("map", "dam");
    }
    EXPECT_EQ(read_bytes(path_ + ".corrupt"), "earlier copy");
    // The first name is taken, so the copy gets the next number. Its sidecars carry the same
    // number and so still belong to it by name.
    EXPECT_EQ(read_bytes(path_ + ".corrupt.1"), std::string(4096, '#'));
    EXPECT_EQ(read_bytes(path_ + ".corrupt.1-wal"), "stale log");
    EXPECT_TRUE(fs::exists(path_ + ".corrupt.1-shm"));  // SQLite rewrites the index itself
    // The sidecars' new names contain this text too, so a separate line for either of them would
    // raise the count.
    EXPECT_EQ(Log::count(path_ + ".corrupt.1"), 1u);

    Prefs reopened(path_);
    expect_holds(reopened, {{"map", std::string("dam")}});
}

// The store's own table, made by hand with rows that break its rules: the rules are put back
// into the schema afterwards, so the file fails its integrity check as a damaged store would.
void make_store_with_rows(
    const std::string& file, const std::string& rows,
    const std::string& schema =
        "CREATE TABLE prefs ( key TEXT PRIMARY KEY NOT NULL,"
        " type TEXT NOT NULL CHECK (type IN (''int'', ''float'', ''string'')),"
        " value)") {
    // The table starts without rules so that the bad rows can be inserted, and writable_schema
    // then lets the stored statement be replaced by one with the rules. That statement sits inside
    // an SQL string, which is why its quotes are doubled: ''int'' is stored as 'int'. The three
    // rows named here are the good ones that callers expect back.
    const std::string sql =
        "CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT, value);"
        "INSERT INTO prefs VALUES ('level', 'int', 7), ('volume', 'float', 0.5),"
        " ('callsign', 'string', 'ghost');" +
        rows +
        "PRAGMA writable_schema = ON;"
        "UPDATE sqlite_master SET sql = '" +
        schema + "' WHERE name = 'prefs';";
    sqlite_exec(file, sql.c_str());
}

TEST_F(PrefsFile, BadRowsAreDroppedAndEveryGoodRowIsKept) {
    const Entries good = {{"callsign", std::string("ghost")}, {"level", 7}, {"volume", 0.5f}};
    struct Case {
        const char* name;
        std::string rows;  // SQL that adds the bad rows
        std::size_t dropped;
        // Rows that break the table's own rules fail its integrity check: the file goes aside
        // and the good rows move to a fresh store. Rows the table allows but the store cannot
        // read are skipped, named, and dropped in place at the first write, after a copy of the
        // file is kept.
        bool moved_aside;
        std::string schema = "";  // the table's statement, when it is not the store's own
        const char* named = "";   // how the log names a row read in place
    };
    const Case cases[] = {
        {"a type outside the rule", "INSERT INTO prefs VALUES ('coins', 'money', 5);", 1, true},
        {"NULL key", "INSERT INTO prefs VALUES (NULL, 'int', 1);", 1, true},
        {"NULL type", "INSERT INTO prefs VALUES ('coins', NULL, 5);", 1, true},
        {"garbage blob value", "INSERT INTO prefs VALUES ('coins', 'int', x'DEADBEEF');", 1, false,
         "", "\"coins\" (the integer holds a blob)"},
        {"blob key", "INSERT INTO prefs VALUES (x'FF00', 'int', 1);", 1, false, "",
         "a row without a key"},
        {"all of them",
         "INSERT INTO prefs VALUES ('coins', 'money', 5), (NULL, 'int', 1), ('a', NULL, 5),"
         " ('b', 'string', x'00FF'), (x'FF00', 'int', 1), ('c', 'int', 'seven');",
         6, true},
        // Tables that read well but would refuse or lose the game's writes.
        {"a trigger that empties the table on every write",
         "CREATE TRIGGER wipe AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;", 0, true},
        {"a unique index on the type", "CREATE UNIQUE INDEX one_each ON prefs (type);", 0, true},
        {"a rule that refuses new integers", "", 0, true,
         "CREATE TABLE prefs ( key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK (type IN"
         " (''int'', ''float'', ''string'') AND (type <> ''int'' OR key = ''level'')), value)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (fs::path(dir_) / (std::string(c.name) + ".db")).string();
        auto make = [&] {
            if (c.schema.empty()) {
                make_store_with_rows(file, c.rows);
            } else {
                make_store_with_rows(file, c.rows, c.schema);
            }
        };
        make();
        const std::string original = read_bytes(file);
        Log::clear();
        {
            Prefs p(file);
            expect_holds(p, good);
            p.set_int("after", 1);
        }
        // One line tells what was dropped and where the original went; rows read in place are
        // named, and a second line tells where the copy kept before the first write went.
        EXPECT_EQ(Log::count(file), c.moved_aside ? 1u : 2u);
        EXPECT_EQ(Log::count(c.moved_aside ? "kept 3 entries, dropped " + std::to_string(c.dropped)
                                           : "ignored " + std::to_string(c.dropped) + " entr"),
                  1u);
        EXPECT_TRUE(Log::contains(c.named));
        EXPECT_TRUE(Log::contains(file + ".corrupt"));
        EXPECT_TRUE(read_bytes(file + ".corrupt") == original);

        // The fresh store is a clean one: it opens without a word and keeps new writes.
        Log::clear();
        Entries with_after = good;
        with_after.emplace_back("after", 1);
        expect_holds(Prefs(file), sorted(with_after));
        EXPECT_TRUE(Log::last(Log::kCapacity).empty());

        // A second damaged store at the same place never overwrites the first one kept.
        fs::remove(file);
        make();
        const std::string second = read_bytes(file);
        {
            Prefs p(file);
            expect_holds(p, good);
            p.set_int("after", 2);
        }
        EXPECT_TRUE(read_bytes(file + ".corrupt") == original);
        EXPECT_TRUE(read_bytes(file + ".corrupt.1") == second);
    }
}

TEST_F(PrefsFile, ADamagedPageLosesOnlyTheRowsOnIt) {
    make_big_store(path_);
    // Five whole pages come before this offset, so it is the start of the sixth: 20480 when pages
    // are 4096 bytes. The first page, with the file header and the schema, stays intact.
    smash(path_, 5 * page_size(path_), 16);  // a b-tree page header well inside the file
    const std::string original = read_bytes(path_);
    std::size_t kept = 0;
    {
        Prefs p(path_);
        kept = p.all().size();
        for (const auto& [key, value] : p.all()) {
            SCOPED_TRACE(key);
            // rfind with position 0 can match only at the start, so this tests the prefix.
            // Together with the value check it shows that no half-read row was carried over.
            EXPECT_EQ(key.rfind("key.", 0), 0u);
            EXPECT_TRUE(same_value(value, std::string(200, 'v')));
        }
    }
    // The rows on both sides of the page are read: far more than the one page held.
    EXPECT_GT(kept, 350u);
    // Fewer than were written, which proves that the damaged page did hold rows and the test is
    // not passing on an unharmed store.
    EXPECT_LT(kept, 400u);
    EXPECT_TRUE(Log::contains("kept " + std::to_string(kept) + " entries"));
    EXPECT_TRUE(read_bytes(path_ + ".corrupt") == original);
    // The rescued rows were written to the fresh file and not just held by the first store.
    EXPECT_EQ(Prefs(path_).all().size(), kept);
}

TEST_F(PrefsFile, RowsThatDoNotMatchTheirTypeAreSkippedAndTheRestKept) {
    // Each bad row fails in its own way: a word under 'int', an unknown type, a number under
    // 'string', and 1099511627776, which is 2 to the power 40 and does not fit an int. 'ratio' is
    // good: a whole number under 'float' reads as 2.0.
    sqlite_exec(path_,
                "CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT, value);"
                "INSERT INTO prefs VALUES ('good', 'int', 5), ('word', 'int', 'five'),"
                " ('colour', 'rgb', 1), ('num', 'string', 3), ('huge', 'int', 1099511627776),"
                " ('ratio', 'float', 2);");
    {
        Prefs p(path_);
        expect_holds(p, {{"good", 5}, {"ratio", 2.0f}});
        EXPECT_EQ(Log::count(path_), 1u);
        // The key of a dropped row is free again; the new value must be found after reopening.
        p.set_int("word", 4);
    }
    // A table without the store's own rules is not the store's: it is kept aside, and its
    // readable rows carried over.
    EXPECT_TRUE(fs::exists(path_ + ".corrupt"));
    Prefs reopened(path_);
    expect_holds(reopened, {{"good", 5}, {"ratio", 2.0f}, {"word", 4}});
}

TEST_F(PrefsFile, CreatesMissingParentFolders) {
    const std::string nested = (fs::path(dir_) / "a" / "b" / "prefs.db").string();
    {
        Prefs p(nested);
        p.set_float("zoom", 4.0f);
    }
    EXPECT_TRUE(fs::is_regular_file(nested));
    Prefs reopened(nested);
    expect_holds(reopened, {{"zoom", 4.0f}});
    // Making the folders is ordinary work and must not be logged.
    EXPECT_TRUE(Log::last(Log::kCapacity).empty());
}

TEST_F(PrefsFile, FallsBackToMemoryWhenNoFileCanBeMade) {
    // A plain file where the folder should be: no folder can be made, whoever runs the test.
    const std::string blocker = (fs::path(dir_) / "blocker").string();
    write_bytes(blocker, "not a folder");
    const std::string file = (fs::path(blocker) / "sub" / "prefs.db").string();

    Prefs p(file);
    // The path is the one asked for, not ":memory:", even though the values now live only in
    // memory.
    EXPECT_EQ(p.path(), file);
    EXPECT_EQ(Log::count(file), 1u);
    p.set_int("still", 1);
    p.set_string("works", "yes");
    expect_holds(p, {{"still", 1}, {"works", std::string("yes")}});
    // The file that stood in the way must be neither replaced nor changed.
    EXPECT_EQ(read_bytes(blocker), "not a folder");
}

// Every file in `dir` with its bytes.
std::map<std::string, std::string> folder_contents(const std::string& dir) {
    // Keyed by name, so comparing two of these maps also notices a file that appeared or vanished,
    // such as a new log or index, and does not depend on the order of the listing.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        files[e.path().filename().string()] = read_bytes(e.path().string());
    return files;
}

// Writes `values` and dies before the store is closed, so the last writes are still in the log
// beside the file rather than in the file itself.
void write_and_die(const std::string& file, const Entries& values) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        Prefs p(file);
        for (const auto& [key, v] : values)
            set_value(p, key, v);
        // Runs after the last write but with the store still open, so nothing gets folded into the
        // main file by a clean close.
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
}

TEST_F(PrefsFile, AStoreThatCannotBeWrittenIsReadInFullAndLeftAsItIs) {
    const Entries values = {{"coins", 250}, {"level", 4}, {"name", std::string("ghost")}};
    struct State {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* logged;  // what the one log line says beyond "will not be saved"
        Entries expected;
    };
    const State states[] = {
        {"closed cleanly",
         [&](const std::string& f) {
             Prefs p(f);
             for (const auto& [key, v] : values)
                 set_value(p, key, v);
         },
         "cannot be written", values},
        {"last writes still in the log", [&](const std::string& f) { write_and_die(f, values); },
         "cannot be written", values},
        {"last writes in the log, its index gone",
         [&](const std::string& f) {
             // SQLite can rebuild the index from the log, so no data is lost with it. It cannot
             // put a new one beside the file when the folder is read-only, and the last writes
             // must be found all the same.
             write_and_die(f, values);
             fs::remove(f + "-shm");
         },
         "cannot be written", values},
        {"damaged rows",
         [](const std::string& f) {
             make_store_with_rows(f, "INSERT INTO prefs VALUES ('coins', 'money', 5);");
         },
         "kept 3 entries, dropped 1",
         {{"callsign", std::string("ghost")}, {"level", 7}, {"volume", 0.5f}}},
    };
    // The store may be opened read-only on purpose, or find its folder and file read-only.
    // Permissions do not bind root, so that way is only tried by other users.
    for (const bool by_permissions : {false, true}) {
        if (by_permissions && geteuid() == 0) continue;
        for (const State& st : states) {
            SCOPED_TRACE(std::string(st.name) + (by_permissions ? ", read-only folder" : ""));
            // The suffix gives the second round its own folders, so it never meets the files of
            // the first.
            const fs::path folder =
                fs::path(dir_) / (std::string(st.name) + (by_permissions ? " p" : ""));
            fs::create_directory(folder);
            const std::string file = (folder / "prefs.db").string();
            st.make(file);
            // Taken after the state is made and before the store opens, so any byte the store
            // changes shows up at the end.
            const auto before = folder_contents(folder.string());
            if (by_permissions) {
                for (const auto& e : fs::directory_iterator(folder))
                    fs::permissions(e.path(), fs::perms::owner_read);
                // Without write permission here no file can be created or renamed in the folder.
                // The execute bit stays because the files could not be reached without it.
                fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
            }
            Log::clear();
            {
                // With read-only permissions the store is still asked for ReadWrite, so it has to
                // find out by itself that it cannot write.
                Prefs p(file, by_permissions ? Prefs::Mode::ReadWrite : Prefs::Mode::ReadOnly);
                expect_holds(p, st.expected);
                // The game goes on: changes hold for the session.
                p.set_int("level", 99);
                p.set_string("session", "only");
                EXPECT_EQ(p.get_int("level"), 99);
                EXPECT_EQ(p.get_string("session"), "only");
            }
            // The reason and the warning that changes will be lost share one line. For the damaged
            // rows that line also gives the counts.
            EXPECT_EQ(Log::last(Log::kCapacity).size(), 1u);
            EXPECT_EQ(Log::count("will not be saved"), 1u);
            EXPECT_TRUE(Log::contains(st.logged));
            if (by_permissions) {
                // Write permission has to come back, or TearDown could not delete the folder's
                // content.
                fs::permissions(folder, fs::perms::owner_all);
                for (const auto& e : fs::directory_iterator(folder))
                    fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write);
            }
            // The changes made in the session reached neither the store's file nor a new one
            // beside it, and the damaged store was not moved aside.
            EXPECT_TRUE(folder_contents(folder.string()) == before);
        }
    }
}

TEST(PrefsInstance, LazilyInMemoryUntilReplaced) {
    // Drops whatever an earlier test left behind, so the next call has to create the store.
    Prefs::set_instance(nullptr);
    Prefs& lazy = Prefs::instance();
    EXPECT_EQ(lazy.path(), ":memory:");
    EXPECT_EQ(&Prefs::instance(), &lazy);
    lazy.set_int("seen", 1);
    EXPECT_EQ(Prefs::instance().get_int("seen"), 1);

    auto replacement = std::make_unique<Prefs>(":memory:");
    Prefs* raw = replacement.get();
    // The store changes owner but not address, so raw can be compared afterwards. The reference to
    // the earlier store is not used from here on.
    Prefs::set_instance(std::move(replacement));
    EXPECT_EQ(&Prefs::instance(), raw);
    EXPECT_FALSE(Prefs::instance().has_key("seen"));

    // Ends the replacement, so the next call makes a new store in memory; "seen" had been written
    // to the first one only.
    Prefs::set_instance(nullptr);
    EXPECT_FALSE(Prefs::instance().has_key("seen"));
}

// ---- a full disk, rows the game cannot use, and files that are not the store's own ----------

class PrefsDisk : public PrefsFile {
  protected:
    void SetUp() override {
        PrefsFile::SetUp();
        fulldisk::install();
    }
    void TearDown() override {
        fulldisk::set_full("");
        PrefsFile::TearDown();
    }
    void full(bool on) { fulldisk::set_full(on ? dir_ + "/" : ""); }
    // What another reader finds in the file.
    void expect_on_disk(const Entries& expected) {
        SCOPED_TRACE("on disk");
        expect_holds(Prefs(path_, Prefs::Mode::ReadOnly), expected);
    }
};

// A purchase (coins and goods in one transaction) whose commit a full disk refuses: the player
// keeps both for the session, the file keeps neither, a later write of the coins alone does not
// save them alone, and the whole group is saved together once there is room.
TEST_F(PrefsDisk, AFailedCommitKeepsItsWholeTransactionWaitingAndSavesItWhole) {
    enum class Room { NextWrite, SavePending, Closing, Never };
    struct Case {
        const char* name;
        Room room;  // how the waiting writes get saved once the disk has room
    };
    const Case cases[] = {{"with the next write", Room::NextWrite},
                          {"by the frame's retry", Room::SavePending},
                          {"when the store closes", Room::Closing},
                          {"never: the process is killed first", Room::Never}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path_);
        {
            Prefs p(path_);
            p.set_int("coins", 100);
            p.set_int("rockets", 3);
        }
        Log::clear();
        if (c.room == Room::Never) {
            const pid_t child = fork();
            ASSERT_NE(child, -1);
            if (child == 0) {
                Prefs p(path_);
                full(true);
                p.transaction([&] {
                    p.set_int("coins", 0);
                    p.set_int("rockets", 6);
                });
                p.set_int("coins", 0);
                raise(SIGKILL);
                _exit(1);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status));
            expect_on_disk({{"coins", 100}, {"rockets", 3}});
            continue;
        }
        {
            Prefs p(path_);
            full(true);
            p.transaction([&] {
                p.set_int("coins", 0);
                p.set_int("rockets", 6);
            });
            expect_holds(p, {{"coins", 0}, {"rockets", 6}});
            EXPECT_EQ(p.unsaved(), 2u);
            p.set_int("coins", 0);  // the next single write of the coins
            EXPECT_FALSE(p.save_pending());
            expect_on_disk({{"coins", 100}, {"rockets", 3}});
            // The real cause, said once.
            EXPECT_EQ(Log::count("cannot save"), 1u);
            EXPECT_EQ(Log::count("(disk full)"), 1u);
            EXPECT_FALSE(Log::contains("no transaction is active"));

            full(false);
            if (c.room == Room::NextWrite) p.set_float("volume", 0.5f);
            if (c.room == Room::SavePending) {
                for (int frame = 0; frame < 15 && !p.save_pending(); ++frame) {
                }
            }
            if (c.room != Room::Closing) {
                EXPECT_EQ(p.unsaved(), 0u);
            }
        }
        Entries saved = {{"coins", 0}, {"rockets", 6}};
        if (c.room == Room::NextWrite) saved.emplace_back("volume", 0.5f);
        expect_on_disk(saved);
        EXPECT_EQ(Log::count("that had waited (disk full)"), 1u);
    }
}

// A disk that is full when the game starts: the store is read, the session plays on, its
// progress waits in memory and is saved when the disk has room again.
TEST_F(PrefsDisk, AFullDiskAtStartLosesNothingOfTheSession) {
    {
        Prefs p(path_);
        p.set_int("levels_unlocked", 1);
        p.set_int("coins", 250);
    }
    Log::clear();
    full(true);
    {
        Prefs p(path_);
        expect_holds(p, {{"coins", 250}, {"levels_unlocked", 1}});
        for (int level = 2; level <= 7; ++level) {
            p.transaction([&] {
                p.set_int("levels_unlocked", level);
                p.set_int("coins", p.get_int("coins") + 10);
            });
        }
        expect_holds(p, {{"coins", 310}, {"levels_unlocked", 7}});
        EXPECT_EQ(p.unsaved(), 2u);
        expect_on_disk({{"coins", 250}, {"levels_unlocked", 1}});

        full(false);
        for (int frame = 0; frame < 15 && !p.save_pending(); ++frame) {
        }
        EXPECT_EQ(p.unsaved(), 0u);
        expect_on_disk({{"coins", 310}, {"levels_unlocked", 7}});
    }
    EXPECT_EQ(Log::count("cannot be written now (disk full)"), 1u);
    EXPECT_EQ(Log::count("that had waited (disk full)"), 1u);
    EXPECT_EQ(Log::count("disk full"), 2u);
    Prefs again(path_);
    expect_holds(again, {{"coins", 310}, {"levels_unlocked", 7}});
}

// Rows of the store's own table that the store cannot read: each is named in the log, the store
// is copied aside as it was before its first write, and the row is dropped then. An integer
// another tool wrote as a whole real is read as that integer.
TEST_F(PrefsFile, UnreadableRowsAreNamedAndTheStoreIsCopiedBeforeItIsWritten) {
    struct Case {
        const char* name;
        const char* value;         // SQL for the value of an "int" row "total_coins"
        std::optional<int> reads;  // what the store reads, if anything
        const char* named = "";    // what the log says of it
    };
    const Case cases[] = {
        {"text", "'465'", std::nullopt, "\"total_coins\" (the integer holds text)"},
        {"NULL", "NULL", std::nullopt, "\"total_coins\" (the integer holds NULL)"},
        {"blob", "x'01c1'", std::nullopt, "\"total_coins\" (the integer holds a blob)"},
        {"one past the integers", "2147483648", std::nullopt,
         "\"total_coins\" (2147483648 is too large)"},
        {"2^40", "1099511627776", std::nullopt, "\"total_coins\" (1099511627776 is too large)"},
        {"a fraction", "465.5", std::nullopt, "\"total_coins\" (the integer holds 465.5)"},
        {"a real past the integers", "3e9", std::nullopt,
         "\"total_coins\" (the integer holds 3000000000)"},
        {"a whole real", "465.0", 465},
        {"a negative whole real", "-3.0", -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (fs::path(dir_) / (std::string(c.name) + ".db")).string();
        make_store_with_rows(
            file, std::string("INSERT INTO prefs VALUES ('total_coins', 'int', ") + c.value + ");");
        const std::string original = read_bytes(file);
        Log::clear();
        {
            Prefs p(file);
            EXPECT_EQ(p.has_key("total_coins"), c.reads.has_value());
            EXPECT_EQ(p.get_int("total_coins", -1000), c.reads.value_or(-1000));
            EXPECT_EQ(p.get_int("level"), 7);
            EXPECT_FALSE(fs::exists(file + ".corrupt"));  // not before a write
            p.set_int("after", 1);
        }
        if (c.reads) {
            EXPECT_TRUE(Log::last(Log::kCapacity).empty());
            EXPECT_FALSE(fs::exists(file + ".corrupt"));
            continue;
        }
        EXPECT_EQ(Log::count(c.named), 1u);
        EXPECT_EQ(Log::count("kept a copy of " + file + " as " + file + ".corrupt"), 1u);
        EXPECT_TRUE(read_bytes(file + ".corrupt") == original);
        // The copy keeps the row; the store itself is clean from then on.
        Log::clear();
        Prefs again(file);
        EXPECT_FALSE(again.has_key("total_coins"));
        EXPECT_EQ(again.get_int("after"), 1);
        EXPECT_TRUE(Log::last(Log::kCapacity).empty());
    }
}

// Integers the game gives a range are read within it (and saved so at the next write, after a
// copy of the file as it was is kept), and kept within it when set.
TEST_F(PrefsFile, LimitedIntegersAreReadAndSetWithinTheirRange) {
    struct Case {
        const char* name;
        int stored;
        int reads;
    };
    const Case cases[] = {{"below", -500, 0},    {"the lowest int", INT_MIN, 0},
                          {"above", 1000, 100},  {"the highest int", INT_MAX, 100},
                          {"the low end", 0, 0}, {"the high end", 100, 100},
                          {"inside", 42, 42}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (fs::path(dir_) / (std::string(c.name) + ".db")).string();
        {
            Prefs p(file);
            p.set_int("coins", c.stored);
            p.set_string("name", "ghost");
        }
        const std::string original = read_bytes(file);
        const bool clamped = c.stored != c.reads;
        Log::clear();
        {
            Prefs p(file);
            p.limit_int("coins", 0, 100);
            EXPECT_EQ(p.get_int("coins"), c.reads);
            EXPECT_EQ(Log::count("\"coins\" in " + file + " was " + std::to_string(c.stored) +
                                 ", outside 0..100; read as " + std::to_string(c.reads)),
                      clamped ? 1u : 0u);
            p.set_int("other", 1);
        }
        EXPECT_EQ(fs::exists(file + ".corrupt"), clamped);
        if (clamped) {
            EXPECT_TRUE(read_bytes(file + ".corrupt") == original);
            EXPECT_EQ(Prefs(file + ".corrupt", Prefs::Mode::ReadOnly).get_int("coins"), c.stored);
        }
        Prefs again(file);
        EXPECT_EQ(again.get_int("coins"), c.reads);  // saved as read
        again.limit_int("coins", 0, 100);
        again.set_int("coins", c.stored);
        EXPECT_EQ(again.get_int("coins"), c.reads);
    }
}

// Writes `values` into a store at `file` that was closed cleanly once (so its own number is in
// its header) and dies with them still in its log.
void store_with_log(const std::string& file, const Entries& closed, const Entries& in_log) {
    {
        Prefs p(file);
        for (const auto& [key, v] : closed)
            set_value(p, key, v);
    }
    write_and_die(file, in_log);
    ASSERT_TRUE(fs::exists(file + "-wal"));
}

// A -wal log beside the store that another store wrote would lay that store's pages over this
// one's: it is set aside with a copy, and the store is read as its own file has it. Its own log
// is still replayed.
TEST_F(PrefsFile, ALogFromAnotherStoreIsSetAsideAndItsOwnIsReplayed) {
    const std::string other = (fs::path(dir_) / "other.db").string();
    store_with_log(other, {{"coins", 5}}, {{"coins", 999}, {"stranger", 1}});
    store_with_log(path_, {{"coins", 100}}, {{"coins", 150}});
    {
        SCOPED_TRACE("its own log");
        const fs::path saved = fs::path(dir_) / "own";
        fs::create_directory(saved);
        fs::copy_file(path_, saved / "prefs.db");
        fs::copy_file(path_ + "-wal", saved / "prefs.db-wal");
        Log::clear();
        expect_holds(Prefs((saved / "prefs.db").string()), {{"coins", 150}});
        EXPECT_TRUE(Log::last(Log::kCapacity).empty());
    }
    const std::string foreign = read_bytes(other + "-wal");
    fs::remove(path_ + "-shm");
    fs::copy_file(other + "-wal", path_ + "-wal", fs::copy_options::overwrite_existing);
    Log::clear();
    {
        Prefs p(path_);
        expect_holds(p, {{"coins", 100}});
        p.set_int("after", 1);
    }
    EXPECT_EQ(Log::count("-wal log beside " + path_ + " was written by another store"), 1u);
    EXPECT_EQ(read_bytes(path_ + ".corrupt-wal"), foreign);
    expect_holds(Prefs(path_), {{"after", 1}, {"coins", 100}});
}

// Runs `body` in a child process that may not read what only root may (root drops to nobody);
// true when it exited 0.
bool as_unprivileged(const std::function<bool()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A store the player may not even read (mode 000) is not taken for a damaged one: it is left
// where it is, as it is, and the log says it cannot be read.
TEST_F(PrefsFile, AStoreThatCannotBeReadIsLeftWhereItIs) {
    {
        Prefs p(path_);
        p.set_int("coins", 250);
    }
    const std::string original = read_bytes(path_);
    fs::permissions(dir_, fs::perms::all);
    fs::permissions(path_, fs::perms::none);
    const bool ok = as_unprivileged([&] {
        Log::clear();
        bool fine = true;
        {
            Prefs p(path_);
            fine &= p.all().empty();
            p.set_int("coins", 10);  // the session goes on
            fine &= p.get_int("coins") == 10;
        }
        fine &= Log::count(path_ + " cannot be read") == 1;
        fine &= Log::contains("left as it is");
        std::error_code ec;
        fine &= !fs::exists(fs::symlink_status(path_ + ".corrupt", ec));
        if (!fine) {
            for (const std::string& line : Log::last(Log::kCapacity))
                std::fprintf(stderr, "log: %s\n", line.c_str());
        }
        return fine;
    });
    EXPECT_TRUE(ok);
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(path_ + ".corrupt"));
    EXPECT_TRUE(read_bytes(path_) == original);
}

// Sets or clears an environment variable for one scope.
class ScopedEnv {
  public:
    // A null value removes the variable, which is not the same as setting it to an empty string.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied at once, because the text getenv points to may change with the next setenv or
        // unsetenv.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Puts back the earlier value, or removes the variable if there was none, also when an
    // assertion leaves the scope early.
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, at the end of its own scope.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
    const char* name_;
    // Empty when the variable was not set, which differs from holding an empty string.
    std::optional<std::string> old_;
};

TEST(PrefsDefaultPath, UsesXdgDataHomeThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // A trailing slash is not doubled. An unset, empty or relative XDG_DATA_HOME is passed over
    // and the path is built from HOME.
    const Case cases[] = {
        {"/data/xdg", "/home/p", "/data/xdg/sniper/prefs.db"},
        {"/data/xdg/", "/home/p", "/data/xdg/sniper/prefs.db"},
        {nullptr, "/home/p", "/home/p/.local/share/sniper/prefs.db"},
        {"", "/home/p", "/home/p/.local/share/sniper/prefs.db"},
        {"relative/dir", "/home/p", "/home/p/.local/share/sniper/prefs.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        // Both variables are restored at the end of each round, so no case sees what the one
        // before it set.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(Prefs::default_path(), c.expected);
    }
}

using Record = Prefs::Record;

// Records are kept in order beside the values, survive the process dying right after one is
// added, roll back with a transaction that throws, and leave the values' checks content.
TEST_F(PrefsFile, RecordsSurviveACrashInOrderAndJoinTransactions) {
    const Record start{"acct_Level_Start", {{"level_number", 1}}};
    const Record bare{"bare", {}};
    // Covers the ends of the int range and a name that reads like SQL, while the record before it
    // has no values at all.
    const Record extremes{"x",
                          {{"min", INT_MIN}, {"max", INT_MAX}, {"'); DROP TABLE prefs;--", 0}}};
    {
        Prefs p(path_);
        p.set_int("level_start_count", 2);
        p.add_record(start);
    }
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        Prefs p(path_);
        // Two records follow each other right before the kill, so both their survival and their
        // order are put to the test.
        p.add_record(bare);
        p.add_record(extremes);
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    {
        Prefs p(path_);
        // The order is that of adding, across processes: the parent's record first, then the
        // child's two. Sorting by name would put "acct_Level_Start" and "bare" in the same places,
        // but the order is defined by the sequence of calls.
        EXPECT_EQ(p.records(), (std::vector<Record>{start, bare, extremes}));
        EXPECT_EQ(p.get_int("level_start_count"), 2);
        // A value and a record are written in the same transaction before it throws, so the count
        // must stay at 2 and the records at three.
        EXPECT_THROW(p.transaction([&] {
            p.set_int("level_start_count", 3);
            p.add_record({"lost", {{"n", 1}}});
            throw std::runtime_error("half-way");
        }),
                     std::runtime_error);
        EXPECT_EQ(p.records().size(), 3u);
    }
    Prefs again(path_);
    // Opened afresh, so the rollback is confirmed in the file and not just in the store that did
    // it.
    EXPECT_EQ(again.records().size(), 3u);
    EXPECT_EQ(again.get_int("level_start_count"), 2);
    EXPECT_FALSE(Log::contains("damaged")) << "the record tables made the store look foreign";
}

// Rows the store did not write that way (a value that is text or out of range) drop their
// whole record, and the rest are read.
TEST_F(PrefsFile, RecordRowsOfTheWrongTypeAreSkipped) {
    {
        Prefs p(path_);
        p.add_record({"good", {{"n", 1}}});
        p.add_record({"bad", {{"n", 2}}});
        p.add_record({"also_good", {}});
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    // Turns the value of "bad" into text. The store is closed at this point, so the change is made
    // behind its back.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE record_values SET value = 'two' WHERE value = 2", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // Gives the third record, which had no values, one of 9999999999, above the int limit of
    // 2147483647. That record is lost as well, although its name says otherwise.
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO record_values VALUES (3, 0, 'big', 9999999999)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    Prefs p(path_);
    EXPECT_EQ(p.records(), (std::vector<Record>{{"good", {{"n", 1}}}}));
    EXPECT_TRUE(Log::contains("ignored 2 record(s)"));
    p.add_record({"after", {}});
    // The good record and the new one: adding still works after records were ignored.
    EXPECT_EQ(p.records().size(), 2u);
}

TEST(PrefsMemory, RecordsLastForTheSession) {
    Prefs p(":memory:");
    EXPECT_TRUE(p.records().empty());
    // Records need no file: a store in memory takes them and gives them back in the same form.
    p.add_record({"a", {{"k", 5}}});
    EXPECT_EQ(p.records(), (std::vector<Record>{{"a", {{"k", 5}}}}));
}

}  // namespace
}  // namespace engine
