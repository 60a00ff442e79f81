#pragma once
// Arabic text for a renderer that lays glyphs left to right: the letters take their joined
// shapes (Unicode presentation forms) and each line comes out in visual order.

#include <string>

namespace engine {

// Logical-order UTF-8 in, display-order UTF-8 out, line by line. Latin text and digits keep
// their order; invalid UTF-8 bytes become U+FFFD.
std::string shape_arabic(const std::string& utf8);

}  // namespace engine
