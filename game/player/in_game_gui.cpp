#include "game/player/in_game_gui.h"

#include "game/core/game_data.h"
#include "game/core/game_manager.h"
#include "game/core/pref_keys.h"
#include "game/enemies/enemy_spawner.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"

namespace game {

void InGameGUI::reflect(engine::Reflect<InGameGUI>& r) {
    r.field("Mode", &InGameGUI::Mode);
    r.on<&InGameGUI::game_is_ended>("game_is_ended");
    r.on<&InGameGUI::make_game_end_mode>("make_game_end_mode");
    r.on<&InGameGUI::update_soldier_killed>("update_soldier_killed");
}

// The spawner fixed the budget at its creation; saved rockets are included by now.
void InGameGUI::start() {
    total_level_rockets = enemy_spawner::max_rockets;
}

void InGameGUI::game_is_ended(bool status) {
    if (is_game_ended) return;
    is_game_ended = true;
    game_status = status;
    engine::Prefs::instance().set_int(keys::playing_first_time, 0);
    game_data::is_game_end = true;
    engine::Log::info(status ? "level ended: won" : "level ended: lost");
    invoke([this] { make_game_end_mode(); }, 1.0);
}

void InGameGUI::update_soldier_killed() {
    soldier_killed_shown = GameManager::soldier_killed;
}

void InGameGUI::make_game_end_mode() {
    Mode = 2;
}

}  // namespace game
