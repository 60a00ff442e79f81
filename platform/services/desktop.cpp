/*
 * Passes clipboard text and web links to the system through one process-wide set of handlers that
 * install() replaces. Both calls turn a missing or refusing handler into a log line and false, so
 * callers need no check of their own. A link must first pass is_openable_link, so the browser
 * handler only receives addresses that meet its rules.
 */
#include "platform/services/desktop.h"

#include <cctype>
#include <utility>

#include "platform/scene/log.h"

namespace engine::desktop {
namespace {

// A function-local static is built on first use, so install() works however early it is called.
Handlers& handlers() {
    static Handlers h;
    return h;
}

bool web_address_char(unsigned char c) {
    if (std::isalnum(c)) return true;
    static constexpr std::string_view kAllowed = "-._~:/?#[]@!&()*+,;=%";
    return kAllowed.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

void install(Handlers h) {
    handlers() = std::move(h);
}

bool copy_text(std::string_view text) {
    const Handlers& h = handlers();
    if (!h.set_clipboard) {
        Log::info("clipboard: none here; the text was " + quote_for_log(text));
        return false;
    }
    if (!h.set_clipboard(std::string(text))) {
        Log::info("clipboard: the system refused the text");
        return false;
    }
    return true;
}

bool is_openable_link(std::string_view url) {
    constexpr std::string_view kScheme = "https://";
    // The scheme is 8 characters long, so lengths 9 to 2048 go on; the loop below can then index
    // url without running past its end.
    if (url.size() <= kScheme.size() || url.size() > 2048) return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
    }
    for (char c : url) {
        if (!web_address_char(static_cast<unsigned char>(c))) return false;
    }
    const std::string_view rest = url.substr(kScheme.size());
    const std::size_t host_end = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, host_end);
    // A host is there, and no user name that could pass for one ("https://store@elsewhere").
    return !authority.empty() && authority.find('@') == std::string_view::npos &&
           authority.front() != ':';
}

bool open_link(std::string_view url) {
    if (url.empty()) {
        Log::info("link: none set");
        return false;
    }
    if (!is_openable_link(url)) {
        Log::info("link: refused " + quote_for_log(url) + ": only plain https links are opened");
        return false;
    }
    const Handlers& h = handlers();
    if (!h.open_url) {
        Log::info("link: no browser here; would open " + quote_for_log(url));
        return false;
    }
    if (!h.open_url(std::string(url))) {
        Log::info("link: the system could not open " + quote_for_log(url));
        return false;
    }
    Log::info("link: opened " + quote_for_log(url));
    return true;
}

}  // namespace engine::desktop
