/*
 * Plugs the game into the engine's application loop through a set of callbacks. The command-line
 * options are read into one shared record, and the callbacks for start-up, each frame and the
 * final dump consult it to decide which level to load, which bot or script to drive and what to
 * report. State that lasts over many frames, such as the bots and the frame timings, lives in
 * function-local statics reached through small accessors. make_hooks resets the options, bots,
 * script and figures, so it has to run before options are parsed.
 */
#include "game/game.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>

#include "game/ads/ad_dump.h"
#include "game/ads/advertisements.h"
#include "game/audio/audio_types.h"
#include "game/audio/interactive_sound_player.h"
#include "game/audio/music_and_click.h"
#include "game/bot/campaign_bot.h"
#include "game/bot/eyes_runner.h"
#include "game/bot/shooting_bot.h"
#include "game/core/core_types.h"
#include "game/core/game_manager.h"
#include "game/core/names.h"
#include "game/core/preloadingscene.h"
#include "game/core/purchases.h"
#include "game/core/run_record.h"
#include "game/enemies/cover_types.h"
#include "game/enemies/damage_types.h"
#include "game/enemies/enemy_bullet_mover.h"
#include "game/enemies/soldier_types.h"
#include "game/menus/battery_saver_switch.h"
#include "game/menus/level_select_types.h"
#include "game/menus/level_selection_locking.h"
#include "game/menus/menu_types.h"
#include "game/player/in_game_gui.h"
#include "game/player/player_damage_controller.h"
#include "game/player/player_health_types.h"
#include "game/promotion/custom_interstitial.h"
#include "game/promotion/promo_config.h"
#include "game/scenery/scenery_types.h"
#include "game/store/store_types.h"
#include "game/store/weapon_selection_types.h"
#include "game/tutorial/tutorial.h"
#include "game/vehicles/air_strike_movement.h"
#include "game/vehicles/explosive_types.h"
#include "game/vehicles/heli_types.h"
#include "game/vehicles/on_barrel_explode.h"
#include "game/vehicles/route_types.h"
#include "game/weapon/gun.h"
#include "game/weapon/gun_handdle.h"
#include "platform/app/demo_components.h"
#include "platform/app/engine_systems.h"
#include "platform/files/file_reader.h"
#include "platform/input/input_script.h"
#include "platform/input/scripted_input.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/services/analytics.h"

