/*
 * Turns cue messages into one-shots on a single audio source. Each cue is counted, tested against
 * the mute flag, has its clip checked, and ends in play(), which also tells the caption object
 * which clip started. Direct cues go straight through, while queued ones share current_clip,
 * queued_clip and is_queued to decide between playing now and waiting. The delayed steps, a
 * waiting line and the return of the music, are set up with invoke and work on the member state
 * they find when they run.
 */
#include "game/audio/interactive_sound_player.h"

#include <string>

#include "game/audio/audio_settings.h"
#include "game/audio/radio_subtitles.h"
#include "game/core/names.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_field.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

namespace {
// A null clip that outlives every call, so checked() can return a reference for "nothing to play"
// without pointing at a temporary.
const engine::AudioClipPtr kNoClip;
}  // namespace

// The message strings repeat kCueNames. A new cue needs a value in the enum, a name at the same
// position in kCueNames and a binding here.
void interactive_sound_player::reflect(engine::Reflect<interactive_sound_player>& r) {
    using P = interactive_sound_player;
    r.field("mans_left", &P::mans_left);
    r.field("golden_bullet", &P::golden_bullet);
    r.field("head_shot", &P::head_shot);
    r.field("kill_them_all", &P::kill_them_all);
    r.field("looser", &P::looser);
    r.field("mission_accom", &P::mission_accom);
    r.field("open_fire", &P::open_fire);
    r.field("random_military_sound", &P::random_military_sound);
    r.field("request_air_support", &P::request_air_support);
    r.field("shoot_for_head", &P::shoot_for_head);
    r.field("try_again", &P::try_again);
    r.field("try_some_time", &P::try_some_time);
    r.field("under_heavy_fire", &P::under_heavy_fire);
    r.field("you_are_notgood", &P::you_are_notgood);
    r.field("you_not_forjob", &P::you_not_forjob);
    r.field("you_are_spotted", &P::you_are_spotted);
    r.field("generic_mission_fail", &P::generic_mission_fail);
    r.field("spotted_sound", &P::spotted_sound);
    r.field("wave_sounds", &P::wave_sounds);
    r.field("fire_sound", &P::fire_sound);
    r.field("barrel_blast", &P::barrel_blast);
    r.field("building_blast", &P::building_blast);
    r.field("wood_hit", &P::wood_hit);
    r.field("generic_vol", &P::generic_vol);
    r.field("subtitles", &P::subtitles);

    r.on<&P::play_kill_them_all>("play_kill_them_all");
    r.on<&P::play_kill_em_all>("play_kill_em_all");
    r.on<&P::play_wave_sound>("play_wave_sound");
    r.on<&P::play_you_spotted>("play_you_spotted");
    r.on<&P::play_generic_mission_fail>("play_generic_mission_fail");
    r.on<&P::play_mission_accomplished>("play_mission_accomplished");
    r.on<&P::play_golden_shot>("play_golden_shot");
    r.on<&P::play_head_shot>("play_head_shot");
    r.on<&P::play_request_air_support>("play_request_air_support");
    r.on<&P::play_fire_sound>("play_fire_sound");
    r.on<&P::barrel_shot_sound>("barrel_shot_sound");
    r.on<&P::building_blast_sound>("building_blast_sound");
    r.on<&P::wood_hit_sound>("wood_hit_sound");
    r.on<&P::play_looser>("play_looser");
    r.on<&P::play_random_military_sound>("play_random_military_sound");
    r.on<&P::play_open_fire>("play_open_fire");
    r.on<&P::play_youare_notforjob>("play_youare_notforjob");
    r.on<&P::play_youare_notgood>("play_youare_notgood");
    r.on<&P::play_shoot_for_head>("play_shoot_for_head");
    r.on<&P::play_try_again>("play_try_again");
    r.on<&P::try_some_othertime>("try_some_othertime");
    r.on<&P::play_under_heavyfire>("play_under_heavyfire");
    r.on<&P::play_spotted_sound>("play_spotted_sound");
    r.on<&P::play_mans_left>("play_mans_left");
}

void interactive_sound_player::awake() {
    // The tag is what other components find this object by, so it is set at awake, ahead of
    // lookups made in their start, like the music lookup below.
    game_object().set_tag(tag::interactive_sound);
    audio_player = game_object().get_component<engine::AudioSource>();
}

