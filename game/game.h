#pragma once
// The game as the app sees it: its types, its options and what it adds to the dump.

#include "platform/app/app.h"

namespace game {

engine::GameHooks make_hooks();

}  // namespace game
