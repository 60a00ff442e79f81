#pragma once
// Plain log lines to a ring buffer that tests and the headless dump read; warnings and
// errors are echoed to stderr, informational lines too when verbose.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
  public:
    static void info(std::string_view line) { write(LogLevel::Info, line); }
    static void warning(std::string_view line) { write(LogLevel::Warning, line); }
    static void error(std::string_view line) { write(LogLevel::Error, line); }
    static void write(LogLevel level, std::string_view line);

    // The last `count` lines, oldest first (as written, without the level prefix).
    static std::vector<std::string> last(std::size_t count);
    // True when any kept line contains `text`.
    static bool contains(std::string_view text);
    // How many kept lines contain `text`.
    static std::size_t count(std::string_view text);
    static void clear();
    // Echo to stderr (on by default; tests may silence it).
    static void set_echo(bool on);
    // Echo informational lines as well (off by default).
    static void set_verbose(bool on);

    // A longer line is kept and echoed cut to this many bytes.
    static constexpr std::size_t kMaxLine = 4096;
    static constexpr std::size_t kCapacity = 2048;
};

// Text from outside (a file's bytes, a name it gives) as it may appear in a log line: at
// most `max` bytes, cut on a UTF-8 boundary and marked with "..." when it was longer.
// quote_for_log() wraps the same in double quotes.
constexpr std::size_t kLogQuoteLimit = 200;
std::string cut_for_log(std::string_view text, std::size_t max = kLogQuoteLimit);
std::string quote_for_log(std::string_view text);

}  // namespace engine
