/*
 * Keeps one upgrade level of a rifle in the preferences, draws it, and sells the next one. The key
 * built in awake() has to exist before anything reads the level; redraw() then turns the stored
 * level into the bar, the price label and next_invent_no. A press takes its price from that label
 * and its target from next_invent_no, so it depends on the last redraw. After a sale the row
 * redraws, and a selected rifle is handed over again.
 */
#include "game/store/inventory.h"

#include <algorithm>

#include "game/core/game_data.h"
#include "game/core/names.h"
#include "game/core/purchases.h"
#include "game/menus/ui_words.h"
#include "game/store/weapon_selection.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

namespace game {

namespace {

engine::Prefs& prefs() {
    return engine::Prefs::instance();
}

engine::Text* label_of(const engine::ObjectRef& r) {
    engine::GameObject* o = r.get();
    return o ? o->get_component<engine::Text>() : nullptr;
}

// The object named "Weapon_Selection" directly under the root of `o`'s hierarchy.
engine::GameObject* screen_of(engine::GameObject& o) {
    engine::GameObject* root = o.root();
    for (engine::GameObject* c : root->children()) {
        if (c->name() == "Weapon_Selection") return c;
    }
    return nullptr;
}

}  // namespace

void inventory::reflect(engine::Reflect<inventory>& r) {
    r.field("inventory_name", &inventory::inventory_name);
    r.field("weapon_number", &inventory::weapon_number);
    r.field("initial_value", &inventory::initial_value);
    r.field("final_value", &inventory::final_value);
    r.field("upgrade_price_text", &inventory::upgrade_price_text);
    r.field("upgrade_btn", &inventory::upgrade_btn);
    r.field("not_enough_coinobj", &inventory::not_enough_coinobj);
    r.field("bar_image", &inventory::bar_image);
    r.field("upgrade_prices", &inventory::upgrade_prices);
    r.on<&inventory::upgrade_pressed>("upgrade_pressed");
}

void inventory::awake() {
    weapon_name = "weapon_" + std::to_string(weapon_number) + "_" + inventory_name;
    // Only a missing key gets the initial value, so levels already bought survive later
    // awakenings.
    if (!prefs().has_key(weapon_name)) prefs().set_int(weapon_name, initial_value);
}

void inventory::on_enable() {
    redraw();
}

int inventory::level() const {
    return prefs().get_int(weapon_name, 0);
}

void inventory::redraw() {
    const int l = level();
    if (engine::GameObject* bar = bar_image.get()) {
        // Level 3 fills 0.6 of the bar; the clamp holds level 6, which would give 1.2, at a full
        // bar.
        if (auto* img = bar->get_component<engine::Image>())
            img->fill_amount = std::clamp(static_cast<float>(l) * 0.2f, 0.0f, 1.0f);
    }
    engine::Text* price = label_of(upgrade_price_text);
    const int next = l + 1;
    // A level past the list (or below 0) is a damaged store or short content: shown as
    // upgraded, never read past the list.
    const bool can_rise =
        l < final_value && l >= 0 && next < static_cast<int>(upgrade_prices.size());
    // With final_value 3 and prices {0, 100, 200, 300}, level 1 offers level 2 for 200. If the
    // list ended at 200, level 2 would ask for index 3 of 3 entries and be shown as upgraded.
    if (can_rise) {
        if (price) price->set_text(std::to_string(upgrade_prices[static_cast<std::size_t>(next)]));
        next_invent_no = next;
        if (engine::GameObject* b = upgrade_btn.get()) b->set_active(true);
    } else {
        // Reaching final_value is the normal end and stays quiet; only a row stopped short of it
        // is logged.
        if (l < final_value)
            engine::Log::info("upgrade: " + weapon_name + " has no price for level " +
                              std::to_string(next));
        if (engine::GameObject* b = upgrade_btn.get()) b->set_active(false);
        if (price) price->set_text(ui_word(world(), kUpgraded));
        // Equal to the stored level, this makes upgrade_pressed() return before buying.
        next_invent_no = l;
    }
}

void inventory::upgrade_pressed() {
    engine::Text* label = label_of(upgrade_price_text);
    const std::optional<int> price = label ? price_of_label(label->text()) : std::nullopt;
    if (!price || next_invent_no <= level()) return;  // "UPGRADED": nothing to buy
    // The item name carries the target level: key "weapon_1_damage" and level 2 give
    // "weapon_1_damage_2".
    const std::string key = weapon_name;
    const int to = next_invent_no;
    const std::string item = key + "_" + std::to_string(to);
    if (!buy(item, *price, [&key, to] { prefs().set_int(key, to); })) {
        if (engine::GameObject* notice = not_enough_coinobj.get()) notice->set_active(true);
        return;
    }
    redraw();
    // The selected rifle's new level reaches the level without another EQUIP.
    game_data* data = game_data::Instance();
    if (data && data->get_ist_weapon_no() == weapon_number) hand_over_weapon(weapon_number);
    if (engine::GameObject* screen = screen_of(game_object()))
        screen->send_message(msg::show_total_coins);
}

}  // namespace game
