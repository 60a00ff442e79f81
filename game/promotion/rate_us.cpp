/*
 * Runs a button that opens either the rating link or the more-games link, and a prompt that asks
 * for a rating. The button follows one stored preference: apply() sets its look at start and at
 * later enables, while call_listner() reads the preference again at the press. The prompt's
 * closing handlers all end in hide(), which switches the panel off and clears the static flag that
 * open_panel() set.
 */
#include "game/promotion/rate_us.h"

#include <array>

#include "game/core/pref_keys.h"
#include "game/menus/back_key.h"
#include "game/menus/menu_labels.h"
#include "game/player/hud_stand_ins.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

namespace game {
namespace {

engine::Prefs& prefs() {
    return engine::Prefs::instance();
}

bool rating_mode() {
    return prefs().get_int(keys::yes_no_rate_us) != 0;
}

struct Caption {
    const char* english;
    const char* arabic;
};
constexpr Caption kRate{"RATE US", "قيمنا"};
constexpr Caption kMoreGames{"MORE GAMES", "ألعاب أخرى"};

// Puts the caption on the label, in every language when the label follows the language.
void set_caption(engine::GameObject& label, const Caption& c) {
    // A label with a language_changer gets a whole list: assign() makes kArabic + 1 entries, all
    // English, and the last one is then replaced by the Arabic text. The early return keeps the
    // plain English below from being set over it.
    if (auto* changer = label.get_component<language_changer>()) {
        changer->texts.assign(language_changer::kArabic + 1, c.english);
        changer->texts[language_changer::kArabic] = c.arabic;
        changer->change_runtime();
        return;
    }
    if (auto* t = label.get_component<engine::Text>()) t->set_text(c.english);
}

}  // namespace

void rate_us_check::reflect(engine::Reflect<rate_us_check>& r) {
    r.field("text", &rate_us_check::text);
    r.field("icon", &rate_us_check::icon);
    r.field("more_Games", &rate_us_check::more_Games);
    r.field("rate_us", &rate_us_check::rate_us);
    r.on<&rate_us_check::call_listner>("call_listner");
}

void rate_us_check::start() {
    started_ = true;
    apply();
}

void rate_us_check::on_enable() {
    // An enable that comes before start() is skipped, because start() applies the look itself.
    // Later enables run it again and so pick up a changed rating mode.
    if (started_) apply();
}

void rate_us_check::apply() {
    if (!text.alive()) {
        if (auto* t = game_object().get_component_in_children<engine::Text>(true))
            text = t->game_object().ref();
    }
    if (auto* button = game_object().get_component<engine::Button>()) {
        // apply() runs once per enable, so the earlier listener has to go first; otherwise, after
        // three runs, one press would open the link three times.
        button->on_click.clear_listeners();
        button->on_click.add_listener([this](const engine::Value&) { call_listner(); });
    }
    const bool rating = rating_mode();
    if (engine::GameObject* label = text.get()) set_caption(*label, rating ? kRate : kMoreGames);
    if (rating) return;
    if (engine::GameObject* i = icon.get()) {
        if (auto* image = i->get_component<engine::Image>()) image->set_sprite(more_Games);
    }
}

void rate_us_check::call_listner() {
    links::open(rating_mode() ? links::rate_us_link : links::more_games_link);
}

void rate_us_panel::reflect(engine::Reflect<rate_us_panel>& r) {
    r.field("panel", &rate_us_panel::panel);
    r.on<&rate_us_panel::open_panel>("open_panel");
    r.on<&rate_us_panel::rate_us_pressed>("rate_us_pressed");
    r.on<&rate_us_panel::rate_us_ingame_pressed>("rate_us_ingame_pressed");
    r.on<&rate_us_panel::close_ingame_pressed>("close_ingame_pressed");
    r.on<&rate_us_panel::close_main_menu_pressed>("close_main_menu_pressed");
}

bool rate_us_panel::open_in(engine::World& world) {
    bool open = false;
    // Asks each panel object whether it is really showing, parents included, since is_rate_us is a
    // single flag shared by all panels and worlds.
    world.for_each_of_type(engine::type_of<rate_us_panel>(), false, [&](engine::Component* c) {
        const engine::GameObject* p = static_cast<rate_us_panel*>(c)->panel.get();
        open = open || (p != nullptr && p->active_in_hierarchy());
    });
    return open;
}

void rate_us_panel::update() {
    const engine::GameObject* p = panel.get();
    // A hidden prompt returns before the back key is touched, so the press is taken only by a
    // prompt that is showing.
    if (p == nullptr || !p->active_in_hierarchy()) return;
    if (!back_key::pending(world(), back_key::Layer::Dialog)) return;
    back_key::take();
    close_ingame_pressed();
}

void rate_us_panel::open_panel() {
    if (engine::GameObject* p = panel.get()) p->set_active(true);
    is_rate_us = true;
}

void rate_us_panel::hide() {
    is_rate_us = false;
    if (engine::GameObject* p = panel.get()) p->set_active(false);
}

void rate_us_panel::rate_us_pressed() {
    links::open(links::rate_us_link);
    prefs().set_int(keys::rate_us_pressed, 1);
    hide();
}

void rate_us_panel::rate_us_ingame_pressed() {
    rate_us_pressed();
}

void rate_us_panel::close_ingame_pressed() {
    hide();
}

void rate_us_panel::close_main_menu_pressed() {
    engine::Log::info("rate us: quit");
    // The flag that hide() clears is static and would outlive this component, so it is reset
    // before the world is told to quit.
    hide();
    world().quit();
}

}  // namespace game
