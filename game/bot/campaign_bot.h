#pragma once
// The bot for a whole campaign: from the first screen it taps through the main menu to level
// selection, picks the highest unlocked level, restocks in the store (weapon_shopper.h) and
// leaves it by its play button, plays the level with the shooting bot and, on the end screen,
// presses NEXT after a win (after a loss RESTART, or HOME to restock first), until it has won
// the number of levels it was given. Out of coins after a loss, with power-ups to buy, it
// earns them as a player would: it replays the early level that paid it best (a replay
// counts for nothing else) until the coins top its stock up, kReplays at most, then takes
// the level on again. A level lost kTries times in a row ends the campaign there, with a
// log line that says so. Every step is a tap on a widget a person sees.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "game/bot/shooting_bot.h"
#include "game/bot/weapon_shopper.h"
#include "platform/input/scripted_input.h"
#include "platform/scene/object_ref.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace game {

class CampaignBot {
  public:
    static constexpr const char* kMenuPlay = "MenuCanvas/MainPanel/PlayButton";
    static constexpr const char* kLevelSelection = "MenuCanvas/LevelSelection";
    static constexpr const char* kStorePlay = "MenuCanvas/StorePanel/PlayButton";
    static constexpr const char* kNext = "InGameGUI/HUDOverlay/SuccessPanel/NextButton";
    static constexpr const char* kRestart = "InGameGUI/HUDOverlay/FailPanel/RestartButton";
    static constexpr const char* kHome = "InGameGUI/HUDOverlay/FailPanel/HomeButton";
    static constexpr const char* kHomeAfterWin = "InGameGUI/HUDOverlay/SuccessPanel/HomeButton";
    static constexpr const char* kReplayAfterWin =
        "InGameGUI/HUDOverlay/SuccessPanel/RestartButton";
    // Frames between two taps in the menus: a person reads the screen first.
    static constexpr int kMenuPause = 30;
    // Attempts at one level before the campaign gives up on it.
    static constexpr int kTries = 3;
    // Replays for coins in a row before the level is tried again all the same; the levels
    // a replay is chosen from.
    static constexpr int kReplays = 6;
    static constexpr int kReplayFrom = 10;

    // `mode` is how each level is played (idle only in tests of the losing road).
    CampaignBot(int levels, std::uint32_t seed, ShootingBot::Mode mode = ShootingBot::Mode::Play);

    void after_frame(engine::World& world);
    bool finished() const { return finished_; }
    // --bot-first-rifle: the first rifle as it is, only the store's restocking (the campaign
    // otherwise buys rifles and upgrades too, as a player spending his coins does).
    void keep_first_rifle() { shopper_ = std::make_unique<WeaponShopper>(false); }
    int levels_played() const { return played_; }
    int levels_won() const { return won_; }
    // The level the campaign gave up on, 0 while it has not.
    int gave_up_on() const { return gave_up_on_; }
    // "campaign": levels asked for, attempts, wins, replays for coins, the level given up on
    // and the coins the store held when the bot first saw the main menu.
    void add_dump(nlohmann::json& out) const;

  private:
    void in_menu(engine::World& world);
    void in_level(engine::World& world);
    bool tap(engine::World& world, const char* path);
    // The level button of the highest unlocked level (of the replay level while the bot
    // earns coins), or the panel's own play button.
    engine::GameObject* level_button(engine::World& world);
    // Drags the level list when `button` is out of its view; true when it dragged.
    bool scroll_to(engine::World& world, engine::GameObject& button);
    // After a level: the button that goes on (the next level, a replay, the store or a
    // retry), and whether the next run is a replay for coins.
    const char* next_step(bool won, int level, int coins);

    int levels_;
    std::uint32_t seed_;
    ShootingBot::Mode mode_;
    engine::ScriptedInput script_;
    std::unique_ptr<ShootingBot> level_bot_;
    engine::ObjectRef level_hud_;       // the HUD of the level the shooting bot plays
    int level_open_ = 0;                // the level entered and not yet ended (0: none)
    engine::ObjectRef seen_level_hud_;  // the HUD of the last level scene entered
    int played_ = 0;
    int won_ = 0;
    int wait_ = 0;
    bool finished_ = false;
    int tries_ = 0;  // losses in a row on the level in play
    int gave_up_on_ = 0;
    int replay_level_ = 0;  // the level replayed for coins; 0 while it plays on
    int replays_ = 0;       // replays in a row
    int replays_total_ = 0;
    int best_pay_[kReplayFrom + 1] = {};  // coins of each early level's best win
    int coins_at_start_ = -1;
    std::unique_ptr<WeaponShopper> shopper_ = std::make_unique<WeaponShopper>(true);
};

}  // namespace game
