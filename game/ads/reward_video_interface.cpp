/*
 * Runs a button that offers a rewarded video and pays for a completed one. A press asks the ad
 * mediation for a video, and the answer comes back later to CompleteMethod. is_double_coins
 * selects the payment: either the in-game GUI adds its coins, or this component works out an
 * amount, shows it on a panel and adds it to the balance. On phones the button's object is also
 * hidden while no video is ready.
 */
#include "game/ads/reward_video_interface.h"

#include "game/ads/advertisements.h"
#include "game/core/names.h"
#include "game/core/pref_keys.h"
#include "game/core/purchases.h"
#include "game/menus/menu_labels.h"
#include "game/player/in_game_gui.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"
#include "platform/ui/text.h"

namespace game {

void reward_video_interface::reflect(engine::Reflect<reward_video_interface>& r) {
    r.field("is_double_coins", &reward_video_interface::is_double_coins);
    r.field("is_any_panel_to_enable", &reward_video_interface::is_any_panel_to_enable);
    r.field("random_coins_or_not", &reward_video_interface::random_coins_or_not);
    r.field("how_much_coins_to_give", &reward_video_interface::how_much_coins_to_give);
    r.field("random_range_start", &reward_video_interface::random_range_start);
    r.field("random_range_end", &reward_video_interface::random_range_end);
    r.field("panel_to_enable_for_reward", &reward_video_interface::panel_to_enable_for_reward);
    r.field("coins_text", &reward_video_interface::coins_text);
    r.on<&reward_video_interface::double_coins_pressed>("double_coins_pressed");
    r.on<&reward_video_interface::panel_close_button>("panel_close_button");
}

void reward_video_interface::awake() {
    follow_availability();
}

// Checks again on each enable, because a video may have become ready or been used since awake.
void reward_video_interface::on_enable() {
    follow_availability();
}

// Only phones hide the offer while no video is ready; elsewhere the scene decides.
void reward_video_interface::follow_availability() {
    const SupportedPlatforms p = running_platform();
    if (p != SupportedPlatforms::Android && p != SupportedPlatforms::iOS) return;
    Advertisements* ads = Advertisements::Instance();
    // The rewarded list is empty until the mediation has been initialised, so on a phone the offer
    // is hidden before then too.
    game_object().set_active(ads && ads->IsRewardVideoAvailable());
}

// In double-coins mode the object hides before the request goes out, so the same offer cannot be
// pressed again while the video runs.
void reward_video_interface::double_coins_pressed() {
    if (is_double_coins) game_object().set_active(false);
    Advertisements* ads = Advertisements::Instance();
    if (!ads) return;
    // The answer may come after this button's scene has gone.
    const engine::ObjectRef self = game_object().ref();
    ads->ShowRewardedVideo(
        Advertisements::VideoDoneFrom([self](bool completed, const std::string& from) {
            engine::GameObject* o = self.get();
            if (auto* me = o ? o->get_component<reward_video_interface>() : nullptr)
                me->CompleteMethod(completed, from);
        }));
}

// An uncompleted video pays nothing and changes nothing. The network's name is accepted to fit the
// callback but not used.
void reward_video_interface::CompleteMethod(bool completed, const std::string&) {
    if (!completed) return;
    if (is_double_coins) {
        // The HUD is looked up at payment time, and its component does the adding; the coin fields
        // of this component play no part in this mode.
        engine::GameObject* hud = world().find_with_tag(tag::ingamegui);
        if (hud != nullptr) ingameGUI_script = hud->ref();
        if (InGameGUI* gui = hud != nullptr ? hud->get_component<InGameGUI>() : nullptr)
            gui->reward_video_add_coins();
        game_object().set_active(false);
        return;
    }
    // This flag governs the coins as well as the panel: when it is off, nothing below runs. When
    // it is on but the panel or the text object is gone, only that display step is skipped and the
    // coins are still added.
    if (!is_any_panel_to_enable) return;
    if (engine::GameObject* p = panel_to_enable_for_reward.get()) p->set_active(true);
    // Drawn once and kept, so the number shown on the panel is the number added to the balance.
    const int reward = random_coins_or_not
                           ? world().random().range(random_range_start, random_range_end)
                           : how_much_coins_to_give;
    if (engine::GameObject* t = coins_text.get()) {
        if (auto* text = t->get_component<engine::Text>()) text->set_text(std::to_string(reward));
    }
    // Must come before the redraw, or the labels would show the old balance.
    add_coins(reward);
    redraw_show_values(world());  // every coin label on screen shows the new balance
}

// Closes the offer along with the reward panel; the panel's reference may be empty by then, hence
// the check.
void reward_video_interface::panel_close_button() {
    game_object().set_active(false);
    if (engine::GameObject* p = panel_to_enable_for_reward.get()) p->set_active(false);
}

}  // namespace game