namespace game {

namespace {

constexpr const char* kFirstScene = "preloading";
constexpr const char* kLevelScene = "assult_scene";
// The cap keeps every accepted value small enough that the cast from long to int in parse_level
// loses nothing.
constexpr long kMaxLevelOption = 100000;
// A bot run ends with the level; this only stops one that never ends (ten game minutes).
constexpr long long kBotFrameLimit = 60LL * 60 * 10;

// Accepts a string only when strtol consumes all of it and the value lies in 0 to kMaxLevelOption;
// `out` is left untouched otherwise. "12" gives 12, "12a" fails because the parse stops at the
// 'a', and "-1" and "100001" fail on the range.
bool parse_level(const std::string& s, int& out) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a value left from an
    // earlier call would make a good number look bad.
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    // The empty string needs its own test: strtol returns 0 for it with `end` already at the
    // terminator, so it would pass as level 0.
    if (s.empty() || *end != '\0' || errno != 0 || v < 0 || v > kMaxLevelOption) return false;
    out = static_cast<int>(v);
    return true;
}

// The replay script of --script, read with the options; empty when none was given.
std::vector<engine::ScriptStep>& script_steps() {
    static std::vector<engine::ScriptStep> steps;
    return steps;
}

// Null when no script was given, so on_exit tests it before use.
std::unique_ptr<engine::ScriptPlayer>& script_player() {
    static std::unique_ptr<engine::ScriptPlayer> p;
    return p;
}

// The reason for the last refused option. parse_option clears it at each call, and the
// option_error hook hands it to the engine. It stays empty when --level refuses its value.
std::string& option_error() {
    static std::string why;
    return why;
}

// Fills script_steps() from the file. On failure the comma expressions store the reason first and
// then yield false; a parse error gets the file name put in front, while a read error is passed on
// as the reader worded it.
bool read_script(const std::string& file) {
    std::string text, why;
    if (!engine::read_file(file, engine::FileKind::Script, text, why))
        return option_error() = why, false;
    if (!engine::parse_input_script(text, script_steps(), why))
        return option_error() = file + ": " + why, false;
    return true;
}

// Returns how many arguments were used up, counting from args[i]: 2 for an option with its value,
// 1 for a lone flag, 0 when the option is not one of the game's, and -1 when it is refused. For
// "--bot --levels 3" the call at "--bot" returns 1 and the call at "--levels" returns 2.
int parse_option(const std::vector<std::string>& args, std::size_t i) {
    GameOptions& o = game_options();
    option_error().clear();
    if (args[i] == "--script") {
        if (i + 1 >= args.size()) return option_error() = "needs a file", -1;
        if (!read_script(args[i + 1])) return -1;
        // The name is recorded only after the script was read and parsed, so a non-empty `script`
        // means that script_steps() holds its steps.
        o.script = args[i + 1];
        return 2;
    }
    if (args[i] == "--level") {
        if (i + 1 >= args.size() || !parse_level(args[i + 1], o.level)) return -1;
        // Set now, so a level scene named with --scene builds this level too.
        GameManager::level_no = o.level;
        return 2;
    }
    if (args[i] == "--bot") {
        o.bot = true;
        // The word after --bot is optional. Only "idle" and "eyes" are taken as belonging to it;
        // anything else is left for the next call to judge.
        if (i + 1 < args.size() && args[i + 1] == "idle") {
            o.bot_idle = true;
            return 2;
        }
        if (i + 1 < args.size() && args[i + 1] == "eyes") {
            o.bot_eyes = true;
            return 2;
        }
        return 1;
    }
    // The search for --bot runs over the whole argument list, so the two options may come in
    // either order. Level 0 passes parse_level, hence the extra test for at least 1.
    if (args[i] == "--levels") {
        int k = 0;
        if (i + 1 >= args.size() || !parse_level(args[i + 1], k) || k < 1) {
            return option_error() = "wants a number of levels, 1 or more", -1;
        }
        // Only the campaign bot plays levels in a row; without it the number would do nothing.
        if (std::find(args.begin(), args.end(), "--bot") == args.end())
            return option_error() = "needs --bot (the campaign bot plays the levels)", -1;
        o.campaign_levels = k;
        return 2;
    }
    if (args[i] == "--bot-first-rifle") {
        o.bot_first_rifle = true;
        return 1;
    }
    if (args[i] == "--press-start") {
        o.press_start = true;
        return 1;
    }
    if (args[i] == "--order-url") {
        std::string why;
        if (i + 1 >= args.size()) return option_error() = "needs an address", -1;
        // The address is checked before it is stored, so a refused one leaves the earlier setting
        // as it was.
        if (!promo::check_override(args[i + 1], why)) return option_error() = why, -1;
        Advertisements::order_url_given = args[i + 1];
        return 2;
    }
    if (args[i] == "--promo-url" || args[i] == "--geo-url") {
        std::string why;
        if (i + 1 >= args.size()) return option_error() = "needs an address", -1;
        if (!promo::check_override(args[i + 1], why)) return option_error() = why, -1;
        // Both address options share the check above and differ only in the field they fill, which
        // the conditional expression below picks as an assignable reference.
        auto& o2 = promo::overrides();
        (args[i] == "--promo-url" ? o2.promo_url : o2.geo_url) = args[i + 1];
        return 2;
    }
    return 0;
}

// The wall-clock cost of each frame (the step and the hooks), for the dump: the slowest one
// and the mean.
struct FrameCost {
    // The default value, the clock's epoch, means that no frame has been noted yet.
    std::chrono::steady_clock::time_point last{};
    double slowest_ms = 0;
    long long slowest_frame = 0;
    double total_ms = 0;
    long long frames = 0;
};

FrameCost& frame_cost() {
    static FrameCost c;
    return c;
}

// Measures from one call to the next, so a sample covers everything the loop did in between, not
// just this file's work. The first call only sets the starting point: three calls give two
// samples.
void note_frame_cost(const engine::World& world) {
    FrameCost& c = frame_cost();
    const auto now = std::chrono::steady_clock::now();
    if (c.last != std::chrono::steady_clock::time_point{}) {
        const double ms = std::chrono::duration<double, std::milli>(now - c.last).count();
        c.total_ms += ms;
        ++c.frames;
        // The comparison is strict, so among equally slow frames the earliest is kept.
        if (ms > c.slowest_ms) {
            c.slowest_ms = ms;
            c.slowest_frame = static_cast<long long>(world.time().frame_count);
        }
    }
    c.last = now;
}

// Whether the app draws pictures (a window) and its seed, for the eyes bot.
struct AppFacts {
    // Filled by on_start and read when the eyes bot is created on its first frame, so on_start
    // must have run by then.
    bool windowed = false;
    std::uint32_t seed = 1;
};

AppFacts& app_facts() {
    static AppFacts f;
    return f;
}

// The figures that compare the bots, from the game's own counters (the dump only).
struct BotFigures {
    double first_kill_s = -1;  // game seconds from START to the first kill
};

BotFigures& bot_figures() {
    static BotFigures f;
    return f;
}

// Runs on each frame of a bot run and writes its figure once. It waits until a kill has been
// counted and the latest level record has a start time. With play at 12.5 s and the first kill
// seen at 20.0 s the figure is 7.5; without a kill it stays -1.
void note_bot_figures(const engine::World& world) {
    BotFigures& f = bot_figures();
    if (f.first_kill_s >= 0 || GameManager::soldier_killed <= 0) return;
    const auto& runs = run_record().levels();
    if (runs.empty() || runs.back().play_start < 0) return;
    f.first_kill_s = world.time().time - runs.back().play_start;
}

// A --level the level scene does not have was built as level 1: said once, on stderr.
void warn_if_level_fell_back(int asked) {
    if (asked == GameManager::level_no) return;
    engine::Log::warning("--level " + std::to_string(asked) +
                         ": there is no such level; playing level " +
                         std::to_string(GameManager::level_no));
}

// Runs in two parts: settings that apply to any run come first, then the direct jump into a level,
// which is skipped without --level.
void on_start(engine::World& world, const engine::AppOptions& app) {
    app_facts() = {!app.headless, app.seed};
    const GameOptions& o = game_options();
    battery_saver_switch::apply();
    if (!o.script.empty()) script_player() = std::make_unique<engine::ScriptPlayer>(script_steps());
    // parse_level refuses negative numbers, so a negative level can only mean that --level was not
    // given.
    if (o.level < 0) return;
    // With --scene the level scene is already up, and it was built from the number that
    // parse_option stored. Loading it again would be wasted, so only the fallback check is left.
    if (world.scenes().active_scene() == kLevelScene) return warn_if_level_fell_back(o.level);
    // The level is played on a store set up as the start-up leaves it.
    if (auto* startup = world.find_object_of_type<preloadingscene>()) startup->set_player_prefs();
    // The first scene's start-up is skipped, and with it the ads' start: start them here.
    if (auto* ads = Advertisements::Instance()) ads->Initialize();
    // Set before the load because the level scene builds the level this number names. The check
    // after the load compares the asked number with what the static then holds.
    GameManager::level_no = o.level;
    if (!world.scenes().load_now(kLevelScene)) {
        engine::Log::error("--level: the level scene did not load");
        return;
    }
    warn_if_level_fell_back(o.level);
}

// This bot plays a single level. on_frame drives at most one of the three bots in a run, and
// creates it on the first frame that needs it.
std::unique_ptr<ShootingBot>& bot() {
    static std::unique_ptr<ShootingBot> b;
    return b;
}

std::unique_ptr<CampaignBot>& campaign_bot() {
    static std::unique_ptr<CampaignBot> b;
    return b;
}

std::unique_ptr<EyesRunner>& eyes_runner() {
    static std::unique_ptr<EyesRunner> b;
    return b;
}

// The order within a frame is fixed: the cost of the frame is noted first, the run record is
// brought up to date before the bot figures read it, and only then do the script, the bot and the
// start-button press act.
void on_frame(engine::World& world) {
    note_frame_cost(world);
    const GameOptions& o = game_options();
    run_record().after_frame(world);
    if (!o.script.empty()) {
        if (!script_player())
            script_player() = std::make_unique<engine::ScriptPlayer>(script_steps());
        script_player()->after_frame(world);
    }
    if (o.bot) note_bot_figures(world);
    // The order of these branches settles which option wins. "--bot eyes" takes precedence over
    // --levels, and a given --level turns the campaign off: "--bot --levels 3 --level 2" plays
    // level 2 with the plain bot.
    if (o.bot && o.bot_eyes) {
        if (!eyes_runner())
            eyes_runner() = std::make_unique<EyesRunner>(app_facts().seed, app_facts().windowed);
        eyes_runner()->after_frame(world);
        // The bot read an end panel: the run ends with it.
        if (eyes_runner()->finished()) world.quit();
    } else if (o.bot && o.campaign_levels > 0 && o.level < 0) {
        if (!campaign_bot()) {
            campaign_bot() = std::make_unique<CampaignBot>(
                o.campaign_levels, 1,
                o.bot_idle ? ShootingBot::Mode::Idle : ShootingBot::Mode::Play);
            // Told once, at creation, so the rule holds before the bot's first frame.
            if (o.bot_first_rifle) campaign_bot()->keep_first_rifle();
        }
        campaign_bot()->after_frame(world);
        if (campaign_bot()->finished()) world.quit();
    } else if (o.bot) {
        // The plain bot also serves --bot without any level option; idle and play differ only in
        // the mode handed over here.
        if (!bot()) {
            bot() = std::make_unique<ShootingBot>(o.bot_idle ? ShootingBot::Mode::Idle
                                                             : ShootingBot::Mode::Play);
        }
        bot()->after_frame(world);
        // The played level is over: the run ends with it.
        if (bot()->finished()) world.quit();
    }
    if (!o.press_start) return;
    // The start button is tapped like any other control, once the makers' own interstitial,
    // when one covers it, is closed.
    static engine::ScriptedInput press;
    // The frame number of the next attempt; 0 means that no attempt is pending.
    static long long next_try = 0;
    // The static outlives a run, so frame 1 arms it anew whatever an earlier run left in it.
    if (world.time().frame_count == 1) next_try = 1;
    if (next_try > 0 && static_cast<long long>(world.time().frame_count) >= next_try) {
        if (engine::GameObject* close = Custom_Interstitial::close_button_on_screen(world)) {
            press.tap_object(close->path());
            // Closing the interstitial takes some frames, so the screen is looked at again five
            // frames later. With one showing at frame 1, the next look is at frame 6; once none is
            // found the start button is tapped and the attempts end.
            next_try = static_cast<long long>(world.time().frame_count) + 5;
        } else {
            press.tap_object(ShootingBot::kStartButton);
            next_try = 0;
        }
    }
    // Runs on each frame of a --press-start run, also after the last attempt, and not just on
    // frames where a tap is requested.
    press.pump();
}

// Each cue message the cue player heard, with its count, and the music track playing.
void add_audio_dump(engine::World& world, nlohmann::json& out) {
    // Starts as an empty object, so "cues" is {} rather than null when nothing was heard or there
    // is no cue player. Cues with a count of zero are left out.
    nlohmann::json cues = nlohmann::json::object();
    if (const auto* p = world.find_object_of_type<interactive_sound_player>(true)) {
        for (int c = 0; c < interactive_sound_player::kCueCount; ++c) {
            const auto cue = static_cast<interactive_sound_player::Cue>(c);
            if (p->heard(cue) > 0)
                cues[std::string(interactive_sound_player::kCueNames[c])] = p->heard(cue);
        }
    }
    out["cues"] = cues;
    const auto* music = world.find_object_of_type<ingame_music>(true);
    const engine::AudioClip* track = music != nullptr ? music->playing() : nullptr;
    // "none" covers both cases: no music object in the world, and one that is playing no track.
    out["music_track"] = track != nullptr ? track->name() : "none";
}

// The rifle in the player's hands and the three upgrade levels its gun read at start.
void add_weapon_dump(engine::World& world, nlohmann::json& out) {
    const auto* holder = world.find_object_of_type<GunHanddle>();
    // The rifle, also while the rocket launcher (entry 0) is in hand: the one chosen in the
    // menus, or the last rifle held.
    int number = holder ? holder->GunIndex : 0;
    // Entry 0 is not a rifle, so `temp` supplies the number instead: with GunIndex 0 and temp 3
    // the dump describes gun 3.
    if (holder && number == 0) number = holder->temp;
    const Gun* g = holder ? holder->gun(number) : nullptr;
    // Reached without a gun holder as well as with a number that has no gun. The key is still
    // written, as null, so readers of the dump can rely on its being there.
    if (!g) {
        out["weapon"] = nullptr;
        return;
    }
    out["weapon"] = {{"number", number},
                     {"name", g->game_object().name()},
                     {"damage", g->damage_level},
                     {"clipsize", g->clip_level},
                     {"stability", g->stability_level}};
}

// The run's analytics events in order, each with its values.
void add_analytics_dump(nlohmann::json& out) {
    // An array keeps the events in the order they were recorded, repeats included; it is empty,
    // not absent, when there were none.
    nlohmann::json events = nlohmann::json::array();
    for (const auto& e : engine::Analytics::instance().run_events()) {
        nlohmann::json values = nlohmann::json::object();
        for (const auto& [key, value] : e.values)
            values[key] = value;
        events.push_back({{"event", e.name}, {"values", std::move(values)}});
    }
    out["analytics"] = std::move(events);
}

// Which bot played and the figures that compare the bots: shots, hits, kills and how soon
// the first kill came.
void add_bot_dump(engine::World& world, nlohmann::json& out) {
    // "touch" stands for every bot but the eyes one, so the campaign bot and the idle mode report
    // it too.
    out["bot"] = game_options().bot_eyes ? "eyes" : "touch";
    // Misses are counted on each gun separately while shots are counted in one static for all
    // guns, so the misses have to be added up before the two can be compared.
    int missed = 0;
    if (const auto* holder = world.find_object_of_type<GunHanddle>()) {
        for (int i = 0; i < holder->gun_count(); ++i) {
            if (const Gun* g = holder->gun(i)) missed += g->bullet_missed;
        }
    }
    const int shots = Gun::shots_fired;
    // Hits are derived, not counted: 40 shots with 13 misses give 27 hits and a ratio of 0.675.
    // The floor at 0 keeps the figure from going negative should the misses outnumber the shots.
    const int hits = std::max(0, shots - missed);
    // The ratio is 0 without any shots, which avoids a division by zero. A first_kill_s of -1
    // means that no kill was timed.
    out["figures"] = {
        {"shots", shots},
        {"hits", hits},
        {"kills", GameManager::soldier_killed},
        {"hit_ratio", shots > 0 ? static_cast<double>(hits) / shots : 0.0},
        {"first_kill_s", bot_figures().first_kill_s},
    };
    // Null unless the eyes bot played, so its section appears in such runs only.
    if (eyes_runner()) eyes_runner()->add_dump(out);
}

// Reads the final state of the world and the game's static counters into the JSON. Objects looked
// up in the world may be absent, for example when the run ends in a menu, so each lookup has a
// fallback value.
void add_dump(engine::World& world, nlohmann::json& out) {
    out["level"] = GameManager::level_no;
    out["counters"] = {
        {"soldier_killed", GameManager::soldier_killed},
        {"humvee_destroyed", GameManager::humvee_destroyed},
        {"heli_destroyed", GameManager::heli_destroyed},
        {"waves_completed", GameManager::waves_completed},
        {"barrels_exploded", on_barrel_explode::barrels_exploded},
        {"air_strikes_used", air_strike_movement::air_strikes_used},
        {"med_kits_used", player_damage_controller::med_kits_used},
    };
    const auto* gm = world.find_object_of_type<GameManager>();
    // is_game_status is consulted only once the game has ended. Before that, or without a
    // GameManager, the outcome is "running".
    out["outcome"] = !gm || !gm->is_game_ended() ? "running" : gm->is_game_status ? "won" : "lost";
    out["shots_fired"] = Gun::shots_fired;
    out["soldier_killed"] = GameManager::soldier_killed;
    out["head_shot_count"] = Gun::head_shot_count;
    out["golden_bullet"] = Gun::golden_bullet_launched;
    out["enemy_soldiers"] = world.objects_with_tag(tag::enemy_soldier).size();
    out["damage_taken"] = player_damage_controller::damage_received;
    out["health_lost"] = player_damage_controller::health_lost;
    out["enemy_shots"] = enemy_bullet_mover::shots_fired;
    const auto* gui = world.find_object_of_type<InGameGUI>();
    out["coins_earned"] = gui ? gui->total_coins : 0;
    out["player_health"] = gui ? gui->player_health : 0;
    nlohmann::json bought = nlohmann::json::array();
    for (const auto& p : purchases())
        bought.push_back({{"item", p.item}, {"price", p.price}});
    out["purchases"] = std::move(bought);
    add_weapon_dump(world, out);
    add_audio_dump(world, out);
    out["ads"] = ads_dump();
    add_analytics_dump(out);
    // Wall-clock times differ run to run; only a bot run, which is about them, lists them.
    if (game_options().bot) {
        const FrameCost& fc = frame_cost();
        // The division is guarded because a run that noted fewer than two frames has no samples.
        const double mean = fc.frames > 0 ? fc.total_ms / static_cast<double>(fc.frames) : 0.0;
        out["frame_ms"] = {
            {"slowest", fc.slowest_ms}, {"slowest_frame", fc.slowest_frame}, {"mean", mean}};
    }
    if (game_options().bot) add_bot_dump(world, out);
    run_record().add_dump(world, out);
    // The campaign bot exists only when it was the one driving the run.
    if (campaign_bot()) campaign_bot()->add_dump(out);
}

}  // namespace

