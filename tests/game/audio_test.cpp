// The level's cue player, the audio settings, the music, the click and the radio captions,
// on the recording null audio device.

#include <memory>
#include <string>
#include <vector>

#include "game/audio/audio_settings.h"
#include "game/audio/interactive_sound_player.h"
#include "game/audio/music_and_click.h"
#include "game/audio/radio_subtitles.h"
#include "hud_fixture.h"
#include "platform/app/engine_systems.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/ui/text.h"

namespace gametest {
namespace {

using engine::AudioClipPtr;

// seconds() divides by this to turn a time into a frame count, so it has to match the step that
// frames() advances by; otherwise the timed expectations below would all shift.
constexpr float kStep = 1.0f / 60;

// Fixture that puts the audio systems on top of the HUD world. A test adds the components it
// needs, runs one frame so they start, sends messages to them, and then reads what the null device
// recorded. Clip lengths are chosen so that waits can be checked a little before and a little
// after a line should end.
class AudioTest : public HudTest {
  protected:
    void SetUp() override {
        HudTest::SetUp();
        // Built after the base SetUp because it takes the world that SetUp creates. device()
        // dereferences null_device() without a check, so the systems must be made in the form that
        // has one.
        systems = std::make_unique<engine::EngineSystems>(*world, true);
        // The volumes are statics that outlive a test, so each test starts them from the same
        // value.
        game::GameManager1::sound_volume = 0;
        game::GameManager1::music_volume = 0;
    }
    void TearDown() override {
        // The mute flags are static too. The cue test ends with isSoundMute still true, which
        // would silence the tests that run after it if it were not put back here.
        game::GameManager1::isSoundMute = false;
        game::GameManager1::isMusicMute = false;
        // The systems were built on the world, so they go before the base class takes its own
        // state down.
        systems.reset();
        HudTest::TearDown();
    }

    engine::NullAudioDevice& device() { return *systems->audio().null_device(); }

    // A silent clip of this length (1000 samples a second).
    static AudioClipPtr clip(const std::string& name, float seconds = 1) {
        // The length becomes a sample count at 1000 per second, so 1.5 s gives 1500 samples and
        // 0.5 s gives 500. A fraction of a sample is cut off.
        return engine::AudioClip::from_samples(
            name, 1, 1000, std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 1000), 1));
    }

    // With play_on_awake off, the source does not start by itself, so a record on the device comes
    // from the component under test.
    engine::AudioSource* source_on(engine::GameObject& o) {
        auto* s = o.add_component<engine::AudioSource>();
        s->play_on_awake = false;
        return s;
    }

    // The level music, tagged as the scene has it, playing a calm track.
    game::ingame_music* add_music() {
        // The clips are set after the component is added, so callers must run a frame after this
        // call before they expect music. A second call points music_source at the new object's
        // source.
        engine::GameObject& m = make("Music");
        m.set_tag("ingame_music");
        music_source = source_on(m);
        music_source->loop = true;
        auto* music = m.add_component<game::ingame_music>();
        music->clip1 = clip("calm", 20);
        music->clip2 = clip("alarm", 20);
        return music;
    }

    // The cue player with every slot holding its own clip; a list slot holds one clip so
    // the choice is known.
    game::interactive_sound_player* add_cues() {
        // Clips are one second long unless a length is given. The timed tests depend on the
        // others: open_fire 1.5 s, try_again 0.5 s, accomplished 2 s and fire 3 s. The index into
        // mans_left is the number of men, so men_2 is the third entry.
        engine::GameObject& o = make("Cues");
        cue_source = source_on(o);
        auto* p = o.add_component<game::interactive_sound_player>();
        p->mans_left = {clip("men_0"), clip("men_1"), clip("men_2")};
        p->golden_bullet = {clip("golden")};
        p->head_shot = clip("head");
        p->kill_them_all = {clip("kill_all")};
        p->looser = clip("looser");
        p->mission_accom = {clip("accomplished", 2)};
        p->open_fire = clip("open_fire", 1.5f);
        p->random_military_sound = clip("military");
        p->request_air_support = clip("air_support");
        p->shoot_for_head = clip("shoot_head");
        p->try_again = clip("try_again", 0.5f);
        p->try_some_time = clip("some_time");
        p->under_heavy_fire = clip("heavy_fire");
        p->you_are_notgood = clip("not_good");
        p->you_not_forjob = clip("not_for_job");
        p->you_are_spotted = {clip("you_spotted")};
        p->generic_mission_fail = {clip("failed")};
        p->spotted_sound = clip("spotted");
        p->wave_sounds = {clip("wave")};
        p->fire_sound = clip("fire", 3);
        p->barrel_blast = clip("barrel");
        p->building_blast = clip("building");
        p->wood_hit = clip("wood");
        return p;
    }

