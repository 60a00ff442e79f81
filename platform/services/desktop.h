#pragma once
// What the system offers the game beyond its window: the clipboard and the browser. The window
// installs the real ones (SDL's clipboard and SDL_OpenURL, which starts the browser without a
// shell); headless runs and tests have none, and the calls only log what they would have done.

#include <functional>
#include <string>
#include <string_view>

namespace engine::desktop {

struct Handlers {
    std::function<bool(const std::string& text)> set_clipboard;
    std::function<bool(const std::string& url)> open_url;
};

// Replaces the handlers (empty ones: none, as headless).
void install(Handlers handlers);

// True when the text went to the clipboard; false (logged) where there is none.
bool copy_text(std::string_view text);

// A link the game may hand to the browser: https, a host, and only the characters a web address
// is written with (no spaces, quotes, backticks, '$', '|', '<', '>', '\', control or non-ASCII
// bytes).
bool is_openable_link(std::string_view url);
// Opens an openable link in the browser; anything else is refused with a log line. True when
// the system took it.
bool open_link(std::string_view url);

}  // namespace engine::desktop