// One record for the whole process. Callers get a reference, so what parse_option writes is what
// the later callbacks read.
GameOptions& game_options() {
    static GameOptions options;
    return options;
}

// Clears what an earlier run in the same process left in the statics, then returns the callbacks.
// The lambdas capture nothing and reach their state through the accessors, so the returned object
// does not depend on this call's locals.
engine::GameHooks make_hooks() {
    game_options() = {};
    bot().reset();
    campaign_bot().reset();
    eyes_runner().reset();
    bot_figures() = {};
    run_record().clear();
    script_steps().clear();
    script_player().reset();
    frame_cost() = {};
    engine::GameHooks hooks;
    hooks.first_scene = kFirstScene;
    hooks.register_types = [] {
        // Stored progress is limited before any type is registered, and so before the registration
        // hook lets components of those types be made.
        limit_progress(engine::Prefs::instance(), mission_sel_locking::levels_in_mission);
        engine::register_engine_types();
        engine::register_demo_types();
        register_core_types();
        register_spawner_types();
        register_ads_types();
        register_player_types();
        register_player_health_types();
        register_damage_types();
        register_weapon_types();
        register_cover_types();
        register_soldier_types();
        register_scenery_types();
        register_audio_types();
        register_tutorial_types();
        register_explosive_types();
        register_heli_types();
        register_route_types();
        register_menu_types();
        register_level_select_types();
        register_weapon_selection_types();
        register_store_types();
    };
    hooks.parse_option = parse_option;
    hooks.option_error = [] { return option_error(); };
    // These entries are only the names and help texts; parse_option does the actual reading. A new
    // option needs a change in both places.
    hooks.options = {
        {"--level N", "start directly in level N (the level scene)"},
        {"--bot-first-rifle",
         "with --bot --levels K: keep the first rifle, buy no rifle or upgrade (only power-ups)"},
        {"--press-start", "press the level's start button after the first frame"},
        {"--script FILE",
         "replay the taps, drags and keys of a JSON list of steps (see docs/tools.md)"},
        {"--bot [idle|eyes]",
         "play the level through the touch controls (idle: press start and fire one shot; eyes: a "
         "player "
         "who sees only the drawn picture, in a window); the run ends with the level"},
        {"--levels K",
         "with --bot and no --level: from the first screen through the menu, K "
         "levels in a row"},
        {"--promo-url URL", "the makers' promotion server (https, or http://127.0.0.1:PORT/...)"},
        {"--geo-url URL", "the country lookup service (https, or http://127.0.0.1:PORT)"},
        {"--order-url URL",
         "the ad networks' order file, in place of the settings' address (https, or "
         "http://127.0.0.1:PORT/...)"},
    };
    hooks.adjust_options = [](engine::AppOptions& opts) {
        const GameOptions& o = game_options();
        // A negative frame count means that none was set; a given one is kept. The limit grows
        // with the campaign: 36000 frames for one level, 108000 for --levels 3. Without --levels
        // the count is 0, and std::max keeps the limit at one level's worth.
        if (o.bot && opts.frames < 0) opts.frames = kBotFrameLimit * std::max(1, o.campaign_levels);
    };
    hooks.on_start = on_start;
    hooks.on_frame = on_frame;
    hooks.on_exit = [](engine::World&) {
        // Without a script there is no player to finish.
        if (script_player()) script_player()->finish();
    };
    hooks.add_dump = add_dump;
    return hooks;
}

}  // namespace game