void interactive_sound_player::start() {
    // Looked up again so that a source added after awake is found. If there is still none, the
    // pointer stays null and play() does nothing.
    audio_player = game_object().get_component<engine::AudioSource>();
    if (audio_player == nullptr) engine::Log::warning("interactive_sound: no audio source");
    if (engine::GameObject* music = world().find_with_tag(tag::ingame_music))
        main_menu_music = music->ref();
}

// ---- the ways a cue plays ----------------------------------------------------------------

bool interactive_sound_player::hear(Cue c) {
    ++heard_[c];
    return !GameManager1::isSoundMute;
}

// Covers both an unset slot and a clip without content. The returned reference is either the
// caller's own slot or kNoClip, so callers need just a null test. The warning is kept per cue, not
// per clip: if two entries of one list are bad, the first one drawn is reported and the second is
// not.
const engine::AudioClipPtr& interactive_sound_player::checked(Cue c,
                                                              const engine::AudioClipPtr& clip) {
    if (clip && !clip->empty()) return clip;
    if (!reported_[c]) {
        reported_[c] = true;
        engine::Log::warning("interactive_sound: " + std::string(kCueNames[c]) +
                             (clip ? " has an empty clip " + clip->name() : " has no clip"));
    }
    return kNoClip;
}

// Draws one entry at random. The list size is passed as the upper end, so the range has to exclude
// its end: three clips give index 0, 1 or 2. An empty list still goes through checked() to be
// logged, and a bad entry makes this draw silent, with no second draw.
const engine::AudioClipPtr& interactive_sound_player::pick(
    Cue c, const std::vector<engine::AudioClipPtr>& list) {
    if (list.empty()) return checked(c, kNoClip);
    return checked(
        c,
        list[static_cast<std::size_t>(world().random().range(0, static_cast<int>(list.size())))]);
}

// Accepts null, so results of checked() and pick() can be passed in directly. The caption object
// is told of every clip, blasts too; it ignores those it has no words for.
void interactive_sound_player::play(const engine::AudioClipPtr& clip, float volume) {
    if (!clip || audio_player == nullptr) return;
    audio_player->play_one_shot(clip, volume);
    if (engine::GameObject* s = subtitles.get()) {
        if (auto* caption = s->get_component<radio_subtitles>()) caption->line_started(*clip);
    }
}

// The mute test comes before the clip check, so a muted cue logs no missing clip.
void interactive_sound_player::direct(Cue c, const engine::AudioClipPtr& clip, float volume) {
    if (hear(c)) play(checked(c, clip), volume);
}

void interactive_sound_player::direct_random(Cue c, const std::vector<engine::AudioClipPtr>& list) {
    if (hear(c)) play(pick(c, list), generic_vol);
}

// The "playing" test covers every one-shot of the source, blasts included; the wait is the
// whole length of the last queued line, not what is left of it.
void interactive_sound_player::queued(Cue c, const engine::AudioClipPtr& clip) {
    // A muted line leaves the queue state untouched, so it cannot lengthen the wait of a later
    // line.
    if (GameManager1::isSoundMute) return;
    const engine::AudioClipPtr& line = checked(c, clip);
    if (!line) return;
    // current_clip is not cleared when a line ends; asking the source is what tells a sounding
    // line from one long finished.
    const bool sounding = audio_player != nullptr && audio_player->is_playing();
    // Say a 4 second line starts at second 0 and another arrives at second 3: it is held and plays
    // at second 7, not 4. A third line at second 5 finds is_queued set, falls through, plays at
    // once and becomes current_clip, while the held line still plays at second 7.
    if (current_clip && sounding && !is_queued) {
        is_queued = true;
        queued_clip = line;
        invoke(
            [this] {
                // The slot is freed first so that the next line can wait again, and the held line
                // becomes current_clip because its length sets that wait.
                is_queued = false;
                current_clip = queued_clip;
                play(current_clip, generic_vol);
            },
            current_clip->length());
        return;
    }
    current_clip = line;
    play(line, generic_vol);
}

// The music object is resolved on each call, since the delayed call after the victory line may
// find it gone; then nothing happens.
void interactive_sound_player::set_music_volume(float v) {
    engine::GameObject* music = main_menu_music.get();
    if (auto* s = music != nullptr ? music->get_component<engine::AudioSource>() : nullptr)
        s->volume = v;
}

// ---- the cues ----------------------------------------------------------------------------

