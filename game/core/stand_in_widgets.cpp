/*
 * Carries the player from the loading panel to the menu and from the menu into a level. The
 * panel's timer ends in preloadingscene::now_start(), and the play button hands its level number
 * to GameManager before it loads the level scene.
 */
#include "game/core/stand_in_widgets.h"

#include "game/core/game_manager.h"
#include "game/core/preloadingscene.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace game {

namespace {
template <class T>
T* find_on(const engine::ObjectRef& ref, engine::World& world) {
    // The wired object wins; an empty reference, or an object without a T, falls back to a search
    // of the world.
    if (engine::GameObject* o = ref.get()) {
        if (T* c = o->get_component<T>()) return c;
    }
    return world.find_object_of_type<T>(true);
}
}  // namespace

void hud_label::reflect(engine::Reflect<hud_label>& r) {
    r.field("text", &hud_label::text);
    r.on<&hud_label::set_text>("set_text");
}

void loading_panel_timer::reflect(engine::Reflect<loading_panel_timer>& r) {
    r.field("seconds", &loading_panel_timer::seconds);
    r.field("starter", &loading_panel_timer::starter);
}

void loading_panel_timer::on_enable() {
    start_coroutine(run());
}

engine::Task loading_panel_timer::run() {
    co_await engine::wait_seconds(seconds);
    // Looked up after the wait, so no pointer is held across the suspension.
    if (preloadingscene* p = find_on<preloadingscene>(starter, world())) p->now_start();
}

void play_button::reflect(engine::Reflect<play_button>& r) {
    r.field("level", &play_button::level);
    r.on<&play_button::play>("play");
}

void play_button::play() {
    // Set before the load is requested, because the number is shared static state that the level's
    // run record reads.
    GameManager::level_no = level;
    world().scenes().load_scene("assult_scene");
}

}  // namespace game
