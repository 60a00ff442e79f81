/*
 * Enters the physics, animation, audio and render types into the engine's type registry, then the
 * game components for soldier damage, health bars and the golden bullet, so a single call covers
 * both the engine parts and the behaviours that those templates carry.
 */
#include "game/enemies/damage_types.h"

#include "game/enemies/enemy_damage.h"
#include "game/enemies/enemy_effect_controller.h"
#include "game/enemies/enemy_parts.h"
#include "game/enemies/marker_cover_hider.h"
#include "game/weapon/golden_bullet_parts.h"
#include "game/weapon/golden_effect_controller.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio_system.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_types.h"
#include "platform/scene/type_info.h"

namespace game {

void register_damage_types() {
    // The soldier, golden bullet and blood templates name these engine parts; registering
    // a type again changes nothing.
    engine::register_physics_types();
    engine::register_anim_types();
    engine::register_audio_types();
    engine::register_render_types();
    // One list holds the soldier's and the golden bullet's components together, so a new component
    // class for either belongs here as well.
    engine::register_types<enemy_damage, health_bar_controller, enemy_damage_manager,
                           enemy_properties, Arrow_disable, enemy_effect_controller,
                           curve_fadeout_image, golden_effect_controller, golden_bullet_setter,
                           golden_bullet_starter, golden_bullet_sounds, tint_fader,
                           goBack_to_player, marker_cover_hider>();
}

}  // namespace game