void interactive_sound_player::play_kill_them_all() {
    direct_random(kKillThemAll, kill_them_all);
}
void interactive_sound_player::play_kill_em_all() {
    direct_random(kKillEmAll, kill_them_all);
}
void interactive_sound_player::play_wave_sound() {
    direct_random(kWaveSound, wave_sounds);
}
void interactive_sound_player::play_you_spotted() {
    direct_random(kYouSpotted, you_are_spotted);
}
void interactive_sound_player::play_generic_mission_fail() {
    direct_random(kGenericMissionFail, generic_mission_fail);
}

// The music goes silent for the line and comes back at full volume, whatever it was.
void interactive_sound_player::play_mission_accomplished() {
    if (!hear(kMissionAccomplished)) return;
    const engine::AudioClipPtr& line = pick(kMissionAccomplished, mission_accom);
    // Leaving before the music is silenced matters: without a line there is no length after which
    // to bring it back.
    if (!line) return;
    set_music_volume(0);
    play(line, 1);
    invoke([this] { set_music_volume(1); }, line->length());
}

void interactive_sound_player::play_golden_shot() {
    if (!hear(kGoldenShot)) return;
    // While the source sounds, this cue is dropped instead of queued, though it has already been
    // counted.
    if (audio_player != nullptr && audio_player->is_playing()) return;
    play(pick(kGoldenShot, golden_bullet), generic_vol);
}

// This cue and the single-clip ones down to play_random_military_sound use full volume, not
// generic_vol.
void interactive_sound_player::play_head_shot() {
    direct(kHeadShot, head_shot, 1);
}
void interactive_sound_player::play_request_air_support() {
    direct(kRequestAirSupport, request_air_support, 1);
}
void interactive_sound_player::play_fire_sound() {
    direct(kFireSound, fire_sound, 1);
}
void interactive_sound_player::barrel_shot_sound() {
    direct(kBarrelShot, barrel_blast, 1);
}
void interactive_sound_player::building_blast_sound() {
    direct(kBuildingBlast, building_blast, 1);
}
void interactive_sound_player::wood_hit_sound() {
    direct(kWoodHit, wood_hit, 1);
}
void interactive_sound_player::play_looser() {
    direct(kLooser, looser, 1);
}
void interactive_sound_player::play_random_military_sound() {
    direct(kRandomMilitary, random_military_sound, 1);
}

void interactive_sound_player::play_open_fire() {
    // queued() tests the mute flag itself but does not count, so the cues that go straight to it
    // count here.
    ++heard_[kOpenFire];
    queued(kOpenFire, open_fire);
}
void interactive_sound_player::play_youare_notforjob() {
    ++heard_[kNotForJob];
    queued(kNotForJob, you_not_forjob);
}
void interactive_sound_player::play_youare_notgood() {
    ++heard_[kNotGood];
    queued(kNotGood, you_are_notgood);
}
void interactive_sound_player::play_shoot_for_head() {
    ++heard_[kShootForHead];
    queued(kShootForHead, shoot_for_head);
}
void interactive_sound_player::play_try_again() {
    ++heard_[kTryAgain];
    queued(kTryAgain, try_again);
}
void interactive_sound_player::try_some_othertime() {
    ++heard_[kTrySomeOtherTime];
    queued(kTrySomeOtherTime, try_some_time);
}

// The line goes through the queue and the effect sounds at once beside it.
void interactive_sound_player::play_under_heavyfire() {
    if (!hear(kUnderHeavyFire)) return;
    // The queue has to be asked before the effect starts. The other way round, the source would
    // already be sounding and the line could be held back by its own effect.
    queued(kUnderHeavyFire, you_not_forjob);
    play(checked(kUnderHeavyFire, under_heavy_fire), 1);
}

void interactive_sound_player::play_spotted_sound() {
    if (!hear(kSpottedSound)) return;
    queued(kSpottedSound, spotted_sound);
    play(checked(kSpottedSound, spotted_sound), 1);
}

void interactive_sound_player::play_mans_left(int no) {
    if (!hear(kMansLeft)) return;
    // The number is used directly as the index, so 2 plays the third entry. The range test must
    // stay first, as the later tests read that entry. A number without a usable clip is logged
    // each time, not once per cue.
    if (no >= 0 && no < static_cast<int>(mans_left.size()) && mans_left[no] &&
        !mans_left[no]->empty()) {
        play(mans_left[no], generic_vol);
        return;
    }
    engine::Log::info("check mans left array! there is a problem");
}

}  // namespace game
