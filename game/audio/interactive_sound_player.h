#pragma once
// The level's voice and sound cue player, on the object tagged "interactive_sound". Other
// components never play radio lines or blasts themselves: they send this object a cue
// message by name. All cues play as one-shots on the one audio source of its object.
//
// A cue plays "direct" (at once, over whatever sounds) or through a one-deep queue: a queued
// line that arrives while the source sounds waits the full length of the last queued line,
// so radio lines do not talk over each other; a third line arriving meanwhile plays at once.
// Every cue is silent while GameManager1::isSoundMute is set. The victory line ducks the
// level music (the object tagged "ingame_music") for its length.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace engine {
class AudioSource;
}

namespace game {

class interactive_sound_player : public engine::Component {
  public:
    // The cue messages, in the order of kCueNames.
    enum Cue : std::uint8_t {
        kKillThemAll,
        kKillEmAll,
        kWaveSound,
        kYouSpotted,
        kGenericMissionFail,
        kMissionAccomplished,
        kGoldenShot,
        kHeadShot,
        kRequestAirSupport,
        kFireSound,
        kBarrelShot,
        kBuildingBlast,
        kWoodHit,
        kLooser,
        kRandomMilitary,
        kOpenFire,
        kNotForJob,
        kNotGood,
        kShootForHead,
        kTryAgain,
        kTrySomeOtherTime,
        kUnderHeavyFire,
        kSpottedSound,
        kMansLeft,
        kCueCount
    };
    static constexpr std::array<std::string_view, kCueCount> kCueNames = {
        "play_kill_them_all",
        "play_kill_em_all",
        "play_wave_sound",
        "play_you_spotted",
        "play_generic_mission_fail",
        "play_mission_accomplished",
        "play_golden_shot",
        "play_head_shot",
        "play_request_air_support",
        "play_fire_sound",
        "barrel_shot_sound",
        "building_blast_sound",
        "wood_hit_sound",
        "play_looser",
        "play_random_military_sound",
        "play_open_fire",
        "play_youare_notforjob",
        "play_youare_notgood",
        "play_shoot_for_head",
        "play_try_again",
        "try_some_othertime",
        "play_under_heavyfire",
        "play_spotted_sound",
        "play_mans_left",
    };

    // ---- clip slots, set in the scene ----
    std::vector<engine::AudioClipPtr> mans_left;  // by the number of men left
    std::vector<engine::AudioClipPtr> golden_bullet;
    engine::AudioClipPtr head_shot;
    std::vector<engine::AudioClipPtr> kill_them_all;
    engine::AudioClipPtr looser;
    std::vector<engine::AudioClipPtr> mission_accom;
    engine::AudioClipPtr open_fire, random_military_sound, request_air_support, shoot_for_head,
        try_again, try_some_time, under_heavy_fire, you_are_notgood, you_not_forjob;
    std::vector<engine::AudioClipPtr> you_are_spotted;
    std::vector<engine::AudioClipPtr> generic_mission_fail;
    engine::AudioClipPtr spotted_sound;
    std::vector<engine::AudioClipPtr> wave_sounds;
    engine::AudioClipPtr fire_sound;
    engine::AudioClipPtr barrel_blast, building_blast, wood_hit;

    float generic_vol = 0.3f;
    // The caption that shows a radio line's words (a radio_subtitles object), if any.
    engine::ObjectRef subtitles;

    // ---- state ----
    engine::AudioSource* audio_player = nullptr;
    engine::ObjectRef main_menu_music;  // the object tagged "ingame_music"
    bool is_queued = false;
    engine::AudioClipPtr queued_clip;
    engine::AudioClipPtr current_clip;

    void awake() override;
    void start() override;

    // ---- cue messages ----
    void play_kill_them_all();
    void play_kill_em_all();
    void play_wave_sound();
    void play_you_spotted();
    void play_generic_mission_fail();
    void play_mission_accomplished();
    void play_golden_shot();
    void play_head_shot();
    void play_request_air_support();
    void play_fire_sound();
    void barrel_shot_sound();
    void building_blast_sound();
    void wood_hit_sound();
    void play_looser();
    void play_random_military_sound();
    void play_open_fire();
    void play_youare_notforjob();
    void play_youare_notgood();
    void play_shoot_for_head();
    void play_try_again();
    void try_some_othertime();
    void play_under_heavyfire();
    void play_spotted_sound();
    void play_mans_left(int no);

    // How many times each cue message arrived (muted or not).
    int heard(Cue c) const { return heard_[c]; }

    static void reflect(engine::Reflect<interactive_sound_player>& r);

  private:
    // Notes the cue; false while sound is muted.
    bool hear(Cue c);
    // The clip, or null after logging (once per cue) that the cue has none.
    const engine::AudioClipPtr& checked(Cue c, const engine::AudioClipPtr& clip);
    const engine::AudioClipPtr& pick(Cue c, const std::vector<engine::AudioClipPtr>& list);
    void play(const engine::AudioClipPtr& clip, float volume);
    void direct(Cue c, const engine::AudioClipPtr& clip, float volume);
    void direct_random(Cue c, const std::vector<engine::AudioClipPtr>& list);
    void queued(Cue c, const engine::AudioClipPtr& clip);
    void set_music_volume(float v);

    std::array<int, kCueCount> heard_{};
    std::array<bool, kCueCount> reported_{};
};

}  // namespace game
