#include "game/bot/campaign_bot.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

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

namespace game {

using engine::GameObject;

namespace {
const engine::NameId kLevelButton("level_btn_pressed");
}  // namespace

CampaignBot::CampaignBot(int levels, std::uint32_t seed, ShootingBot::Mode mode)
    : levels_(levels), seed_(seed), mode_(mode) {}

bool CampaignBot::tap(engine::World& world, const char* path) {
    GameObject* o = world.find(path);
    if (!o || !o->active_in_hierarchy()) return false;
    return script_.tap_object(path, ShootingBot::kButtonFinger);
}

GameObject* CampaignBot::level_button(engine::World& world) {
    GameObject* panel = world.find(kLevelSelection);
    if (!panel) return nullptr;
    const int unlocked = engine::Prefs::instance().get_int(keys::levels_unlocked, 1);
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

void CampaignBot::in_menu(engine::World& world) {
    if (shopper_ && shopper_->in_menu(world, script_)) return;
    if (tap(world, kStorePlay)) return;
    if (GameObject* panel = world.find(kLevelSelection)) {
        if (GameObject* b = level_button(world)) {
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
        level_bot_ =
            std::make_unique<ShootingBot>(mode_, seed_ + static_cast<std::uint32_t>(played_));
        level_hud_ = gui->game_object().ref();
    }
    level_bot_->after_frame(world);
    if (!level_bot_->finished()) return;
    ++played_;
    if (shopper_) shopper_->new_visit();
    const bool won = gui->game_status;
    won_ += won ? 1 : 0;
    tries_ = won ? 0 : tries_ + 1;
    const std::string level = std::to_string(gui->level_no);
    engine::Log::info("campaign bot: level " + level + (won ? " won" : " lost"));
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
    // After a loss, a player short of power-ups goes home to the store before trying again.
    tap(world, won ? kNext : WeaponShopper::can_restock() ? kHome : kRestart);
    // The next level's scene gets a bot of its own once it is there.
    level_hud_ = {};
    wait_ = kMenuPause;
}

void CampaignBot::after_frame(engine::World& world) {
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
        } else if (world.scenes().active_scene() == "main_menu") {
            if (coins_at_start_ < 0)
                coins_at_start_ = engine::Prefs::instance().get_int(keys::total_coins, 0);
            in_menu(world);
            wait_ = kMenuPause;
        } else if (world.scenes().active_scene() == "assult_scene") {
            in_level(world);
        }
    }
    script_.pump();
}

void CampaignBot::add_dump(nlohmann::json& out) const {
    out["campaign"] = {{"levels", levels_},
                       {"attempts", played_},
                       {"won", won_},
                       {"gave_up_on", gave_up_on_},
                       {"coins_at_start", coins_at_start_}};
}

}  // namespace game
