/*
 * Spends the player's power-ups and keeps three copies of each count in step: the member, the
 * saved preference and the number on the HUD. awake fills in missing preferences before start
 * reads them into the members. From then on each spend lowers the member, saves it and ends in
 * push_counts. The shield count is read and shown here but not spent.
 */
#include "game/player/store_item_controller.h"

#include "game/core/names.h"
#include "game/core/pref_keys.h"
#include "game/player/in_game_gui.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace game {

namespace {

// Tests for the key, not for the value: a saved 0 counts as present, so a stock that has been used
// up is not refilled.
void int_if_absent(std::string_view key, int value) {
    engine::Prefs& prefs = engine::Prefs::instance();
    if (!prefs.has_key(key)) prefs.set_int(key, value);
}

}  // namespace

void store_item_controller::reflect(engine::Reflect<store_item_controller>& r) {
    r.field("jet", &store_item_controller::jet);
    r.field("player", &store_item_controller::player);
    r.field("gui_script", &store_item_controller::gui_script);
    r.on<&store_item_controller::calculate_variable_values>("calculate_variable_values");
    r.on<&store_item_controller::bombard_enemies>("bombard_enemies");
    r.on<&store_item_controller::use_medic_kit>("use_medic_kit");
    r.on<&store_item_controller::consume_rocket>("consume_rocket");
    r.on<&store_item_controller::consume_air_strike>("consume_air_strike");
}

// The first run's start-up normally wrote these already; this only covers a store that
// never went through it.
void store_item_controller::awake() {
    int_if_absent(keys::air_strike_count, 1);
    int_if_absent(keys::medic_pack_count, 1);
    int_if_absent(keys::shield_count, 0);
    int_if_absent(keys::rocket_count, 3);
}

void store_item_controller::start() {
    can_bombar = true;
    if (!gui_script.alive()) {
        if (engine::GameObject* hud = world().find_with_tag(tag::ingamegui))
            gui_script = hud->ref();
    }
    // The HUD has to be looked up before this call, because it also pushes the counts to it.
    calculate_variable_values();
    if (!player.alive()) {
        if (engine::GameObject* p = world().find_with_tag(tag::Player)) player = p->ref();
    }
}

// Looked up again on each call instead of being kept as a pointer; when the HUD is gone this gives
// nullptr and push_counts does nothing.
InGameGUI* store_item_controller::gui() const {
    engine::GameObject* o = gui_script.get();
    return o != nullptr ? o->get_component<InGameGUI>() : nullptr;
}

void store_item_controller::push_counts() {
    if (InGameGUI* g = gui())
        g->set_items_gui_values(air_strike_count, medic_pack_count, shield_count, rocket_count);
}

// The saved counts overwrite the members, so a spend that was not saved would be undone here.
void store_item_controller::calculate_variable_values() {
    const engine::Prefs& prefs = engine::Prefs::instance();
    air_strike_count = prefs.get_int(keys::air_strike_count);
    medic_pack_count = prefs.get_int(keys::medic_pack_count);
    shield_count = prefs.get_int(keys::shield_count);
    rocket_count = prefs.get_int(keys::rocket_count);
    push_counts();
}

void store_item_controller::bombard_enemies() {
    if (air_strike_count <= 0) return;
    if (jet.empty()) {
        // Nothing would fly, so nothing is spent.
        engine::Log::error("store_item_controller: no air strike jet set");
        return;
    }
    // The target is the player, else the main camera, else the origin. With the player at (50, 8,
    // 3) the jet appears at (40, 6, 3) and is turned to face the player.
    engine::Vec3 at{};
    if (engine::GameObject* p = player.get()) {
        at = p->transform().position();
    } else if (engine::Camera* cam = engine::Camera::main()) {
        at = cam->transform().position();
    }
    const engine::Vec3 from{at.x + kJetOffsetX, at.y + kJetOffsetY, at.z};
    if (engine::GameObject* plane = world().scenes().instantiate(jet, from, engine::Quat{}))
        plane->transform().look_at(at);
    consume_air_strike();
}

// The HUD is brought up to date even when there was none to spend.
void store_item_controller::consume_air_strike() {
    if (air_strike_count > 0) {
        --air_strike_count;
        engine::Prefs::instance().set_int(keys::air_strike_count, air_strike_count);
    }
    push_counts();
}

void store_item_controller::use_medic_kit() {
    // Stock and player are both checked before the message goes out, so no kit is taken when there
    // is nobody to heal.
    if (medic_pack_count <= 0) return;
    engine::GameObject* p = player.get();
    if (p == nullptr) return;
    p->send_message(msg::use_medic_kit);
    --medic_pack_count;
    engine::Prefs::instance().set_int(keys::medic_pack_count, medic_pack_count);
    push_counts();
}

// Only keeps the count; nothing is launched here. Unlike consume_air_strike, it leaves the HUD
// alone when nothing is spent.
void store_item_controller::consume_rocket() {
    if (!player.alive() || rocket_count <= 0) return;
    --rocket_count;
    engine::Prefs::instance().set_int(keys::rocket_count, rocket_count);
    push_counts();
}

}  // namespace game
