/*
 * Watches the level HUD frame by frame and turns what it sees into a list of level runs.
 * after_frame() opens an entry when a different HUD object turns up, then keeps refreshing the
 * newest entry until the next HUD replaces it. The HUD handle and the list belong together: a held
 * HUD means the last entry is its own. add_dump() only reads the list, working out times against
 * the world's clock.
 */
#include "game/core/run_record.h"

#include <nlohmann/json.hpp>

#include "game/core/game_manager.h"
#include "game/player/in_game_gui.h"
#include "platform/app/resident_memory.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace game {

namespace {
constexpr int kPlaying = 0;
constexpr const char* kLevelScene = "assult_scene";

const char* outcome_name(LevelRun::Outcome o) {
    switch (o) {
        case LevelRun::Outcome::Won:
            return "won";
        case LevelRun::Outcome::Lost:
            return "lost";
        case LevelRun::Outcome::Running:
            break;
    }
    return "running";
}
}  // namespace

double LevelRun::play_time(double now) const {
    // A start of -1 means START was never pressed, which counts as 0 seconds. With a start at 12
    // and an end at 75 the result is 63, whatever `now` is; without an end, `now` = 40 gives 28.
    if (play_start < 0) return 0;
    return (play_end >= 0 ? play_end : now) - play_start;
}

RunRecord& run_record() {
    static RunRecord r;
    return r;
}

void RunRecord::clear() {
    // The handle has to go with the list: if it stayed, the next frame would see a known HUD, open
    // no entry and call back() on an empty list.
    hud_ = {};
    levels_.clear();
}

void RunRecord::after_frame(engine::World& world) {
    // The level's HUD is looked for only when the one held is gone: a load or a restart.
    engine::GameObject* hud = hud_.get();
    InGameGUI* gui = hud ? hud->get_component<InGameGUI>() : nullptr;
    // Testing the scene name first spares the other scenes a search of the world on every frame.
    if (!gui && world.scenes().active_scene() == kLevelScene)
        gui = world.find_object_of_type<InGameGUI>();
    if (!gui) return;
    // The object is compared, not the level number, so losing level 3 and restarting it gives two
    // entries for level 3.
    if (hud != &gui->game_object()) {
        hud_ = gui->game_object().ref();
        LevelRun run;
        run.level = GameManager::level_no;
        run.resident_kib = engine::resident_memory_kib();
        run.objects = world.object_count();
        levels_.push_back(run);
    }
    LevelRun& run = levels_.back();
    const double now = world.time().time;
    // Only the first frame in playing mode sets the start; leaving that mode and coming back does
    // not move it.
    if (run.play_start < 0 && gui->Mode == kPlaying) run.play_start = now;
    const auto* gm = gui->manager_script;
    // An end counts only after a start, and only once, so the outcome is fixed at the first frame
    // that reports it.
    if (run.play_end < 0 && run.play_start >= 0 && gm && gm->is_game_ended()) {
        run.play_end = now;
        run.outcome = gm->is_game_status ? LevelRun::Outcome::Won : LevelRun::Outcome::Lost;
    }
    // The end screen pays a moment after the decision; the last value read stands.
    run.kills = GameManager::soldier_killed;
    run.coins = gui->total_coins;
    run.health = gui->player_health;
}

void RunRecord::add_dump(const engine::World& world, nlohmann::json& out) const {
    const double now = world.time().time;
    // Made as arrays up front so that a run without levels dumps [] and not null.
    nlohmann::json played = nlohmann::json::array();
    nlohmann::json memory = nlohmann::json::array();
    for (const LevelRun& r : levels_) {
        played.push_back({{"level", r.level},
                          {"outcome", outcome_name(r.outcome)},
                          {"time", r.play_time(now)},
                          {"kills", r.kills},
                          {"coins_earned", r.coins},
                          {"player_health", r.health},
                          {"resident_kib", r.resident_kib},
                          {"objects", r.objects}});
        memory.push_back(r.resident_kib);
    }
    out["level_time"] = levels_.empty() ? 0.0 : levels_.back().play_time(now);
    out["levels_played"] = std::move(played);
    out["memory_per_level"] = std::move(memory);
}

}  // namespace game
