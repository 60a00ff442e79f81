/*
 * Measures how levels are played and how tall soldiers appear on screen. after_frame() drives it:
 * it opens a LevelRun when it meets a new HUD, notes when play starts and ends, and on some frames
 * has sample_soldiers() turn distances into pixel heights and count them in histograms. One
 * histogram set restarts with each run, the other gathers over all runs until clear(). add_dump()
 * only reads, so it also works in mid-level, where the open run is timed up to now.
 */
#include "game/core/run_record.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "game/core/game_manager.h"
#include "game/core/names.h"
#include "game/player/in_game_gui.h"
#include "game/weapon/gun.h"
#include "game/weapon/gun_handdle.h"
#include "platform/app/resident_memory.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace game {

namespace {
constexpr int kPlaying = 0;
constexpr const char* kLevelScene = "assult_scene";
// Stands in when the gun's own fovTemp is not positive.
constexpr float kUnscopedFov = 60;
// Every soldier wears the same rig; the helmet is the top of his head.
constexpr const char* kHelmet = "Model/Hips/Spine/Head/Helmet";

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

void SoldierHeights::add(float unscoped_px, float full_zoom_px) {
    auto bin = [](float px) {
        const int b = static_cast<int>(px / kBinPx);
        // Heights beyond the last bin are counted in it and negative ones in bin 0, so `samples`
        // stays equal to the total of either histogram, which median() relies on.
        return std::clamp(b, 0, kBins - 1);
    };
    ++unscoped[static_cast<std::size_t>(bin(unscoped_px))];
    ++full_zoom[static_cast<std::size_t>(bin(full_zoom_px))];
    ++samples;
}

float SoldierHeights::median(const std::array<std::uint32_t, kBins>& bins, std::uint32_t samples) {
    if (samples == 0) return 0;
    // The rank of the middle sample, rounded up: 5 samples give 3, and 4 give 2, the lower of the
    // middle pair. Widening first keeps the + 1 from wrapping.
    const std::uint64_t half = (static_cast<std::uint64_t>(samples) + 1) / 2;
    std::uint64_t seen = 0;
    for (int b = 0; b < kBins; ++b) {
        seen += bins[static_cast<std::size_t>(b)];
        // The answer is the middle of the bin that holds that rank, so it can be off by half a bin
        // width.
        if (seen >= half) return (static_cast<float>(b) + 0.5f) * kBinPx;
    }
    return static_cast<float>(kBins) * kBinPx;
}

float screen_height_px(engine::Vec3 eye, engine::Vec3 feet, engine::Vec3 top, float fov,
                       int screen_height) {
    // The height is worked out as if the camera looked straight at the soldier's middle, so where
    // he stands in the frame does not affect the result.
    const engine::Vec3 view = (feet + top) * 0.5f - eye;
    if (view.length() < 1e-3f) return 0;
    const engine::Vec3 ahead = view.normalized();
    const float rise = engine::dot(engine::Vec3::up(), ahead);
    // Within about 8 degrees of straight up or down, world up lies almost along the view and
    // leaves too little to build a screen-up direction from.
    if (std::abs(rise) > 0.99f) return 0;
    const engine::Vec3 up = (engine::Vec3::up() - ahead * rise).normalized();
    const float zf = engine::dot(feet - eye, ahead), zt = engine::dot(top - eye, ahead);
    // A point level with the eye or behind it has no valid projection; dividing by its depth would
    // flip the sign or blow up.
    if (zf <= 0 || zt <= 0) return 0;
    const float slope = engine::dot(top - eye, up) / zt - engine::dot(feet - eye, up) / zf;
    const float half_tan = std::tan(fov * 0.5f * engine::kDeg2Rad);
    // Half the screen height spans tan(fov / 2). A 2 m soldier 10 m away, seen from mid-height,
    // has slope 0.1 + 0.1 = 0.2; at a fov of 60 on 1080 lines that is 0.2 / 0.577 * 540, about 187
    // pixels.
    return slope / half_tan * static_cast<float>(screen_height) * 0.5f;
}

double LevelRun::play_time(double now) const {
    // Negative times mean "not yet": no start gives 0, and a start without an end counts up to
    // `now`. A start at 12 and an end at 95 give 83 whatever `now` is.
    if (play_start < 0) return 0;
    return (play_end >= 0 ? play_end : now) - play_start;
}

RunRecord& run_record() {
    static RunRecord r;
    return r;
}

void RunRecord::clear() {
    // Must be dropped together with the runs: after_frame() takes a held HUD as proof that levels_
    // has an entry. A HUD still in the scene then opens a fresh run on the next frame.
    hud_ = {};
    levels_.clear();
    soldiers_ = {};
    level_soldiers_ = {};
    full_zoom_fov_ = 0;
}

void RunRecord::sample_soldiers(engine::World& world, LevelRun& run) {
    const engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    // The rifle in hand, or the last one held while the rocket launcher is up.
    const auto* holder = world.find_object_of_type<GunHanddle>();
    int number = holder ? holder->GunIndex : 0;
    if (holder && number == 0) number = holder->temp;
    const Gun* gun = holder ? holder->gun(number) : nullptr;
    if (!gun) return;
    const float unscoped_fov = gun->fovTemp > 0 ? gun->fovTemp : kUnscopedFov;
    // A threshold of 30 gives a fov of 10. The member keeps the value of the last gun sampled, and
    // that is what add_dump() reports.
    full_zoom_fov_ = 40 - gun->zoom_threshold;
    const engine::Vec3 eye = cam->game_object().transform().position();
    const engine::Vec3 ahead = cam->game_object().transform().forward();
    const int h = engine::Screen::height;
    for (engine::GameObject* soldier : world.objects_with_tag(tag::enemy_soldier)) {
        const engine::GameObject* helmet = soldier->find_child(kHelmet);
        if (!helmet) continue;
        const engine::Vec3 feet = soldier->transform().position();
        // The offset is in the helmet's own space, so the soldier's pose and scale move this point
        // with him.
        const engine::Vec3 top = helmet->transform().transform_point({0, 0.5f, 0});
        // Leaves out soldiers whose helmet is too low over their feet, such as fallen ones, who
        // would pull the median down.
        if (top.y - feet.y < SoldierHeights::kStandingHeight) continue;
        // Drops soldiers behind the camera. Nothing here tests for walls or the frame's edges, so
        // hidden soldiers count too.
        if (engine::dot((feet + top) * 0.5f - eye, ahead) <= 0) continue;
        const float near = screen_height_px(eye, feet, top, unscoped_fov, h);
        const float zoomed = screen_height_px(eye, feet, top, full_zoom_fov_, h);
        level_soldiers_.add(near, zoomed);
        soldiers_.add(near, zoomed);
    }
    run.soldier_px_unscoped = level_soldiers_.median_unscoped();
    run.soldier_px_full_zoom = level_soldiers_.median_full_zoom();
}

void RunRecord::after_frame(engine::World& world) {
    // The level's HUD is looked for only when the one held is gone: a load or a restart.
    engine::GameObject* hud = hud_.get();
    InGameGUI* gui = hud ? hud->get_component<InGameGUI>() : nullptr;
    if (!gui && world.scenes().active_scene() == kLevelScene)
        gui = world.find_object_of_type<InGameGUI>();
    if (!gui) return;
    // A restart brings a new HUD object, so replaying the same level adds another run rather than
    // continuing the old one.
    if (hud != &gui->game_object()) {
        hud_ = gui->game_object().ref();
        LevelRun run;
        run.level = GameManager::level_no;
        // Taken once, on the first frame the HUD is seen, so the figures of different levels are
        // read at the same stage.
        run.resident_kib = engine::resident_memory_kib();
        run.objects = world.object_count();
        levels_.push_back(run);
        level_soldiers_ = {};
    }
    LevelRun& run = levels_.back();
    const double now = world.time().time;
    // Set once: leaving the playing mode and coming back does not restart the clock.
    if (run.play_start < 0 && gui->Mode == kPlaying) run.play_start = now;
    const auto* gm = gui->manager_script;
    // An end counts only after a start, and the first one found fixes both time and outcome.
    if (run.play_end < 0 && run.play_start >= 0 && gm && gm->is_game_ended()) {
        run.play_end = now;
        run.outcome = gm->is_game_status ? LevelRun::Outcome::Won : LevelRun::Outcome::Lost;
    }
    // Only frames of actual play are sampled, and only one in kSampleFrames, which spares the
    // search through the soldiers on the others.
    if (gui->Mode == kPlaying && run.play_end < 0 &&
        world.time().frame_count % SoldierHeights::kSampleFrames == 0)
        sample_soldiers(world, run);
    // The end screen pays a moment after the decision; the last value read stands.
    run.kills = GameManager::soldier_killed;
    run.coins = gui->total_coins;
    run.health = gui->player_health;
}

void RunRecord::add_dump(const engine::World& world, nlohmann::json& out) const {
    const double now = world.time().time;
    nlohmann::json played = nlohmann::json::array();
    nlohmann::json memory = nlohmann::json::array();
    for (const LevelRun& r : levels_) {
        played.push_back(
            {{"level", r.level},
             {"outcome", outcome_name(r.outcome)},
             {"time", r.play_time(now)},
             {"kills", r.kills},
             {"coins_earned", r.coins},
             {"player_health", r.health},
             {"resident_kib", r.resident_kib},
             {"objects", r.objects},
             {"soldier_screen_px",
              {{"unscoped", r.soldier_px_unscoped}, {"full_zoom", r.soldier_px_full_zoom}}}});
        memory.push_back(r.resident_kib);
    }
    // The latest run's time, finished or not; 0 before any level has been opened.
    out["level_time"] = levels_.empty() ? 0.0 : levels_.back().play_time(now);
    out["levels_played"] = std::move(played);
    out["memory_per_level"] = std::move(memory);
    // Medians over all samples since clear(), not an average of the levels' medians, so a level
    // with more samples weighs more.
    out["soldier_screen_px"] = {{"unscoped", soldiers_.median_unscoped()},
                                {"full_zoom", soldiers_.median_full_zoom()},
                                {"full_zoom_fov", full_zoom_fov_},
                                {"screen_height", engine::Screen::height},
                                {"samples", soldiers_.samples}};
}

}  // namespace game
