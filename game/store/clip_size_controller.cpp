/*
 * Shows a rifle's stored clip-size level and the price of the next one. awake() seeds the
 * preference, then on_enable() has redraw() read it. The level is fetched from the store at each
 * redraw and no copy is kept, so a change made elsewhere shows at the next one.
 */
#include "game/store/clip_size_controller.h"

#include "game/core/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/ui/text.h"

namespace game {

void clip_size_controller::reflect(engine::Reflect<clip_size_controller>& r) {
    r.field("weapon_number", &clip_size_controller::weapon_number);
    r.field("initial_value", &clip_size_controller::initial_value);
    r.field("final_value", &clip_size_controller::final_value);
    r.field("upgrade_price_text", &clip_size_controller::upgrade_price_text);
    r.field("upgrade_btn", &clip_size_controller::upgrade_btn);
    r.field("blips", &clip_size_controller::blips);
    r.field("upgrade_prices", &clip_size_controller::upgrade_prices);
}

void clip_size_controller::awake() {
    weapon_name = std::to_string(weapon_number);
    engine::Prefs& prefs = engine::Prefs::instance();
    const std::string key = keys::weapon_clipsize(weapon_number);
    // Seeds only a missing key, so a level already bought is not reset.
    if (!prefs.has_key(key)) prefs.set_int(key, initial_value);
}

void clip_size_controller::on_enable() {
    redraw();
}

void clip_size_controller::redraw() {
    const int l = engine::Prefs::instance().get_int(keys::weapon_clipsize(weapon_number), 0);
    // Entry 0 is skipped: level 2 lights blips 1 and 2 and turns off 3.
    for (std::size_t i = 1; i < blips.size(); ++i) {
        if (engine::GameObject* b = blips[i].get()) b->set_active(static_cast<int>(i) <= l);
    }
    engine::GameObject* label_obj = upgrade_price_text.get();
    auto* label = label_obj ? label_obj->get_component<engine::Text>() : nullptr;
    // With final_value 3 and four prices, level 2 offers prices[3], while level 3 hides the button
    // and blanks the label. The size test keeps a short list from being read past its end.
    const bool more = l >= 0 && l < final_value && l + 1 < static_cast<int>(upgrade_prices.size());
    if (engine::GameObject* b = upgrade_btn.get()) b->set_active(more);
    if (label)
        label->set_text(more ? std::to_string(upgrade_prices[static_cast<std::size_t>(l + 1)])
                             : std::string());
}

}  // namespace game
