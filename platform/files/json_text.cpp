/*
 * Turns JSON text into a tree, or into one line saying where and why it failed. parse_json_text
 * refuses NUL bytes, then runs the library's SAX parser over a Sax object that builds the tree
 * while counting open brackets and recording an error. A callback that returns false stops the
 * parse. The caller's value is filled only on success, and byte offsets become line and column
 * through text_position.
 */
#include "platform/files/json_text.h"

#include <cstring>

namespace engine {
namespace {

using json = nlohmann::json;
using DomParser = nlohmann::detail::json_sax_dom_parser<json>;

// The library's own tree builder, told the depth and the place of an error.
class Sax {
  public:
    // The false tells the tree builder not to throw on errors.
    Sax(json& out, int max_depth) : dom_(out, false), max_depth_(max_depth) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) {
        return dom_.number_float(v, s);
    }
    bool string(json::string_t& v) { return dom_.string(v); }
    bool binary(json::binary_t& v) { return dom_.binary(v); }
    // The depth is tested before the builder sees the bracket, so the tree never grows past the
    // limit.
    bool start_object(std::size_t n) { return deeper() && dom_.start_object(n); }
    bool key(json::string_t& v) { return dom_.key(v); }
    bool end_object() { return --depth_, dom_.end_object(); }
    bool start_array(std::size_t n) { return deeper() && dom_.start_array(n); }
    bool end_array() { return --depth_, dom_.end_array(); }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& ex) {
        failed_ = true;
        position_ = position;
        if (ex.id == 406) {  // out_of_range: a number past a double
            what_ = "a number too large ('" + token.substr(0, 40) + "')";
        } else {
            // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax ..."
            std::string w = ex.what();
            // Drops the library's own prefix, whose place would repeat the one parse_json_text
            // adds; the first ": " ends it, so the example above leaves "syntax ...".
            const auto colon = w.find(": ");
            what_ = colon == std::string::npos ? w : w.substr(colon + 2);
        }
        return false;
    }

    bool too_deep() const { return too_deep_; }
    bool failed() const { return failed_; }
    std::size_t position() const { return position_; }
    const std::string& what() const { return what_; }

  private:
    // Counts the bracket being opened; with a limit of 64 the 65th open level is refused.
    bool deeper() {
        if (++depth_ <= max_depth_) return true;
        too_deep_ = true;
        return false;
    }
    DomParser dom_;
    int max_depth_;
    int depth_ = 0;
    bool too_deep_ = false;
    bool failed_ = false;
    std::size_t position_ = 0;
    std::string what_;
};

// The parser stops at the bracket it refused; the scan finds where that is.
std::size_t depth_offset(std::string_view text, int max_depth) {
    // The parser has already accepted the text before the refused bracket, so following strings
    // and brackets is enough here; with a limit of 1, "[[" gives offset 1.
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // A backslash takes the next byte with it, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

}  // namespace

std::string text_position(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

bool parse_json_text(std::string_view text, json& out, std::string& error, int max_depth) {
    out = json();
    if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
        const auto at = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
        error = text_position(text, at) + ": a NUL byte in the text";
        return false;
    }
    // Built apart from `out`, so a parse that fails half-way leaves `out` null.
    json doc;
    Sax sax(doc, max_depth);
    const bool ok = json::sax_parse(text.begin(), text.end(), &sax);
    if (ok && !sax.failed() && !sax.too_deep()) {
        out = std::move(doc);
        return true;
    }
    if (sax.too_deep()) {
        error = text_position(text, depth_offset(text, max_depth)) + ": nested deeper than " +
                std::to_string(max_depth) + " levels";
    } else if (sax.failed()) {
        // The library counts the offending byte as read; the place is the byte before.
        const std::size_t at = sax.position() > 0 ? sax.position() - 1 : 0;
        error = text_position(text, at) + ": " + sax.what();
    } else {
        error = "not JSON";
    }
    return false;
}

}  // namespace engine