    // Sends a message by name with no argument. A cue that takes a number is sent with an
    // engine::Value or called directly instead.
    void send(game::interactive_sound_player* p, const std::string& m) {
        p->game_object().send_message(engine::NameId(m));
    }
    // Clip names in the order they started since the last clear_records(). The device is shared by
    // all sources, so the tests that compare this whole list do not add the music, whose own start
    // would appear in it.
    std::vector<std::string> played() const {
        std::vector<std::string> out;
        for (const engine::PlayRecord& r : systems->audio().null_device()->records())
            out.push_back(r.clip);
        return out;
    }
    // Adding one half rounds to the nearest frame: 1.4 s is 84 frames and 0.45 s is 27. Plain
    // truncation could lose a frame when the float division lands just under a whole number.
    void seconds(float s) { frames(static_cast<int>(s / kStep + 0.5f)); }

    std::unique_ptr<engine::EngineSystems> systems;
    // Not owned: both point at the source made by the latest add_cues() or add_music() and are
    // valid only while that object lives.
    engine::AudioSource* cue_source = nullptr;
    engine::AudioSource* music_source = nullptr;
};

struct Played {
    std::string clip;
    float volume;
};

// One message and the plays it must cause, in order. Two entries mean that a single message starts
// two sounds, as play_under_heavyfire does.
struct CueCase {
    std::string message;
    int arg;  // for "play_mans_left"
    std::vector<Played> plays;
};

// Goes through the whole table with sound on, then again muted, where the same messages must leave
// no record.
TEST_F(AudioTest, EveryCueReachesItsClipAtItsVolumeAndNoneWhileSoundIsMuted) {
    constexpr float g = 0.3f;  // generic_vol
    const std::vector<CueCase> cases = {
        {"play_kill_them_all", 0, {{"kill_all", g}}},
        {"play_kill_em_all", 0, {{"kill_all", g}}},
        {"play_wave_sound", 0, {{"wave", g}}},
        {"play_you_spotted", 0, {{"you_spotted", g}}},
        {"play_generic_mission_fail", 0, {{"failed", g}}},
        {"play_mission_accomplished", 0, {{"accomplished", 1}}},
        {"play_golden_shot", 0, {{"golden", g}}},
        {"play_head_shot", 0, {{"head", 1}}},
        {"play_request_air_support", 0, {{"air_support", 1}}},
        {"play_fire_sound", 0, {{"fire", 1}}},
        {"barrel_shot_sound", 0, {{"barrel", 1}}},
        {"building_blast_sound", 0, {{"building", 1}}},
        {"wood_hit_sound", 0, {{"wood", 1}}},
        {"play_looser", 0, {{"looser", 1}}},
        {"play_random_military_sound", 0, {{"military", 1}}},
        {"play_open_fire", 0, {{"open_fire", g}}},
        {"play_youare_notforjob", 0, {{"not_for_job", g}}},
        {"play_youare_notgood", 0, {{"not_good", g}}},
        {"play_shoot_for_head", 0, {{"shoot_head", g}}},
        {"play_try_again", 0, {{"try_again", g}}},
        {"try_some_othertime", 0, {{"some_time", g}}},
        {"play_under_heavyfire", 0, {{"not_for_job", g}, {"heavy_fire", 1}}},
        {"play_spotted_sound", 0, {{"spotted", g}, {"spotted", 1}}},
        {"play_mans_left", 2, {{"men_2", g}}},
    };
    // Ties the table to the player's own cue count, so a cue added there without a row here fails
    // at once.
    ASSERT_EQ(cases.size(), std::size_t{game::interactive_sound_player::kCueCount});
    build();
    add_music();
    auto* p = add_cues();
    // The music starts in this frame and is recorded, which is why the records are cleared before
    // each case.
    frames(1);
    for (bool muted : {false, true}) {
        game::GameManager1::isSoundMute = muted;
        for (const CueCase& c : cases) {
            SCOPED_TRACE(c.message + (muted ? " (muted)" : ""));
            // Each case starts silent, with nothing queued.
            cue_source->stop();
            // If an earlier line were still sounding, the next one could be queued, and its play
            // would be missing from the records read right after the message.
            p->current_clip.reset();
            device().clear_records();
            p->game_object().send_message(engine::NameId(c.message), engine::Value(c.arg));
            const auto& records = device().records();
            // This must be an ASSERT: the loop below indexes c.plays by the record count, and a
            // larger count would read past its end.
            ASSERT_EQ(records.size(), muted ? 0 : c.plays.size());
            for (std::size_t i = 0; i < records.size(); ++i) {
                EXPECT_EQ(records[i].clip, c.plays[i].clip);
                EXPECT_FLOAT_EQ(records[i].volume, c.plays[i].volume);
                EXPECT_EQ(records[i].source.get(), &p->game_object());
            }
        }
    }
    // Heard twice each, muted or not; the music played on through the muted cues.
    EXPECT_EQ(p->heard(game::interactive_sound_player::kWoodHit), 2);
    EXPECT_TRUE(music_source->is_playing());
    EXPECT_FALSE(engine::Log::contains("interactive_sound:"));
}

