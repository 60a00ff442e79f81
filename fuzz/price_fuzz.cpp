// A price label's text of any bytes: a whole number of coins or nothing, never a crash and
// never a negative price.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/store/price_label.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto price = game::price_of_label(text); price && *price < 0) std::abort();
    return 0;
}
