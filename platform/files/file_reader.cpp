/*
 * Reads a whole file into a caller's string or byte vector through SDL, under a size cap chosen by
 * the kind of file. Both read_file overloads end in the template read_into, which notes the path,
 * turns away an empty name or a folder, refuses by the reported size before reading, then counts
 * what really arrives. A failure leaves the output empty and one line of error text. The chain of
 * live ReadWatch objects, guarded by a mutex, is the only state kept between calls.
 */
#include "platform/files/file_reader.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace engine {
namespace {

// Background scene loads read on a worker thread.
std::mutex g_watch_mutex;
// The innermost live watch, or null when none is alive; each one links to the watch it replaced.
ReadWatch* g_watch = nullptr;

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;

// A path as it goes into a message: cut, so a long one from outside keeps the line short.
std::string shown(const std::string& path) {
    constexpr std::size_t kMax = 240;
    return path.size() <= kMax ? path : path.substr(0, kMax) + "...";
}

// Only exact multiples take the larger unit, so no figure is rounded: 16777216 gives "16 MB", 1536
// gives "1536 bytes".
std::string size_text(std::size_t bytes) {
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MB";
    if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KB";
    return std::to_string(bytes) + " bytes";
}

// A folder opens as a file on Linux and fails only at the first read, with a message that
// does not say why; ask the file system first. A path the file system does not know may
// still be an asset of the APK, which only SDL can open.
bool is_folder(const std::string& path) {
#ifndef __ANDROID__
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
#else
    (void)path;
    return false;
#endif
}

template <class Buffer>
bool read_into(const std::string& path, FileKind kind, Buffer& out, std::string& error) {
    out.clear();
    // Noted before any check, so a watch also lists names that turn out empty, missing or too
    // large.
    ReadWatch::note(path);
    if (path.empty()) {
        error = "no file named";
        return false;
    }
    if (is_folder(path)) {
        error = shown(path) + ": is a folder, not a file";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        const int e = errno;
        error = shown(path) + ": cannot open (" +
                (e ? std::string(std::strerror(e)) : std::string(SDL_GetError())) + ")";
        return false;
    }
    const std::size_t limit = max_file_bytes(kind);
    // A regular file says its size; a device or a pipe does not, and is read until the limit.
    const Sint64 size = SDL_RWsize(rw);
    if (size > static_cast<Sint64>(limit)) {
        SDL_RWclose(rw);
        error = shown(path) + ": larger than " + size_text(limit) + ", the most a " +
                file_kind_name(kind) + " may be";
        return false;
    }
    // Empty files and those without a size start at 64 KB; the last resize trims the unused tail.
    out.resize(size > 0 ? static_cast<std::size_t>(size) : std::size_t{64 * kKiB});
    std::size_t got = 0;
    bool failed = false;
    for (;;) {
        // Growth stops one byte past the limit: that extra byte tells a file of exactly the limit
        // from a longer one. For a 1 MB kind of unknown size the buffer doubles from 64 KB to 1
        // MB, then gets 1 byte more, and filling that byte ends the loop.
        if (got == out.size()) {
            if (out.size() > limit) break;
            out.resize(std::min(out.size() * 2, limit + 1));
        }
        // A read of 0 means either the end or an error, and only SDL's error text tells them
        // apart, so text left by an earlier call must go first.
        SDL_ClearError();
        const std::size_t n = SDL_RWread(rw, out.data() + got, 1, out.size() - got);
        if (n == 0) {
            failed = SDL_GetError()[0] != '\0';
            break;
        }
        got += n;
    }
    SDL_RWclose(rw);
    if (got > limit) {
        out.clear();
        error = shown(path) + ": larger than " + size_text(limit) + ", the most a " +
                file_kind_name(kind) + " may be";
        return false;
    }
    if (failed) {
        out.clear();
        error = shown(path) + ": read error";
        return false;
    }
    out.resize(got);
    return true;
}

}  // namespace

void ReadWatch::note(const std::string& path) {
    std::lock_guard lock(g_watch_mutex);
    // Only the innermost watch receives the path; an outer one misses reads made while an inner
    // one lives.
    if (g_watch) g_watch->paths_.push_back(path);
}

ReadWatch::ReadWatch() {
    std::lock_guard lock(g_watch_mutex);
    outer_ = g_watch;
    g_watch = this;
}
ReadWatch::~ReadWatch() {
    std::lock_guard lock(g_watch_mutex);
    // Puts back the watch that was current at construction, so watches must end in the reverse
    // order of their making, as nested scopes do.
    g_watch = outer_;
}

std::size_t max_file_bytes(FileKind kind) {
    switch (kind) {
        case FileKind::Scene:
            return 16 * kMiB;
        case FileKind::Template:
            return 4 * kMiB;
        case FileKind::Animation:
            return 4 * kMiB;
        case FileKind::Settings:
            return 1 * kMiB;
        case FileKind::Script:
            return 4 * kMiB;
        case FileKind::Font:
            return 32 * kMiB;
        case FileKind::Picture:
            return 16 * kMiB;
        case FileKind::Sound:
            return 64 * kMiB;
        case FileKind::NavPack:
            return 32 * kMiB;
    }
    return 0;
}

const char* file_kind_name(FileKind kind) {
    switch (kind) {
        case FileKind::Scene:
            return "scene file";
        case FileKind::Template:
            return "template file";
        case FileKind::Animation:
            return "animation file";
        case FileKind::Settings:
            return "settings file";
        case FileKind::Script:
            return "script";
        case FileKind::Font:
            return "font";
        case FileKind::Picture:
            return "picture";
        case FileKind::Sound:
            return "sound";
        case FileKind::NavPack:
            return "navigation pack";
    }
    return "file";
}

bool read_file(const std::string& path, FileKind kind, std::string& out, std::string& error) {
    return read_into(path, kind, out, error);
}

bool read_file(const std::string& path, FileKind kind, std::vector<unsigned char>& out,
               std::string& error) {
    return read_into(path, kind, out, error);
}

std::string data_folder() {
    char* p = SDL_GetPrefPath("", "sniper");
    if (!p) return {};
    std::string out = p;
    // SDL allocated this string, so it is copied out and freed with SDL's own function.
    SDL_free(p);
    return out;
}

bool file_exists(const std::string& path) {
    if (path.empty() || is_folder(path)) return false;
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}

}  // namespace engine
