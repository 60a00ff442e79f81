#pragma once
// One way to read a whole file: every content file the game ships and every file it is
// handed from outside (a test script, a settings file, a font) comes in here. It reads
// through SDL's RWops, which on Android reads the APK's assets by the same call; it never
// throws, caps what it reads at the most a file of that kind may hold, and says in one line
// what went wrong: a folder where the file should be, no file, one too large (/dev/zero
// never ends), a read error.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// What a file is for; each kind has the most bytes the game reads of it.
enum class FileKind : std::uint8_t {
    Scene,      // scenes/*.json
    Template,   // templates/*.json (a level's environment is the largest, ~50 KB)
    Animation,  // animations/*.json
    Settings,   // the ad settings, promotion.json, economy.json, ui_words.json
    Script,     // --script: a list of taps, drags and keys
    Font,       // .ttf
    Picture,    // .png
    Sound,      // .wav, .ogg
    NavPack,    // a level's baked navigation mesh
};

std::size_t max_file_bytes(FileKind kind);
const char* file_kind_name(FileKind kind);

// Reads all of `path` into `out`. False with one line in `error` naming the path when the
// file cannot be read whole; `out` is then empty.
bool read_file(const std::string& path, FileKind kind, std::string& out, std::string& error);
bool read_file(const std::string& path, FileKind kind, std::vector<unsigned char>& out,
               std::string& error);
// Whether `path` names a file that can be opened (not a folder).
bool file_exists(const std::string& path);

// The folder where the game keeps what it writes (the preference store): SDL's pref path
// for the game, ending in '/' (on Linux $XDG_DATA_HOME/sniper/, on Android the app's own
// internal storage). Empty when SDL cannot make one.
std::string data_folder();

// Notes the path of every read while it lives (tests: which files did a step open?).
class ReadWatch {
  public:
    ReadWatch();
    ~ReadWatch();
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;
    const std::vector<std::string>& paths() const { return paths_; }
    // Called by the reader for every path it is asked for.
    static void note(const std::string& path);

  private:
    std::vector<std::string> paths_;
    ReadWatch* outer_;
};

}  // namespace engine
