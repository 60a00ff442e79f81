#pragma once
// The game as the app sees it: its types, its options and what it adds to the dump.

#include <string>

#include "platform/app/app.h"

namespace game {

// The game's own command-line choices (--level N, --press-start, --bot [idle|eyes], --script FILE).
struct GameOptions {
    int level = -1;                // -1: not given
    bool press_start = false;      // press the level's start button after the first frame
    bool bot = false;              // --bot: a player plays through the touch controls
    bool bot_idle = false;         // --bot idle: it only presses start
    bool bot_eyes = false;         // --bot eyes: a player who sees only the drawn picture
    int campaign_levels = 0;       // --levels K: the bot plays K levels from the first screen
    std::string script;            // --script FILE: the replay script (read with the options)
    bool bot_first_rifle = false;  // --bot-first-rifle: the campaign bot buys no rifle or upgrade
};

// The options read by the hooks of the last make_hooks() call.
GameOptions& game_options();

engine::GameHooks make_hooks();

}  // namespace game
