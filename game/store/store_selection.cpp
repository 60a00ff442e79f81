/*
 * Runs the power-up store: it shows tabs, sells packs and decides where leaving leads. The
 * preferences hold the real counts; get_count_of_items() copies them into the fields and refreshes
 * the labels, and runs again on opening, after a sale and when the notice closes. find_level()
 * sets is_game_play, which picks between menu and level behaviour, so it has to run before the
 * counts are read or time is stopped. The three buy buttons share buy_pack(), while update() keeps
 * the video offer in step with the notice.
 */
#include "game/store/store_selection.h"

#include <string>

#include "game/ads/advertisements.h"
#include "game/core/game_data.h"
#include "game/core/game_manager.h"
#include "game/core/names.h"
#include "game/core/pref_keys.h"
#include "game/core/purchases.h"
#include "game/core/scene_helpers.h"
#include "game/menus/menu_labels.h"
#include "game/player/store_item_controller.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"
#include "platform/ui/text.h"

namespace game {

// ---- purchase_meta ----------------------------------------------------------------------

void purchase_meta::reflect(engine::Reflect<purchase_meta>& r) {
    r.field("text_label", &purchase_meta::text_label);
    r.field("number_of_items", &purchase_meta::number_of_items);
    r.field("price", &purchase_meta::price);
}

void purchase_meta::start() {
    // The label is display only: buy_pack() reads the price from this component, so a missing
    // label does not change what is charged.
    engine::GameObject* o = text_label.get();
    if (auto* t = o != nullptr ? o->get_component<engine::Text>() : nullptr)
        t->set_text(std::to_string(price));
}

// ---- store_selection --------------------------------------------------------------------

void store_selection::reflect(engine::Reflect<store_selection>& r) {
    r.field("weapon_sel_panel", &store_selection::weapon_sel_panel);
    r.field("loading_panel", &store_selection::loading_panel);
    r.field("header_panel", &store_selection::header_panel);
    r.field("level_selection_panel", &store_selection::level_selection_panel);
    r.field("total_coins_label", &store_selection::total_coins_label);
    r.field("store_item", &store_selection::store_item);
    r.field("store_item_button", &store_selection::store_item_button);
    r.field("prev_panel", &store_selection::prev_panel);
    r.field("not_enough_coinobj", &store_selection::not_enough_coinobj);
    r.field("video_offer", &store_selection::video_offer);
    r.field("video_reward_panel", &store_selection::video_reward_panel);
    r.on<&store_selection::open_store_panel_no>("open_store_panel_no");
    r.on<&store_selection::set_prev_panel>("set_prev_panel");
    r.on<&store_selection::prev_panel_store>("prev_panel_store");
    r.on<&store_selection::button_item_clicked>("button_item_clicked");
    r.on<&store_selection::buy_rocket_pack>("buy_rocket_pack");
    r.on<&store_selection::buy_medic_pack>("buy_medic_pack");
    r.on<&store_selection::buy_air_strike_pack>("buy_air_strike_pack");
    r.on<&store_selection::play_btn_pressed>("play_btn_pressed");
    r.on<&store_selection::back_pressed>("back_pressed");
    r.on<&store_selection::open_weapon_selection>("open_weapon_selection");
    r.on<&store_selection::hide_not_enough_coins>("hide_not_enough_coins");
    r.on<&store_selection::get_count_of_items>("get_count_of_items");
    r.on<&store_selection::show_values_function>("show_values_function");
}

void store_selection::find_level() {
    is_game_play = world().find_with_tag(tag::Player) != nullptr;
}

void store_selection::start() {
    find_level();
    get_count_of_items();
    if (is_game_play) world().time().time_scale = 0;
}

// The first enabling comes before start, which does the same.
void store_selection::on_enable() {
    find_level();
    if (is_game_play) world().time().time_scale = 0;
    // A notice or reward left up when the panel last closed must not greet the next opening.
    show(not_enough_coinobj, false);
    show(video_reward_panel, false);
    get_count_of_items();
}

void store_selection::update() {
    engine::GameObject* notice = not_enough_coinobj.get();
    // With the notice down there is nothing to offer, so the ad state is not asked for every
    // frame.
    if (notice == nullptr || !notice->active_self()) return;
    engine::GameObject* reward = video_reward_panel.get();
    // A reward panel on screen keeps the offer hidden even when another video is ready.
    const bool paid = reward != nullptr && reward->active_self();
    // Where no ad network runs, the mediation has no rewarded network to ask.
    const bool ready = Advertisements::initialized && Advertisements::Instance() != nullptr &&
                       Advertisements::Instance()->IsRewardVideoAvailable();
    show(video_offer, ready && !paid);
}

void store_selection::on_disable() {
    // Sets normal speed rather than the scale found on opening, and does so in the menu too.
    world().time().time_scale = 1;
}

void store_selection::click() {
    engine::GameObject* cam = nullptr;
    if (engine::Camera* c = engine::Camera::main()) cam = &c->game_object();
    // The tag is a fallback for when there is no main camera; with neither, no Click is sent.
    if (cam == nullptr) cam = world().find_with_tag(tag::MainCamera);
    if (cam != nullptr) cam->send_message(msg::Click);
}

void store_selection::close() {
    game_object().set_active(false);
}

bool store_selection::level_ended() {
    engine::GameObject* hud = world().find_with_tag(tag::ingamegui);
    const auto* manager = hud != nullptr ? hud->get_component<GameManager>() : nullptr;
    // No HUD object, or no GameManager on it, counts as not ended, so PLAY in a level then returns
    // to prev_panel instead of restarting.
    return manager != nullptr && manager->is_game_ended();
}

// ---- counts -------------------------------------------------------------------------------

void store_selection::get_count_of_items() {
    total_coins = prefs().get_int(keys::total_coins);
    total_medi_pack = prefs().get_int(keys::medic_pack_count);
    total_air_strike_pack = prefs().get_int(keys::air_strike_count);
    total_rocket_pack = prefs().get_int(keys::rocket_count);
    show_values_function();
    // The menu stops at the labels; in a level the object tagged store_item_controller is told to
    // recalculate too.
    if (!is_game_play) return;
    engine::GameObject* c = world().find_with_tag(tag::store_item_controller);
    if (auto* controller = c != nullptr ? c->get_component<store_item_controller>() : nullptr)
        controller->calculate_variable_values();
}

void store_selection::show_values_function() {
    redraw_show_values(world());
}

// ---- tabs ---------------------------------------------------------------------------------

void store_selection::show_tab(int no) {
    for (const engine::ObjectRef& page : store_item)
        show(page, false);
    for (const engine::ObjectRef& look : store_item_button)
        show(look, false);
    // Both lists are already hidden here, so a bad number leaves no tab showing rather than the
    // previous one.
    if (no < 0 || no >= kTabs) {
        engine::Log::warning("store: no tab " + std::to_string(no));
        return;
    }
    // The scene can set lists shorter than kTabs, so each is checked against its own size.
    if (static_cast<std::size_t>(no) < store_item.size()) show(store_item[no], true);
    if (static_cast<std::size_t>(no) < store_item_button.size()) show(store_item_button[no], true);
}

void store_selection::open_store_panel_no(int no) {
    panel_to_activate = no;
    show_tab(no);
}

void store_selection::button_item_clicked(int no) {
    show_tab(no);
    click();
}

void store_selection::set_prev_panel(engine::GameObject* panel) {
    prev_panel = panel;
}

void store_selection::prev_panel_store(engine::GameObject* panel) {
    prev_panel = panel;
    close();
}

// ---- buying -------------------------------------------------------------------------------

bool store_selection::buy_pack(engine::GameObject* button, const Pack& pack) {
    const auto* meta = button != nullptr ? button->get_component<purchase_meta>() : nullptr;
    // Without the component there is neither price nor amount, so the sale is refused before buy()
    // is reached. The click still goes out, as on every path through this method.
    if (meta == nullptr) {
        engine::Log::error(std::string("store: the ") + pack.item +
                           " button has no purchase_meta; nothing sold");
        click();
        return false;
    }
    // With 4 stored and 3 per pack, the purchase writes 7, whatever the panel's own copy says.
    const int n = meta->number_of_items;
    // The count is read inside the purchase itself, so nothing given since the panel opened
    // is written over.
    const bool bought = buy(pack.item, meta->price,
                            [&] { prefs().set_int(pack.key, prefs().get_int(pack.key) + n); });
    // A refused sale with a negative price gets no notice, only the click and the false result.
    if (bought) {
        *pack.count = prefs().get_int(pack.key);
        get_count_of_items();
    } else if (meta->price >= 0) {
        // Too few coins: say so, and offer a video for coins if the ads have one ready.
        show(video_reward_panel, false);
        // The offer starts hidden, then update() decides at once whether it shows. The notice has
        // to be up before that call, since update() returns early while it is down.
        show(video_offer, false);
        show(not_enough_coinobj, true);
        update();
    }
    click();
    return bought;
}

void store_selection::buy_rocket_pack(engine::GameObject* button) {
    // The braces fill Pack in order: purchase name, preference key, the panel's copy. A refused
    // sale stops here, so the guns are told only about rockets actually bought.
    if (!buy_pack(button, {"rocket_pack", keys::rocket_count, &total_rocket_pack})) return;
    if (!is_game_play) return;
    // Every gun hears it; only the rocket launcher counts rockets.
    world().find_all_with_tag(tag::gun, guns_);
    for (engine::GameObject* g : guns_)
        g->send_message(msg::update_rocket);
}

void store_selection::buy_medic_pack(engine::GameObject* button) {
    // The result is dropped: buy_pack() has already refreshed the counts or dealt with the
    // refusal, and no gun is messaged.
    buy_pack(button, {"medic_pack", keys::medic_pack_count, &total_medi_pack});
}

void store_selection::buy_air_strike_pack(engine::GameObject* button) {
    buy_pack(button, {"air_strike_pack", keys::air_strike_count, &total_air_strike_pack});
}

// ---- leaving ------------------------------------------------------------------------------

void store_selection::play_btn_pressed() {
    // Three ways out: an ended level restarts through the loading panel, a running one returns to
    // prev_panel, and the menu loads the level scene.
    if (is_game_play) {
        if (level_ended()) {
            close();
            // As the end screen's restart does: the new attempt's enemies fight again.
            game_data::is_game_end = false;
            if (engine::GameObject* l = loading_panel.get()) {
                l->set_active(true);
                l->send_message(msg::start_loading_loaded);
            } else {
                engine::Log::warning("store: no loading panel to restart the level");
            }
            click();
            // Closing and clicking are already done; going on would show prev_panel during the
            // restart and click twice.
            return;
        }
        show(prev_panel, true);
    } else {
        show(header_panel, false);
        if (engine::GameObject* l = loading_panel.get()) {
            l->set_active(true);
            // The message carries the scene name, unlike the restart, which sends none. Without a
            // loading panel the store still closes, with only the warning logged.
            l->send_message(msg::start_loading, std::string("assult_scene"));
        } else {
            engine::Log::warning("store: no loading panel to start the level");
        }
    }
    close();
    click();
}

void store_selection::hide_not_enough_coins() {
    show(not_enough_coinobj, false);
    show(video_reward_panel, false);
    get_count_of_items();  // a video may have paid
    click();
}

void store_selection::back_pressed() {
    // The back key closes the notice first; the store stays open under it.
    if (const engine::GameObject* n = not_enough_coinobj.get(); n && n->active_in_hierarchy()) {
        // Goes through the notice's own OK handler, so the reward panel closes and the counts are
        // reread as well.
        hide_not_enough_coins();
        return;
    }
    // In the menu the level selection under the store simply stays as it is.
    if (is_game_play) show(prev_panel, true);
    close();
    click();
}

void store_selection::open_weapon_selection() {
    engine::GameObject* panel = weapon_sel_panel.get();
    if (panel == nullptr) {
        // Warned about once per component; later presses only click, and the store stays open
        // because close() is not reached.
        if (!warned_no_weapon_selection_) {
            engine::Log::warning("store: no weapon selection panel");
            warned_no_weapon_selection_ = true;
        }
        click();
        return;
    }
    panel->set_active(true);
    close();
    click();
}

}  // namespace game
