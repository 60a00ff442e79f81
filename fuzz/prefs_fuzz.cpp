// The preference store opening a file of any bytes, as the game opens the player's store: the
// checks, the salvage of a damaged store, moving it aside and reading a store read-only all run.
// Past not crashing, it checks what the store promises:
//  - opened read-only, it changes no file and sees what a read-write open sees (for a store
//    that is not damaged);
//  - opened read-write, every write is kept, and what it leaves behind opens again as a clean
//    store with the same entries;
//  - a damaged file is moved aside, and a store with rows it cannot read is copied aside before
//    it is written, with its bytes as they were;
//  - an integer given a range reads within it, and is saved so.

#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"

namespace {

namespace fs = std::filesystem;
using engine::Prefs;
using Entries = std::vector<std::pair<std::string, Prefs::Value>>;

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "prefs fuzz: %s\n", what);
    for (const std::string& line : engine::Log::last(engine::Log::kCapacity))
        std::fprintf(stderr, "  log: %s\n", line.c_str());
    std::abort();
}

std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::map<std::string, std::string> folder_contents(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        files[e.path().filename().string()] = read_bytes(e.path());
    return files;
}

// Floats by bit pattern, any NaN equal to any NaN.
bool same(const Entries& a, const Entries& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].first != b[i].first || a[i].second.index() != b[i].second.index()) return false;
        if (const float* fa = std::get_if<float>(&a[i].second)) {
            const float fb = std::get<float>(b[i].second);
            if (std::isnan(*fa) && std::isnan(fb)) continue;
            if (std::bit_cast<std::uint32_t>(*fa) != std::bit_cast<std::uint32_t>(fb)) return false;
        } else if (a[i].second != b[i].second) {
            return false;
        }
    }
    return true;
}

// Every getter on every key, as the game reads its settings.
void read_all(const Prefs& p) {
    for (const auto& [key, value] : p.all()) {
        check(p.has_key(key), "a listed key is missing");
        if (const int* i = std::get_if<int>(&value)) check(p.get_int(key, ~*i) == *i, "int");
        if (const std::string* s = std::get_if<std::string>(&value))
            check(p.get_string(key, "\x01") == *s, "string");
        (void)p.get_float(key);
    }
    // The analytics records a file may hold, read as the game reads them back.
    (void)p.records();
}

const fs::path& work_dir() {
    static const fs::path dir = [] {
        std::string templ = (fs::temp_directory_path() / "prefs_fuzz_XXXXXX").string();
        check(mkdtemp(templ.data()) != nullptr, "no temporary folder");
        return fs::path(templ);
    }();
    static const bool cleaned_at_exit = [] {
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(dir, ec);
        });
        return true;
    }();
    (void)cleaned_at_exit;
    return dir;
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::set_echo(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& dir = work_dir();
    for (const auto& e : fs::directory_iterator(dir))
        fs::remove_all(e.path());
    const std::string file = (dir / "prefs.db").string();
    const std::string original(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary);
        out << original;
    }

    Entries seen_read_only;
    {
        Prefs p(file, Prefs::Mode::ReadOnly);
        read_all(p);
        seen_read_only = p.all();
        p.set_string("fuzz.session", "only");
        check(p.get_string("fuzz.session") == "only", "a read-only session lost a write");
    }
    const auto files = folder_contents(dir);
    check(files.size() == 1 && files.begin()->second == original, "read-only changed a file");

    Entries kept;
    std::string limited;  // the first integer key, given a range as the game gives its coins
    {
        Prefs p(file);
        for (const auto& [key, value] : p.all()) {
            if (std::holds_alternative<int>(value)) {
                limited = key;
                break;
            }
        }
        if (!limited.empty()) {
            p.limit_int(limited, 0, 100);
            const int v = p.get_int(limited, -1);
            check(v >= 0 && v <= 100, "a limited integer read outside its range");
        }
        read_all(p);
        // How many rows SQLite reads past a malformed page can differ from one read to the
        // next, so only an intact store must look the same both ways.
        check(fs::exists(file + ".corrupt") || !limited.empty() || same(p.all(), seen_read_only),
              "read-only and read-write saw different stores");
        p.set_int("fuzz.written", 7);
        check(p.get_int("fuzz.written") == 7, "a write was lost");
        kept = p.all();
    }
    if (fs::exists(file + ".corrupt")) {
        check(read_bytes(file + ".corrupt") == original, "the file kept aside was changed");
    }

    // What the store left behind is a clean store: nothing more is moved aside.
    const std::vector<std::string> before = names_in(dir);
    engine::Log::info("fuzz: reopening");  // so a report shows which open said what
    {
        Prefs again(file);
        check(same(again.all(), kept), "reopening lost or changed entries");
        if (!limited.empty()) {
            const int v = again.get_int(limited, -1);
            check(v >= 0 && v <= 100, "a limited integer was not saved within its range");
        }
    }
    for (const std::string& name : names_in(dir)) {
        check(name.find(".corrupt") == std::string::npos ||
                  std::binary_search(before.begin(), before.end(), name),
              "the store's own file was found damaged");
    }
    engine::Log::clear();
    return 0;
}
