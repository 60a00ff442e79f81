/*
 * Plays a campaign frame by frame: after_frame looks at the active scene, makes at most one
 * decision and pumps script_, which carries the taps and drags. In the menu in_menu finds the way
 * to a level; in a level in_level hands each frame to a ShootingBot and, once that has finished,
 * books the result and taps the button next_step chose. wait_ spaces these decisions out. A
 * replay_level_ above 0 marks a run for coins, and the menu, the booking and next_step all go by
 * it.
 */
#include "game/bot/campaign_bot.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "game/core/game_manager.h"
#include "game/core/pref_keys.h"
#include "game/player/in_game_gui.h"
#include "game/promotion/custom_interstitial.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/services/test_ad_network.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_geometry.h"

namespace game {

using engine::GameObject;

namespace {
const engine::NameId kLevelButton("level_btn_pressed");
}  // namespace

CampaignBot::CampaignBot(int levels, std::uint32_t seed, ShootingBot::Mode mode)
    : levels_(levels), seed_(seed), mode_(mode) {}

// False when the object is missing or inactive; in_menu relies on this to tell which panel is up.
bool CampaignBot::tap(engine::World& world, const char* path) {
    GameObject* o = world.find(path);
    if (!o || !o->active_in_hierarchy()) return false;
    return script_.tap_object(path, ShootingBot::kButtonFinger);
}

// Goes by the level number in each button's click call, not by its label or place: with 7 unlocked
// and buttons for 5 to 9, the one for 7 is taken. During a replay the replay level stands in for
// the unlocked one as the upper limit.
GameObject* CampaignBot::level_button(engine::World& world) {
    GameObject* panel = world.find(kLevelSelection);
    if (!panel) return nullptr;
    const int unlocked = replay_level_ > 0
                             ? replay_level_
                             : engine::Prefs::instance().get_int(keys::levels_unlocked, 1);
    GameObject* best = nullptr;
    int best_level = 0;
    GameObject* play = nullptr;
    panel->visit([&](const GameObject& o) {
        if (!o.active_in_hierarchy()) return false;
        auto* b = o.get_component<engine::Button>();
        if (!b || !b->interactable) return true;
        for (const engine::UiCall& c : b->on_click.calls) {
            int level = 0;
            if (c.method == kLevelButton && c.has_arg && c.arg.to_int(level) && level <= unlocked &&
                level > best_level) {
                best_level = level;
                best = const_cast<GameObject*>(&o);
            }
        }
        if (o.name() == "PlayButton") play = const_cast<GameObject*>(&o);
        return true;
    });
    return best ? best : play;
}

// False means the caller may tap now, which includes the case where a frame cannot be worked out.
// After a drag the caller taps nothing, and a later in_menu call measures again until the button
// is in view.
bool CampaignBot::scroll_to(engine::World& world, GameObject& button) {
    GameObject* list = world.find(std::string(kLevelSelection) + "/LevelList");
    engine::UiFrame list_frame, button_frame;
    if (!list || !engine::compute_ui_frame(*list, list_frame) ||
        !engine::compute_ui_frame(button, button_frame))
        return false;
    const engine::Rect view = list_frame.screen_bounds();
    const engine::Vec2 at = button_frame.screen_center();
    // The outer 15% at both ends counts as out of view: in a list from y 0 to 400, a button centre
    // between 60 and 340 is accepted.
    const float margin = view.h * 0.15f;
    if (at.y >= view.y + margin && at.y <= view.ymax() - margin) return false;  // in view
    // The list follows the finger: a drag from the middle by what the button lacks brings
    // it toward the middle (a screenful at a time).
    const engine::Vec2 from = view.center();
    // For that same list, a button at 600 lacks -400, which is clamped to -160, so it takes
    // several drags to arrive.
    const float by = std::clamp(from.y - at.y, -view.h * 0.4f, view.h * 0.4f);
    script_.drag(from, {from.x, from.y + by}, 12, ShootingBot::kButtonFinger);
    return true;
}

// The first step that applies ends the call. The shopper comes first, so the store's play button
// is pressed only once it has nothing left to do.
void CampaignBot::in_menu(engine::World& world) {
    if (shopper_ && shopper_->in_menu(world, script_)) return;
    if (tap(world, kStorePlay)) return;
    if (GameObject* panel = world.find(kLevelSelection)) {
        if (GameObject* b = level_button(world)) {
            if (scroll_to(world, *b)) return;
            script_.tap_object(b->path(), ShootingBot::kButtonFinger);
        } else {
            engine::Log::warning("campaign bot: no level button to press on " + panel->path());
        }
        return;
    }
    tap(world, kMenuPlay);
}

void CampaignBot::in_level(engine::World& world) {
    auto* gui = world.find_object_of_type<InGameGUI>();
    if (!gui) return;
    if (!level_bot_ || level_hud_.get() != &gui->game_object()) {
        // One bot per HUD object, so a restarted level gets a new one. Adding played_ varies the
        // seed by attempt: with seed 100 the third attempt uses 102.
        level_bot_ =
            std::make_unique<ShootingBot>(mode_, seed_ + static_cast<std::uint32_t>(played_));
        level_hud_ = gui->game_object().ref();
    }
    level_bot_->after_frame(world);
    if (!level_bot_->finished()) return;
    ++played_;
    // Cleared because this level did end; otherwise after_frame would take the return to the main
    // menu for a level that could not be built.
    level_open_ = 0;
    if (shopper_) shopper_->new_visit();
    const bool won = gui->game_status;
    const bool replay = replay_level_ > 0;
    const std::string level = std::to_string(gui->level_no);
    engine::Log::info("campaign bot: level " + level + (won ? " won" : " lost") +
                      (replay ? " (a replay for coins)" : ""));
    // The range check also keeps the index inside best_pay_, which next_step reads to choose a
    // replay.
    if (won && gui->level_no >= 1 && gui->level_no <= kReplayFrom)
        best_pay_[gui->level_no] = std::max(best_pay_[gui->level_no], gui->total_coins);
    // Replays leave won_ and tries_ alone, so losses on either side of a string of replays still
    // count as in a row.
    if (!replay) {
        won_ += won ? 1 : 0;
        tries_ = won ? 0 : tries_ + 1;
        if (tries_ >= kTries) {
            gave_up_on_ = gui->level_no;
            engine::Log::warning("campaign bot: gave up on level " + level + " after " +
                                 std::to_string(kTries) + " tries");
            finished_ = true;
            return;
        }
        if (won_ >= levels_) {
            finished_ = true;
            return;
        }
    }
    tap(world,
        next_step(won, gui->level_no, engine::Prefs::instance().get_int(keys::total_coins, 0)));
    // The next level's scene gets a bot of its own once it is there.
    level_hud_ = {};
    wait_ = kMenuPause;
}

// Changes the replay state as well as naming a button, so it must run once per finished level.
const char* CampaignBot::next_step(bool won, int level, int coins) {
    const bool replay = replay_level_ > 0;
    // Short of power-ups it cannot pay for: earn coins first, on the early level that paid
    // best (the first while none has paid yet).
    const bool short_of_coins = coins < WeaponShopper::restock_reserve();
    // A first replay needs a loss; after a win in the campaign proper the bot goes on even when
    // short. Once replaying, it continues after wins and losses alike until the coins suffice or
    // kReplays is reached.
    if (short_of_coins && (replay || !won) && replays_ < kReplays) {
        int best = 1;
        for (int n = 1; n <= kReplayFrom; ++n) {
            // Strictly greater, so a tie keeps the lower level: best wins of 40, 90 and 90 on
            // levels 1 to 3 choose level 2.
            if (best_pay_[n] > best_pay_[best]) best = n;
        }
        const bool again = replay && best == replay_level_;
        if (!replay)
            engine::Log::info("campaign bot: out of coins after level " + std::to_string(level) +
                              "; replaying level " + std::to_string(best) + " for coins");
        replay_level_ = best;
        ++replays_;
        ++replays_total_;
        // The same level can be restarted from its end screen; a different one has to be picked in
        // the menu, where level_button reads replay_level_.
        if (again) return won ? kReplayAfterWin : kRestart;
        return won ? kHomeAfterWin : kHome;
    }
    if (replay) {
        // Coins enough (or replays enough): back to the level it was on, through the store.
        replay_level_ = 0;
        replays_ = 0;
        return won ? kHomeAfterWin : kHome;
    }
    replays_ = 0;
    // After a loss, a player short of power-ups goes home to the store before trying again.
    return won ? kNext : WeaponShopper::can_restock() ? kHome : kRestart;
}

void CampaignBot::after_frame(engine::World& world) {
    // Each level scene made is a level entered, until its end is seen.
    if (!finished_ && world.scenes().active_scene() == "assult_scene") {
        auto* gui = world.find_object_of_type<InGameGUI>();
        if (gui && seen_level_hud_.get() != &gui->game_object()) {
            seen_level_hud_ = gui->game_object().ref();
            // At least 1, since 0 means that no level is open.
            level_open_ = std::max(1, GameManager::level_no);
        }
    }
    if (!finished_) {
        // An ad on screen is closed first, by its close button, as a person would.
        engine::TestAdNetwork* ads = engine::TestAdNetwork::existing();
        GameObject* close = ads && wait_ == 0 ? ads->open_close_button() : nullptr;
        if (!close && wait_ == 0) close = Custom_Interstitial::close_button_on_screen(world);
        if (close) {
            script_.tap_object(close->path(), ShootingBot::kButtonFinger);
            wait_ = kMenuPause;
        } else if (wait_ > 0) {
            --wait_;
        } else if (world.scenes().active_scene() == "main_menu" && level_open_ > 0) {
            // Back in the menu from a level that never ended: the game refused to build it
            // (its file is damaged). Trying again would meet the same file.
            gave_up_on_ = level_open_;
            level_open_ = 0;
            engine::Log::warning("campaign bot: level " + std::to_string(gave_up_on_) +
                                 " could not be played; the campaign ends there");
            finished_ = true;
        } else if (world.scenes().active_scene() == "main_menu") {
            // Taken before in_menu runs, so that the shopper has not spent anything yet; -1 marks
            // it as not taken.
            if (coins_at_start_ < 0)
                coins_at_start_ = engine::Prefs::instance().get_int(keys::total_coins, 0);
            in_menu(world);
            wait_ = kMenuPause;
        } else if (world.scenes().active_scene() == "assult_scene") {
            in_level(world);
        }
    }
    // Runs while wait_ counts down and after the campaign has finished too, so a gesture already
    // begun is carried on.
    script_.pump();
}

void CampaignBot::add_dump(nlohmann::json& out) const {
    out["campaign"] = {{"levels", levels_},
                       {"attempts", played_},
                       {"won", won_},
                       {"replays", replays_total_},
                       {"gave_up_on", gave_up_on_},
                       {"coins_at_start", coins_at_start_}};
}

}  // namespace game