TEST_F(AudioTest, AnEmptySlotPlaysNothingAndIsLoggedOnce) {
    auto* p = add_cues();
    // One cue has a single clip and the other a list, so both ways of being empty are covered: a
    // null pointer and a list with no entries.
    p->head_shot.reset();
    p->wave_sounds.clear();
    frames(1);
    for (int i = 0; i < 3; ++i) {
        send(p, "play_head_shot");
        send(p, "play_wave_sound");
    }
    EXPECT_TRUE(played().empty());
    // Three sends of each cue give one log entry per cue, so the once-only rule is kept for each
    // cue separately.
    EXPECT_EQ(engine::Log::count("interactive_sound: play_head_shot has no clip"), 1u);
    EXPECT_EQ(engine::Log::count("interactive_sound: play_wave_sound has no clip"), 1u);
}

TEST_F(AudioTest, QueuedLinesWaitTheLastLinesFullLengthAndTheQueueHoldsOne) {
    auto* p = add_cues();
    frames(1);
    // open_fire (1.5 s) plays at once; try_again waits all of open_fire's length.
    send(p, "play_open_fire");
    send(p, "play_try_again");
    EXPECT_EQ(played(), (std::vector<std::string>{"open_fire"}));
    EXPECT_TRUE(p->is_queued);
    // A third line while one plays and one waits plays at once, over the others.
    send(p, "play_youare_notgood");
    EXPECT_EQ(played(), (std::vector<std::string>{"open_fire", "not_good"}));
    // At 1.4 s not_good, which lasts 1 s, is over but open_fire has 0.1 s left, and try_again
    // still waits. The next 0.2 s passes the 1.5 s mark and it starts.
    seconds(1.4f);
    EXPECT_EQ(played().size(), 2u);
    seconds(0.2f);
    EXPECT_EQ(played(), (std::vector<std::string>{"open_fire", "not_good", "try_again"}));
    EXPECT_FALSE(p->is_queued);
    // current_clip keeps the last queued line after that line has started. The gunshot part below
    // depends on this, since its 0.5 s sets the wait.
    EXPECT_EQ(p->current_clip->name(), "try_again");

    // Silence again; then a gunshot (3 s) sounds: a queued line waits for it, but only the
    // length of the last queued line (try_again, 0.5 s), not the shot's.
    seconds(2);
    ASSERT_FALSE(cue_source->is_playing());
    device().clear_records();
    send(p, "play_fire_sound");
    send(p, "play_shoot_for_head");
    EXPECT_EQ(played(), (std::vector<std::string>{"fire"}));
    // 0.45 s is just short of try_again's 0.5 s. The further 0.1 s brings it to 0.55 s and
    // shoot_head starts, although the shot goes on until 3 s.
    seconds(0.45f);
    EXPECT_EQ(played().size(), 1u);
    seconds(0.1f);
    EXPECT_EQ(played(), (std::vector<std::string>{"fire", "shoot_head"}));
}

