#pragma once
// Parsing JSON text from files and servers without exceptions, with a message a person can
// act on: where the text goes wrong (line and column) and what is wrong there.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

// Parses the whole of `text` as one JSON value. False with `error` such as
//   "line 3, column 14: syntax error while parsing object key - unexpected ']'"
//   "line 1, column 11: a number too large ('1e400')"
//   "line 1, column 3: a NUL byte in the text"
//   "line 9, column 2: nested deeper than 64 levels"
// A NUL byte anywhere is refused (the parser would take it for the end and ignore what
// follows), and so is anything after the value.
bool parse_json_text(std::string_view text, nlohmann::json& out, std::string& error,
                     int max_depth = 64);

// "line L, column C" of the byte at `offset` (lines and columns from 1).
std::string text_position(std::string_view text, std::size_t offset);

}  // namespace engine
