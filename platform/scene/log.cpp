/*
 * Keeps the newest log lines in a fixed ring of strings and echoes some to stderr as they arrive.
 * Writing fills the slot at `next` and moves on, so a full ring loses its oldest line; readers
 * count back from `next` to find where to start. The shared flags decide only what is echoed, as a
 * line is kept whatever its level.
 */
#include "platform/scene/log.h"

#include <array>
#include <cstdio>

namespace engine {
namespace {

struct Ring {
    // Room for a usual line in every slot up front, so logging in play does not allocate.
    Ring() {
        for (std::string& l : lines)
            l.reserve(kUsualLine);
    }
    static constexpr std::size_t kUsualLine = 120;
    std::array<std::string, Log::kCapacity> lines;
    std::size_t next = 0;  // slot the next line goes to
    std::size_t size = 0;  // lines kept
    bool echo = true;
    bool verbose = false;
};

Ring& ring() {
    static Ring r;
    return r;
}

const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
        default:
            return "";
    }
}

}  // namespace

void Log::write(LogLevel level, std::string_view line) {
    Ring& r = ring();
    std::string& kept = r.lines[r.next];
    if (line.size() > kMaxLine) {
        kept = cut_for_log(line, kMaxLine - 3);  // with its "..."
    } else {
        kept.assign(line);
    }
    r.next = (r.next + 1) % kCapacity;
    if (r.size < kCapacity) ++r.size;
    // Switching echo off silences warnings and errors too, even when verbose is on.
    if (r.echo && (level != LogLevel::Info || r.verbose)) {
        std::fprintf(stderr, "%s%s\n", prefix(level), kept.c_str());
    }
}

std::vector<std::string> Log::last(std::size_t count) {
    Ring& r = ring();
    if (count > r.size) count = r.size;
    std::vector<std::string> out;
    out.reserve(count);
    // Adding kCapacity first keeps the unsigned subtraction from wrapping: with next 3 and count 5
    // the start is 2046, and the lines come from slots 2046, 2047, 0, 1, 2.
    std::size_t start = (r.next + kCapacity - count) % kCapacity;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(r.lines[(start + i) % kCapacity]);
    return out;
}

bool Log::contains(std::string_view text) {
    return count(text) > 0;
}

std::size_t Log::count(std::string_view text) {
    Ring& r = ring();
    std::size_t n = 0;
    std::size_t start = (r.next + kCapacity - r.size) % kCapacity;
    for (std::size_t i = 0; i < r.size; ++i) {
        if (r.lines[(start + i) % kCapacity].find(text) != std::string::npos) ++n;
    }
    return n;
}

void Log::clear() {
    Ring& r = ring();
    // The old text stays in the slots, out of reach until overwritten, because readers go by
    // `size`.
    r.size = 0;
    r.next = 0;
}

void Log::set_verbose(bool on) {
    ring().verbose = on;
}

void Log::set_echo(bool on) {
    ring().echo = on;
}

std::string cut_for_log(std::string_view text, std::size_t max) {
    if (text.size() <= max) return std::string(text);
    // A UTF-8 character has at most three continuation bytes, so three steps back reach its first
    // byte.
    std::size_t end = max;
    // Back up over continuation bytes (10xxxxxx) so a character is not split in two.
    for (int i = 0; i < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80;
         ++i) {
        --end;
    }
    std::string out(text.substr(0, end));
    out += "...";
    return out;
}

std::string quote_for_log(std::string_view text) {
    return "\"" + cut_for_log(text) + "\"";
}

}  // namespace engine