TEST_F(AudioTest, GoldenShotStaysQuietWhileAGunshotSounds) {
    auto* p = add_cues();
    frames(1);
    send(p, "play_fire_sound");
    send(p, "play_golden_shot");
    EXPECT_EQ(played(), (std::vector<std::string>{"fire"}));
    // The shot lasts 3 s, so the source is free again by now. The final list holds golden once,
    // which shows that the first send was dropped and not kept for later.
    seconds(3.1f);
    send(p, "play_golden_shot");
    EXPECT_EQ(played(), (std::vector<std::string>{"fire", "golden"}));
}

TEST_F(AudioTest, VictoryLineSilencesTheMusicForItsLengthThenRestoresFullVolume) {
    add_music();
    auto* p = add_cues();
    frames(1);
    // A volume other than 1 is needed here to tell a return to full volume from a return to the
    // earlier value.
    music_source->volume = 0.4f;
    send(p, "play_mission_accomplished");
    EXPECT_EQ(music_source->volume, 0.0f);
    // Stops the test if the line was never played, because the next check dereferences the same
    // lookup.
    ASSERT_NE(device().last("accomplished"), nullptr);
    EXPECT_FLOAT_EQ(device().last("accomplished")->volume, 1.0f);
    // The line lasts 2 s: at 1.9 s the music must still be silent, and at 2.1 s it must be back.
    seconds(1.9f);
    EXPECT_EQ(music_source->volume, 0.0f);
    seconds(0.2f);
    EXPECT_EQ(music_source->volume, 1.0f);  // not the 0.4 it had
}

TEST_F(AudioTest, MenLeftOutsideTheListOrOnAnEmptyEntryLogsItsText) {
    auto* p = add_cues();
    // Index 1 stays within the list but has no clip, which is a different failure from 3, one past
    // the end, or -1, before the start.
    p->mans_left[1].reset();
    frames(1);
    struct Case {
        int no;
        const char* clip;  // nullptr: logged, nothing played
    };
    for (const Case& c : {Case{0, "men_0"}, Case{2, "men_2"}, Case{1, nullptr}, Case{3, nullptr},
                          Case{-1, nullptr}}) {
        SCOPED_TRACE(c.no);
        // Log and records are both cleared for each case, so a message left by an earlier number
        // cannot satisfy the check.
        engine::Log::clear();
        device().clear_records();
        p->play_mans_left(c.no);
        // The text must be logged exactly when nothing plays, so a valid number that logs is a
        // failure too.
        EXPECT_EQ(engine::Log::contains("check mans left array! there is a problem"),
                  c.clip == nullptr);
        EXPECT_EQ(played(), c.clip ? std::vector<std::string>{c.clip} : std::vector<std::string>{});
    }
}

TEST_F(AudioTest, MusicTakesTheAlarmTrackOnTheFirstChangeOtherThanOne) {
    struct Case {
        std::vector<int> changes;
        const char* track;
        std::size_t calm_starts;
    };
    // calm_starts includes the start in the first frame. A change of 1 starts calm again, giving
    // 2, while 2 or 7 moves to alarm and leaves it at 1. For {1, 2} calm has started twice before
    // the alarm takes over, and a second 2 keeps the alarm.
    const std::vector<Case> cases = {
        {{}, "calm", 1},   {{1}, "calm", 2},     {{2}, "alarm", 1},
        {{7}, "alarm", 1}, {{1, 2}, "alarm", 2}, {{2, 2}, "alarm", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changes.size());
        // Cleared before the music is added, because its first start has to be counted.
        device().clear_records();
        game::ingame_music* music = add_music();
        frames(1);
        for (int i : c.changes)
            music->game_object().send_message(game::msg::change_music, engine::Value(i));
        ASSERT_NE(music->playing(), nullptr);
        EXPECT_EQ(music->playing()->name(), c.track);
        EXPECT_EQ(device().count("calm"), c.calm_starts);
        // Removes this music before the next pass adds another object with the same tag.
        world->destroy(music->game_object());
        frames(1);
    }
}

