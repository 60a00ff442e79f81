/*
 * Reveals soldier groups in list order, with wave_count as the index of the next one, and places
 * towers once at start. show_enemy() and enable_next_wave() share that index, so a group revealed
 * by one is skipped by the other.
 */
#include "game/enemies/wave_manager.h"

#include "game/core/game_manager.h"
#include "game/core/names.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace game {

void Wave_manager::reflect(engine::Reflect<Wave_manager>& r) {
    r.field("wave", &Wave_manager::wave);
    r.field("tower", &Wave_manager::tower);
    r.field("tower_pos", &Wave_manager::tower_pos);
    r.on<&Wave_manager::show_enemy>("show_enemy");
    r.on<&Wave_manager::enable_next_wave>("enable_next_wave");
}

// Towers go on consecutive sites from a random one, wrapping round. An empty site gets no
// tower; the next tower takes the site after it.
void Wave_manager::start() {
    place_towers(world().random().range(0, static_cast<int>(tower_pos.size())));
}

void Wave_manager::place_towers(int first) {
    const int sites = static_cast<int>(tower_pos.size());
    int i = first;
    for (const engine::TemplateRef& t : tower) {
        // An empty template uses up no site. With 3 sites and a first of 2, the towers go on sites
        // 2, 0 and 1, and a fourth would return to 2.
        if (t && i >= 0 && i < sites) {
            if (engine::GameObject* site = tower_pos[static_cast<std::size_t>(i)].get()) {
                world().scenes().instantiate(t, site->transform().position(),
                                             site->transform().rotation());
            } else {
                engine::Log::warning("Wave_manager: tower site " + std::to_string(i) + " is empty");
            }
            ++i;
        }
        if (i >= sites) i = 0;
    }
}

// An empty slot still advances wave_count here, whereas enable_next_wave() stops at one.
void Wave_manager::show_enemy() {
    if (wave_count < 0 || wave_count >= static_cast<int>(wave.size())) return;
    if (engine::GameObject* group = wave[static_cast<std::size_t>(wave_count)].get()) {
        group->set_active(true);
    }
    have_wave = true;
    ++wave_count;
}

void Wave_manager::enable_next_wave() {
    // Completion is reported by the call after the last reveal: with 3 waves, the one that finds
    // wave_count at 3.
    if (wave.empty() || wave_count >= static_cast<int>(wave.size())) {
        GameManager::waves_completed = true;
        return;
    }
    engine::GameObject* group =
        wave_count >= 0 ? wave[static_cast<std::size_t>(wave_count)].get() : nullptr;
    // have_wave is false while the group is activated and the messages go out, so a call arriving
    // in between stops here.
    if (!group || !have_wave) return;
    group->set_active(true);
    have_wave = false;
    ++wave_count;
    if (engine::GameObject* sound = world().find_with_tag(tag::interactive_sound)) {
        sound->send_message(msg::play_wave_sound);
    }
    if (engine::GameObject* player = world().find_with_tag(tag::Player)) {
        player->send_message(msg::increase_speed);
    }
    have_wave = true;
}

}  // namespace game
