#pragma once
// The game's scene tags and the messages its components send one another, interned once.
// Each constant is named by its own text, so `tag::Player` is the tag "Player" and
// `msg::damage_is` the message "damage_is". A handler registers under its own name string
// (`r.on<&X::y>("y")`); what only one file uses (animator parameters and states, clip names)
// stays in that file, and preference keys live in pref_keys.h.
//
// NameId builds its table on first use, so these are safe to set up at start-up; a file's own
// constants defined below its include of this header are set up after them.

#include "platform/scene/name_id.h"

namespace game::tag {

// ---- objects the game looks up by tag ----
inline const engine::NameId Player{"Player"};
inline const engine::NameId MainCamera{"MainCamera"};
inline const engine::NameId ingamegui{"ingamegui"};
inline const engine::NameId interactive_sound{"interactive_sound"};
inline const engine::NameId ingame_music{"ingame_music"};
inline const engine::NameId env{"env"};
inline const engine::NameId gun{"gun"};
inline const engine::NameId fade{"fade"};
inline const engine::NameId tutorial{"tutorial"};
inline const engine::NameId tut_manager{"tut_manager"};
inline const engine::NameId ads_obj{"ads_obj"};
inline const engine::NameId custom_banner_timer{"custom_banner_timer"};
inline const engine::NameId store_item_controller{"store_item_controller"};
inline const engine::NameId rocket_damage_controller{"rocket_damage_controller"};
inline const engine::NameId zoom_panel{"zoom_panel"};
inline const engine::NameId enemy_spawner{"enemy_spawner"};
inline const engine::NameId humvee_spawn_pos{"humvee_spawn_pos"};
inline const engine::NameId heli_spawn_pos{"heli_spawn_pos"};
inline const engine::NameId heli_wandering_pos{"heli_wandering_pos"};
inline const engine::NameId player_heli{"player_heli"};
inline const engine::NameId lookingpos{"lookingpos"};
inline const engine::NameId look{"look"};
inline const engine::NameId humvee_end_pos{"humvee_end_pos"};
inline const engine::NameId boat_wandering_pos{"boat_wandering_pos"};
inline const engine::NameId dest_wand{"dest_wand"};
inline const engine::NameId dest_pos{"dest_pos"};
inline const engine::NameId dest_pos_active{"dest_pos_active"};
inline const engine::NameId enemy_soldier{"enemy_soldier"};
inline const engine::NameId dead_soldier{"dead_soldier"};
inline const engine::NameId hit_feedback{"hit_feedback"};

// ---- what a shot, a blast or a projectile touched ----
inline const engine::NameId head{"head"};
inline const engine::NameId body{"body"};
inline const engine::NameId Enemy{"Enemy"};
inline const engine::NameId blocker{"blocker"};
inline const engine::NameId building_blocker{"building_blocker"};
inline const engine::NameId wall{"wall"};
inline const engine::NameId wood{"wood"};
inline const engine::NameId metal{"metal"};
inline const engine::NameId water{"water"};
inline const engine::NameId sand{"sand"};
inline const engine::NameId explosion_barrel{"explosion_barrel"};
inline const engine::NameId Bullet{"Bullet"};
inline const engine::NameId Particle{"Particle"};

}  // namespace game::tag