// Each case checks the source twice: after its first frame, when the stored value is applied, and
// after update_value().
TEST_F(AudioTest, AudioPauseAppliesTheStoredVolumeAndUpdateValueTheSwitchedOne) {
    struct Case {
        bool music;
        float stored;  // < 0: absent
        float volume, after_update;
        bool muted;
    };
    const std::vector<Case> cases = {
        {false, 0.5f, 0.5f, 1.0f, false}, {false, 1.0f, 1.0f, 1.0f, false},
        {false, 0.0f, 0.0f, 0.0f, true},  {false, -1, 0.0f, 0.0f, true},
        {true, 0.5f, 0.5f, 0.5f, false},  {true, 0.0f, 0.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.music ? "music " : "sound ") + std::to_string(c.stored));
        const auto key = c.music ? "music_value" : "sound_value";
        // A reference to the static itself, so the write of 9 and the later check both act on what
        // the component shares.
        float& shared =
            c.music ? game::GameManager1::music_volume : game::GameManager1::sound_volume;
        // A fresh store for each case; otherwise the absent case would find the value saved by the
        // one before it.
        engine::Prefs::set_instance(std::make_unique<engine::Prefs>(":memory:"));
        if (c.stored >= 0) prefs().set_float(key, c.stored);
        // None of the cases expects 9, so the check on shared passes only if the component has
        // written to it.
        shared = 9;
        engine::GameObject& o = make("Source");
        engine::AudioSource* s = source_on(o);
        o.add_component<game::AudioPause>()->isMusic = c.music;
        frames(1);
        EXPECT_FLOAT_EQ(s->volume, c.volume);
        EXPECT_EQ(s->mute, c.muted);
        // The absent case is marked by -1, which max turns into the 0 expected when no value is
        // stored.
        EXPECT_FLOAT_EQ(shared, std::max(c.stored, 0.0f));
        // Here sound and music part: a stored sound value of 0.5 becomes 1.0, while the same music
        // value stays 0.5. A stored 0 stays 0 and muted for both.
        o.get_component<game::AudioPause>()->update_value();
        EXPECT_FLOAT_EQ(s->volume, c.after_update);
        EXPECT_EQ(s->mute, c.muted);
        world->destroy(o);
        frames(1);
    }
}

TEST_F(AudioTest, PauseTogglesStoreTheSettingItsValueAndTheFlagAndSourcesFollow) {
    build();
    engine::GameObject& fx = make("Fx");
    engine::AudioSource* fx_source = source_on(fx);
    fx.add_component<game::AudioPause>();
    game::ingame_music* music = add_music();
    music->game_object().add_component<game::AudioPause>()->isMusic = true;
    // Stored before the first frame, in which the AudioPause components read their values.
    prefs().set_float("sound_value", 1);
    prefs().set_float("music_value", 1);
    frames(1);

    // flag and volume are references to the shared statics, so each check reads their state after
    // the click and not a copy taken when the table was built.
    struct Case {
        bool music;
        const char* mute_key;
        const char* value_key;
        bool& flag;
        float& volume;
        engine::AudioSource* source;
    };
    const Case cases[] = {
        {false, "Sound", "sound_value", game::GameManager1::isSoundMute,
         game::GameManager1::sound_volume, fx_source},
        {true, "Music", "music_value", game::GameManager1::isMusicMute,
         game::GameManager1::music_volume, music_source},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mute_key);
        // Each click flips the setting. The flags start out false, so the first click mutes and
        // the second brings the sound back.
        for (bool muted : {true, false}) {
            c.music ? gui->music_clicked(nullptr) : gui->sound_clicked(nullptr);
            EXPECT_EQ(prefs().get_string(c.mute_key), muted ? "yes" : "no");
            // The default of -1 keeps a missing key from passing as a stored 0.
            EXPECT_FLOAT_EQ(prefs().get_float(c.value_key, -1), muted ? 0.0f : 1.0f);
            EXPECT_EQ(c.flag, muted);
            EXPECT_FLOAT_EQ(c.volume, muted ? 0.0f : 1.0f);
            EXPECT_EQ(c.source->mute, muted);
            EXPECT_FLOAT_EQ(c.source->volume, muted ? 0.0f : 1.0f);
        }
    }
    // Muting has only set mute and volume; the track itself is still running after both clicks.
    EXPECT_TRUE(music_source->is_playing());
}

