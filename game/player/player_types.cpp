#include "game/core/core_types.h"
#include "game/player/hit_feedback.h"
#include "game/player/hud_stand_ins.h"
#include "game/player/in_game_gui.h"
#include "game/player/loading_panel.h"
#include "game/player/reload_sign.h"
#include "game/player/store_item_controller.h"
#include "game/player/success_animator.h"
#include "game/promotion/promotion_types.h"
#include "platform/scene/type_info.h"

namespace game {

void register_player_types() {
    engine::register_types<InGameGUI, store_item_controller, Success_animator, sprite_swap,
                           loading_text, hit_feedback, reload_sign>();
    // The end screens and the menus carry the sharing, rating and analytics pieces.
    register_promotion_types();
}

}  // namespace game