namespace game::msg {

// ---- to soldiers and vehicles ----
inline const engine::NameId damage_is{"damage_is"};
inline const engine::NameId explode{"explode"};
inline const engine::NameId start_shooting{"start_shooting"};
inline const engine::NameId my_spawn_id{"my_spawn_id"};
inline const engine::NameId set_spawn_id{"set_spawn_id"};
inline const engine::NameId golden_shot_stop_navmesh_agent{"golden_shot_stop_navmesh_agent"};
inline const engine::NameId start_killing_player{"start_killing_player"};
inline const engine::NameId change_health{"change_health"};
inline const engine::NameId die_with_barrel_explosion{"die_with_barrel_explosion"};
inline const engine::NameId die_with_building{"die_with_building"};
inline const engine::NameId die_with_air_strike{"die_with_air_strike"};

// ---- from a soldier's damage to its own movement and attack ----
inline const engine::NameId hit_play_2{"hit_play_2"};
inline const engine::NameId play_hit_2{"play_hit_2"};
inline const engine::NameId start_firing{"start_firing"};
inline const engine::NameId start_action{"start_action"};
inline const engine::NameId stop_movement{"stop_movement"};
inline const engine::NameId stop_running{"stop_running"};

// ---- from route followers to the level environment and the level's end decision ----
inline const engine::NameId show_enemy{"show_enemy"};
inline const engine::NameId game_lost_called{"game_lost_called"};

// ---- to projectiles, barrels and the rocket blast ----
inline const engine::NameId show_explosion{"show_explosion"};
inline const engine::NameId Active{"Active"};
inline const engine::NameId rocket_hit{"rocket_hit"};
inline const engine::NameId explode_barrel{"explode_barrel"};
inline const engine::NameId explode_barrel_rocket{"explode_barrel_rocket"};

// ---- to the player ----
inline const engine::NameId make_damage{"make_damage"};
inline const engine::NameId use_medic_kit{"use_medic_kit"};
inline const engine::NameId now_move{"now_move"};
inline const engine::NameId do_not_move{"do_not_move"};
inline const engine::NameId increase_speed{"increase_speed"};
inline const engine::NameId hide_gun{"hide_gun"};
inline const engine::NameId SwitchGun{"SwitchGun"};
// Where the projectile that is about to hurt the player was fired from (a vector).
inline const engine::NameId damage_from{"damage_from"};

// ---- to the guns and their controls ----
inline const engine::NameId Reload{"Reload"};
inline const engine::NameId fov_radial_slider_value{"fov_radial_slider_value"};
inline const engine::NameId zoom_pressed{"zoom_pressed"};
inline const engine::NameId update_rocket{"update_rocket"};

// ---- to the golden bullet and the camera that flies with it ----
inline const engine::NameId set_final_target{"set_final_target"};
inline const engine::NameId set_final_gb{"set_final_gb"};
inline const engine::NameId start_moving{"start_moving"};
inline const engine::NameId play_moving_sound{"play_moving_sound"};
inline const engine::NameId play_hit_sound{"play_hit_sound"};
inline const engine::NameId fade_out{"fade_out"};
inline const engine::NameId start_backing{"start_backing"};

// ---- to the HUD, its panels, the menus and the start-up date check ----
inline const engine::NameId health_changes{"health_changes"};
inline const engine::NameId player_dead{"player_dead"};
inline const engine::NameId game_is_ended{"game_is_ended"};
inline const engine::NameId update_rocket_value{"update_rocket_value"};
inline const engine::NameId rocket_used{"rocket_used"};
inline const engine::NameId rocket_finished{"rocket_finished"};
inline const engine::NameId set_bullet_active{"set_bullet_active"};
inline const engine::NameId sprite_swap2{"sprite_swap2"};
inline const engine::NameId open_store_panel_no{"open_store_panel_no"};
inline const engine::NameId set_prev_panel{"set_prev_panel"};
inline const engine::NameId back_pressed{"back_pressed"};
inline const engine::NameId success_effect_completed{"success_effect_completed"};
// To the shot feedback round the crosshair (tag "hit_feedback"): a hit, kill or head-shot
// marker (int), the health a miss cost (int), where a hurting shot came from (vector).
inline const engine::NameId show_hit_marker{"show_hit_marker"};
inline const engine::NameId show_miss{"show_miss"};
inline const engine::NameId show_damage_direction{"show_damage_direction"};
inline const engine::NameId start_loading{"start_loading"};
inline const engine::NameId start_loading_loaded{"start_loading_loaded"};
// The weapon selection screen's: an upgrade row asks it to redraw the coins, an equip button
// to select the weapon on screen.
inline const engine::NameId show_total_coins{"show_total_coins"};
inline const engine::NameId set_game_data_values{"set_game_data_values"};
inline const engine::NameId start_ad{"start_ad"};
inline const engine::NameId start_ad_dev{"start_ad_dev"};
inline const engine::NameId share_game{"share_game"};
inline const engine::NameId show{"show"};
inline const engine::NameId set_expected_year{"set_expected_year"};
inline const engine::NameId Check_For_Release{"Check_For_Release"};
// ---- to the ads object's promotion pieces ----
inline const engine::NameId Push_Ad_Data{"Push_Ad_Data"};
inline const engine::NameId call_from_banner{"call_from_banner"};
inline const engine::NameId show_fb_banner_rect{"show_fb_banner_rect"};
inline const engine::NameId show_fb_custom_banner{"show_fb_custom_banner"};

// ---- to the tutorial and the screen fade ----
inline const engine::NameId custom_start{"custom_start"};
inline const engine::NameId complete_tut{"complete_tut"};
inline const engine::NameId zoom_move_tut{"zoom_move_tut"};
inline const engine::NameId Zoom_tut{"Zoom_tut"};
inline const engine::NameId fade_in{"fade_in"};

// ---- to the sound players (the "interactive_sound" object, the main camera, the music) ----
inline const engine::NameId play_fire_sound{"play_fire_sound"};
inline const engine::NameId play_head_shot{"play_head_shot"};
inline const engine::NameId play_golden_shot{"play_golden_shot"};
inline const engine::NameId wood_hit_sound{"wood_hit_sound"};
inline const engine::NameId barrel_shot_sound{"barrel_shot_sound"};
inline const engine::NameId play_request_air_support{"play_request_air_support"};
inline const engine::NameId building_blast_sound{"building_blast_sound"};
inline const engine::NameId play_wave_sound{"play_wave_sound"};
inline const engine::NameId play_you_spotted{"play_you_spotted"};
inline const engine::NameId play_under_heavy_fire{"play_under_heavy_fire"};
inline const engine::NameId play_kill_them_all{"play_kill_them_all"};
inline const engine::NameId play_player_killed_sound{"play_player_killed_sound"};
inline const engine::NameId play_mission_accomplished{"play_mission_accomplished"};
inline const engine::NameId play_generic_mission_fail{"play_generic_mission_fail"};
inline const engine::NameId play_mission_accomplish_sound{"play_mission_accomplish_sound"};
inline const engine::NameId play_request_air_strike{"play_request_air_strike"};
inline const engine::NameId play_click_sound{"play_click_sound"};
inline const engine::NameId Click{"Click"};
inline const engine::NameId change_music{"change_music"};

}  // namespace game::msg
