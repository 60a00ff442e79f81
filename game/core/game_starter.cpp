/*
 * Sets up one level and holds it until play is asked for. awake() settles the level number, places
 * the environment, bakes navigation and spawns the standing enemies; on_enable() and start() then
 * freeze time and prepare the HUD and panels, and start_the_game() releases it all once. The level
 * number is shared through GameManager::level_no, which other components read after it has been
 * corrected here. If the environment cannot be read, the refused flag turns the later steps into
 * no-ops while the menu scene is loaded.
 */
#include "game/core/game_starter.h"

#include "game/ads/screen_ads.h"
#include "game/audio/audio_settings.h"
#include "game/core/array_start_pos.h"
#include "game/core/game_manager.h"
#include "game/core/names.h"
#include "game/core/pref_keys.h"
#include "game/core/scene_helpers.h"
#include "game/player/in_game_gui.h"
#include "game/player/success_animator.h"
#include "platform/nav/navigation_world.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace game {

// The quoted names are the link to scene data and to messages sent by name, so they must stay the
// same even if a C++ member is renamed. Run state such as level_no, once_called and refused is not
// registered.
void game_starter::reflect(engine::Reflect<game_starter>& r) {
    r.field("native_width", &game_starter::native_width);
    r.field("native_height", &game_starter::native_height);
    r.field("play_it_is", &game_starter::play_it_is);
    r.field("prefabs_enemy_objs", &game_starter::prefabs_enemy_objs);
    r.field("env_array", &game_starter::env_array);
    r.field("env_array_pos", &game_starter::env_array_pos);
    r.field("level_show_text", &game_starter::level_show_text);
    r.field("start_panel", &game_starter::start_panel);
    r.field("tutorial_panel", &game_starter::tutorial_panel);
    r.field("tips_panel", &game_starter::tips_panel);
    r.field("start_objs", &game_starter::start_objs);
    r.field("player", &game_starter::player);
    r.on<&game_starter::start_the_game>("start_the_game");
    r.on<&game_starter::show_ad_without_date_checker>("show_ad_without_date_checker");
    r.on<&game_starter::show_ad_with_date_checker>("show_ad_with_date_checker");
    r.on<&game_starter::Show_Banner>("Show_Banner");
    r.on<&game_starter::Hide_Banner>("Hide_Banner");
    r.on<&game_starter::show_ads>("show_ads");
}

// Looks the HUD object up by tag once and keeps a reference, searching again only while that
// reference is empty. The result is null when there is no such object or it has no InGameGUI, so
// callers test it.
InGameGUI* game_starter::gui() {
    engine::GameObject* o = gui_script.get();
    if (!o) {
        o = world().find_with_tag(tag::ingamegui);
        if (o) gui_script = o->ref();
    }
    return o ? o->get_component<InGameGUI>() : nullptr;
}

void game_starter::awake() {
    build_level();
}

