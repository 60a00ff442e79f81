/*
 * Switches three parallel lists to the entry of one weapon number, so the item page, upgrade page
 * and button look change together. start() takes the selected weapon, or 1 when there is no
 * game_data.
 */
#include "game/store/store_item_open.h"

#include <string>

#include "game/core/game_data.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"

namespace game {

namespace {

void show_only(const std::vector<engine::ObjectRef>& list, int index) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (engine::GameObject* o = list[i].get()) o->set_active(static_cast<int>(i) == index);
    }
}

}  // namespace

void store_item_open::reflect(engine::Reflect<store_item_open>& r) {
    r.field("items", &store_item_open::items);
    r.field("items_upgrade", &store_item_open::items_upgrade);
    r.field("items_button", &store_item_open::items_button);
    r.on<&store_item_open::item_clicked>("item_clicked");
}

void store_item_open::start() {
    game_data* data = game_data::Instance();
    item_clicked(data != nullptr ? data->get_ist_weapon_no() : 1);
}

void store_item_open::item_clicked(int no) {
    if (no < 0 || static_cast<std::size_t>(no) >= items.size())
        engine::Log::warning("store: no item page for weapon " + std::to_string(no));
    // A number that matches no index hides the whole list. Each list is walked by its own size, so
    // their lengths may differ.
    show_only(items, no);
    show_only(items_upgrade, no);
    show_only(items_button, no);
}

}  // namespace game