// Only the stored setting changes between passes and isSoundMute is left alone, so the click must
// follow the preference.
TEST_F(AudioTest, ClickSoundsUnlessSoundIsMuted) {
    engine::GameObject& cam = make("Camera");
    source_on(cam);
    auto* fx = cam.add_component<game::play_fx>();
    fx->click_sound = clip("click", 0.05f);
    frames(1);
    for (const char* stored : {"", "no", "yes"}) {
        SCOPED_TRACE(stored);
        prefs().set_string("Sound", stored);
        device().clear_records();
        cam.send_message(game::msg::Click);
        cam.send_message(game::msg::play_click_sound);
        // Click and play_click_sound each play the clip, hence two plays when sound is on.
        EXPECT_EQ(device().count("click"), std::string(stored) == "yes" ? 0u : 2u);
    }
}

// Adds captions to the cue fixture. Whether a caption is up is read from the box's active state.
class SubtitlesTest : public AudioTest {
  protected:
    game::radio_subtitles* add_captions(game::interactive_sound_player* p) {
        engine::GameObject& holder = make("Subtitles");
        auto* s = holder.add_component<game::radio_subtitles>();
        // Each entry is a clip name, a bar and the words. The key is the clip and not the message:
        // play_kill_them_all finds its words under kill_all.
        s->lines = {"open_fire|Open fire!", "kill_all|Kill them all.", "try_again|Try again."};
        box = &make("Box", &holder);
        text = label("Words", box).get_component<engine::Text>();
        s->caption_box = box;
        s->caption_text = &text->game_object();
        // The player reaches the captions through this link, so without it a cue would play with
        // no words shown.
        p->subtitles = &holder;
        return s;
    }
    engine::GameObject* box = nullptr;
    engine::Text* text = nullptr;
};

TEST_F(SubtitlesTest, ARadioLineShowsItsWordsForItsLengthAndBlastsShowNothing) {
    auto* p = add_cues();
    game::radio_subtitles* s = add_captions(p);
    frames(1);
    EXPECT_FALSE(box->active_self());
    send(p, "barrel_shot_sound");
    EXPECT_FALSE(box->active_self());

    send(p, "play_open_fire");
    EXPECT_TRUE(box->active_self());
    EXPECT_EQ(text->text(), "Open fire!");
    // The words stay through slow motion: the caption keeps the sound's own time.
    world->time().time_scale = 0.2f;
    // At a time scale of 0.2, 1.4 s of frames is only 0.28 s of game time. The caption must be
    // gone at 1.6 s, just after the clip's 1.5 s; counted in game time it would last 7.5 s.
    seconds(1.4f);
    EXPECT_TRUE(s->showing());
    send(p, "play_head_shot");  // no words: the caption stays
    EXPECT_EQ(text->text(), "Open fire!");
    seconds(0.2f);
    EXPECT_FALSE(box->active_self());
    world->time().time_scale = 1;

    // A queued line shows when it starts, not when it arrives.
    send(p, "play_kill_them_all");
    send(p, "play_open_fire");
    EXPECT_EQ(text->text(), "Kill them all.");
    seconds(1.6f);
    EXPECT_EQ(text->text(), "Open fire!");
}

TEST_F(SubtitlesTest, TheSwitchStoresTheChoiceAndOffShowsNothing) {
    auto* p = add_cues();
    add_captions(p);
    engine::GameObject& cam = make("MainCamera");
    cam.add_component<engine::Camera>();
    // The probe counts the messages that reach the camera. The two presses of the switch below
    // must each send one Click.
    auto* clicks = cam.add_component<hud_probe>();
    frames(1);
    auto* s = p->subtitles.get()->get_component<game::radio_subtitles>();

    send(p, "play_open_fire");
    s->subtitles_clicked(nullptr);
    // With -1 as the default, a choice that was never stored cannot be taken for off.
    EXPECT_EQ(prefs().get_int("subtitles", -1), 0);
    EXPECT_FALSE(box->active_self());  // switching off takes the caption down
    // Lets open_fire's 1.5 s run out, so try_again is not held in the queue and the missing
    // caption can only come from the switch.
    seconds(2);
    send(p, "play_try_again");
    EXPECT_FALSE(box->active_self());

    s->subtitles_clicked(nullptr);
    EXPECT_EQ(prefs().get_int("subtitles", -1), 1);
    // The earlier try_again lasts 0.5 s, so after a second it is over and the new one starts, and
    // shows its words, at once.
    seconds(1);
    send(p, "play_try_again");
    EXPECT_TRUE(box->active_self());
    EXPECT_EQ(clicks->count("Click"), 2);
}

}  // namespace
}  // namespace gametest