// Every early return leaves the level partly built: with play_it_is nothing is placed, and without
// an array_start_pos record or spawn points the environment stands without these enemies.
void game_starter::build_level() {
    if (play_it_is) {
        level_no = GameManager::level_no;
        return;
    }
    int level = GameManager::level_no;
    if (level == 0) {
        engine::Log::info("no level number given: building level 1");
        level = 1;
    }
    // With 6 entries, levels 1 to 5 pass, while 6 or -1 falls back to 1.
    if (level < 0 || level >= static_cast<int>(env_array.size())) {
        engine::Log::info("level number is greater than what we have made");
        engine::Log::info("level " + std::to_string(level) + " is not made: building level 1");
        level = 1;
    }
    // The corrected number is written back because GameManager picks its vehicle quotas by it in
    // its own start().
    GameManager::level_no = level;
    level_no = level;

    const auto index = static_cast<std::size_t>(level);
    // Level 1 itself may be absent: the fallback above does not check that the array holds an
    // entry for it.
    if (index >= env_array.size() || !env_array[index]) return;

    engine::Vec3 at;
    engine::Quat facing = engine::Quat::identity();
    // A level without a position entry is placed at the default position, unrotated.
    if (index < env_array_pos.size()) {
        if (engine::GameObject* p = env_array_pos[index].get()) {
            at = p->transform().position();
            facing = p->transform().rotation();
        }
    }
    std::string why;
    const engine::Template* tpl = world().scenes().find_template(env_array[index].name, why);
    if (!tpl) {
        // A damaged level costs that level only: back to level selection, the others play.
        engine::Log::error("level " + std::to_string(level) + " cannot be played: " + why);
        // The remaining callbacks of this object test this flag, so they neither freeze time again
        // nor show the start panel.
        refused = true;
        world().time().time_scale = 1;  // a level before may have left time stopped
        GameManager1::make_weapon_selection = true;
        world().scenes().load_scene("main_menu");
        return;
    }
    engine::GameObject* env = engine::instantiate_template(world(), *tpl, nullptr, &at, &facing);
    // The level's ground is down: bake its navigation now, behind the start panel, instead of
    // in the middle of play when the first soldier asks for a route. The build baked it already
    // into a pack named after the environment; a pack that does not match is baked again.
    if (env) {
        engine::NavigationWorld::of(world()).shipped = env_array[index].name;
        engine::nav::bake(world());
    }
    array_start_pos* record = env ? env->get_component<array_start_pos>() : nullptr;
    if (!record) {
        if (env) engine::Log::warning("level environment has no array_start_pos");
        return;
    }

    const int slots = record->spawn_point_count();
    if (slots == 0) return;
    // Enemies take consecutive spawn points from a random first one, wrapping at the end: with 4
    // points and a first slot of 2, three enemies go to 2, 3 and 0. More enemies than points means
    // some share.
    int slot = world().random().range(0, slots);
    const int kinds = static_cast<int>(prefabs_enemy_objs.size());
    for (int element : record->level_elements) {
        // An invalid element is skipped without using up its slot, whereas an empty spawn point
        // below does use one up.
        if (element < 0 || element >= kinds ||
            !prefabs_enemy_objs[static_cast<std::size_t>(element)]) {
            engine::Log::info("see your input regarding generation of the enemies");
            continue;
        }
        if (engine::GameObject* point = record->spawn_point(slot)) {
            engine::GameObject* enemy = world().scenes().instantiate(
                prefabs_enemy_objs[static_cast<std::size_t>(element)],
                point->transform().position(), engine::Quat::identity());
            // Only element 0 is told its slot, which is the spawn id that array_start_pos defines
            // by index.
            if (enemy && element == 0) enemy->send_message(msg::my_spawn_id, slot);
        }
        if (++slot >= slots) slot = 0;
    }
}

void game_starter::on_enable() {
    if (refused) return;
    if (InGameGUI* g = gui()) g->Mode = -1;
    // Time is stopped on the first enable only; enabling the component again leaves the time scale
    // alone.
    if (!is_game_started) {
        world().time().time_scale = 0;
        is_game_started = true;
    }
    show(start_panel, true);
}

void game_starter::start() {
    if (refused) return;
    if (engine::GameObject* ads = world().find_with_tag(tag::ads_obj)) ads_obj = ads->ref();
    if (InGameGUI* g = gui()) g->Mode = -1;
    GameManager::soldier_killed = 0;
    for (const engine::ObjectRef& o : start_objs)
        show(o, false);
    set_label(level_show_text, level_no);
    if (level_no >= 2) show_ad_without_date_checker("");
}

// The banner is hidden even on a repeated call; everything after the guard happens once.
void game_starter::start_the_game() {
    Hide_Banner();
    if (once_called || refused) return;
    once_called = true;

    // The watch towers went up at start-up, after the first bake; take them in (a no-op when
    // nothing changed) while the player is still looking at the start panel.
    engine::nav::bake(world());
    world().time().time_scale = 1;
    if (InGameGUI* g = gui()) g->Mode = 0;

    if (engine::GameObject* tut = world().find_with_tag(tag::tut_manager)) {
        tut->send_message(msg::custom_start);
    } else {
        engine::Log::info("tut_manager not found");
    }
    if (engine::GameObject* sound = world().find_with_tag(tag::interactive_sound)) {
        // Level 1 plays this line every time, other levels only when the draw is 0.
        if (world().random().range(0, 2) == 0 || level_no == 1) {
            sound->send_message(msg::play_kill_them_all);
        }
    }
    for (const engine::ObjectRef& o : start_objs)
        show(o, true);
    if (level_no == 1) show(tips_panel, true);
    show(start_panel, false);
    if (engine::Prefs::instance().get_int(keys::tut) != 3) show(tutorial_panel, true);
    set_enabled(false);
}

// These members only forward to screen_ads, which lets the names registered in reflect() reach it.
void game_starter::show_ad_without_date_checker(const std::string& ad_is) {
    screen_ads::show_ad_without_date_checker(ad_is);
}
void game_starter::show_ad_with_date_checker(const std::string& ad_is) {
    screen_ads::show_ad_with_date_checker(ad_is);
}
void game_starter::Show_Banner() {
    screen_ads::Show_Banner();
}
void game_starter::Hide_Banner() {
    screen_ads::Hide_Banner();
}

}  // namespace game
