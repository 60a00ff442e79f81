// parse_json_text on any bytes. Past not crashing: a text it takes has no NUL byte and
// writes out as JSON that reads back the same; a text it refuses leaves an empty value and
// one line that starts with the place.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/files/json_text.h"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json j;
    std::string error;
    if (engine::parse_json_text(text, j, error, 32)) {
        check(std::memchr(data, '\0', size) == nullptr);
        nlohmann::json again;
        std::string error2;
        const std::string written =
            j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        check(engine::parse_json_text(written, again, error2, 64));
        check(again == j);
    } else {
        check(j.is_null());
        check(error.rfind("line ", 0) == 0 || error == "not JSON");
        check(error.find('\n') == std::string::npos);
    }
    return 0;
}
