#pragma once
// What a run notes of each level it plays, for the dump: the level, how it ended, the game
// time from START to the end decision, the kills, the coins the end screen paid, the health
// left, and the resident memory when the level scene came up. A campaign plays many levels
// in one process, so memory that climbs from one level start to the next shows a leak.

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "platform/scene/math.h"
#include "platform/scene/object_ref.h"

namespace engine {
class World;
}

namespace game {

// How tall the standing soldiers look, in pixels at the window's height: sampled every
// kSampleFrames frames of play for every living soldier in front of the camera, at the
// camera's unscoped field of view and at the held rifle's full zoom, as if the camera pointed
// at him. Kept as histograms of half pixels, so sampling allocates nothing.
struct SoldierHeights {
    static constexpr int kSampleFrames = 30;
    static constexpr float kBinPx = 0.5f;
    static constexpr int kBins = 1024;  // up to 512 px; taller counts in the last bin
    // Feet to head top shorter than this is a crouch (or a fall): not a standing soldier.
    static constexpr float kStandingHeight = 1.5f;

    std::array<std::uint32_t, kBins> unscoped{};
    std::array<std::uint32_t, kBins> full_zoom{};
    std::uint32_t samples = 0;

    void add(float unscoped_px, float full_zoom_px);
    // The median height in pixels (0 with no sample).
    static float median(const std::array<std::uint32_t, kBins>& bins, std::uint32_t samples);
    float median_unscoped() const { return median(unscoped, samples); }
    float median_full_zoom() const { return median(full_zoom, samples); }
};

// The height in pixels of the upright segment feet-top seen from `eye` by a camera turned
// toward its middle with a vertical field of view `fov` degrees, on a screen `screen_height`
// pixels tall; 0 when it stands straight above or below the eye.
float screen_height_px(engine::Vec3 eye, engine::Vec3 feet, engine::Vec3 top, float fov,
                       int screen_height);

struct LevelRun {
    enum class Outcome { Running, Won, Lost };
    int level = 0;
    Outcome outcome = Outcome::Running;
    double play_start = -1;  // game time START was pressed; -1 before
    double play_end = -1;    // game time of the end decision; -1 before
    int kills = 0;
    int coins = 0;
    int health = 0;
    long long resident_kib = 0;  // at the level scene's first frame
    std::size_t objects = 0;     // live objects at that frame
    // The soldiers' median on-screen heights during this level (SoldierHeights).
    float soldier_px_unscoped = 0, soldier_px_full_zoom = 0;

    // Game seconds played: from START to the end decision, or to `now` while it runs.
    double play_time(double now) const;
};

class RunRecord {
  public:
    // Once after every frame. A new level HUD is a new level start (a restart too).
    void after_frame(engine::World& world);
    const std::vector<LevelRun>& levels() const { return levels_; }
    void clear();

    // "level_time" (the last level's play time), "levels_played" (one entry per level start),
    // "memory_per_level" (resident KiB at each level start) and "soldier_screen_px" (the
    // soldiers' median on-screen heights over the run).
    void add_dump(const engine::World& world, nlohmann::json& out) const;

  private:
    void sample_soldiers(engine::World& world, LevelRun& run);

    engine::ObjectRef hud_;
    std::vector<LevelRun> levels_;
    SoldierHeights soldiers_;        // over every level of the run
    SoldierHeights level_soldiers_;  // over the level being played
    float full_zoom_fov_ = 0;        // the held rifle's at the last sample
};

RunRecord& run_record();

}  // namespace game
