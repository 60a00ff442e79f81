#pragma once
// A player who sees only the drawn picture, as a careful new player does. It asks for a
// picture of the frame at most ten times a second, makes out of each what a person would
// (soldiers by the arrows over them, the scope, the buttons drawn, the health bar, the
// panels), and acts on what it saw at least a quarter of a second earlier, deciding at most
// ten times a second, through one pointer that moves at a person's speed and lands a little
// off. It knows where the HUD's buttons are (ScreenPlaces) but not the game's state, the
// scene or anyone's position: what it does not see it does not know.
//
// It presses START, looks round by dragging on the left half until it sees a soldier, puts
// him near the middle, taps ZOOM, turns the dial to full zoom, centres him in the scope and
// clicks FIRE once he holds still under the cross; it taps MED when the health bar runs low,
// closes advertisements by their X and, on an end panel, reads whether it won or lost.

#include <cstdint>

#include "game/bot/eyes_hand.h"
#include "game/bot/eyes_screen.h"
#include "game/bot/eyes_vision.h"
#include "platform/input/scripted_input.h"

namespace game::eyes {

// What one picture showed.
struct Percept {
    double time = -1;  // real time the frame was drawn
    std::uint64_t frame = 0;
    int width = 0, height = 0;
    bool scope = false;
    bool fire = false;  // the FIRE disc is drawn
    bool zoom = false;  // the ZOOM disc is drawn
    bool hud = false;   // the play panel's health bar is there
    bool start_panel = false;
    bool won = false, lost = false;
    bool store = false;
    bool paused = false;  // the pause panel, with RESUME
    bool ad = false;
    bool close_spot_dark = false;  // a dark box where a full-screen picture's CLOSE is
    float ad_x = 0, ad_y = 0;
    float health = -1;                // 0 to 1
    std::uint8_t thumb[16 * 9] = {};  // a tiny grey picture, to tell whether the view moved
    int count = 0;
    Sighting soldiers[Vision::kMaxSightings];
};

class EyesBot {
  public:
    // A person's limits.
    static constexpr double kReaction = 0.25;       // seconds from a frame to acting on it
    static constexpr double kLookEvery = 0.1;       // at most ten pictures a second
    static constexpr double kDecideEvery = 0.1;     // at most ten decisions a second
    static constexpr double kSettle = 0.2;          // the view's ease after a drag
    static constexpr double kShotSettle = 0.35;     // the kick of a shot
    static constexpr double kLookAtEndPanel = 1.0;  // reading the end panel before leaving
    // Healing when the bar is this low (the med kit works at three quarters or less).
    static constexpr float kHealAt = 0.4f;
    static constexpr double kHealWait = 3.0;
    static constexpr double kZoomSettle = 0.45;  // the scope coming up or going down
    static constexpr double kStartSettle = 0.8;  // the opening pan after START
    static constexpr double kUnknownScreenWait = 6.0;
    // How long an empty scope is watched for a soldier who ducked to rise again.
    static constexpr double kWaitForDucked = 3.5;
    // The scope comes up once the soldier is this near the middle (share of the height).
    static constexpr float kZoomWhenWithin = 0.045f;
    // Looks at him in the scope (the view settled) before turning to him again.
    static constexpr int kLooksBeforeTurning = 3;
    // How far off the cross (share of the height) a soldier in the scope is still worth
    // turning to with it up.
    static constexpr float kScopeReach = 0.36f;
    // The view is at rest when two looks differ by at most this much grey a sample.
    static constexpr int kStillView = 3;
    // A soldier seen moving this fast (scene units a second) counts as twice as far off
    // when choosing whom to turn to.
    static constexpr float kWalkingUnitsPerSecond = 1.5f;
    // How long it waits for a running soldier to stop (at his cover) before turning to him.
    static constexpr double kWaitForRunner = 2.5;
    // A soldier who walks: a click lands this long after the decision (the hand already at
    // FIRE), the cross is put this far ahead of him on his way (seconds of his walk, past
    // where he is when the turn is done), and he is waited for when he will reach the cross
    // within kAmbushSeconds.
    static constexpr float kClickLands = 0.05f;
    // Faster than this (scene units a second, over three looks) he walks; slower is the
    // scope's own sway.
    static constexpr float kWalks = 0.9f;
    static constexpr float kWideLead = 0.8f;  // the same without the scope: the turn and zoom
    static constexpr float kAmbushLead = 1.2f;
    static constexpr float kAmbushSeconds = 1.6f;
    // A soldier at least this big in the scope (picture pixels a scene unit) who stands
    // still is shot at the chin (this far below his helmet's top), within this much of it.
    static constexpr float kHeadAimUnits = 38;
    static constexpr float kChinUnits = 0.22f;
    static constexpr float kHeadHalfUnits = 0.12f;
    // How much of his chest (from its middle) counts as on him.
    static constexpr float kChestShare = 0.75f;
    // How far the view moves for a pixel of drag, before the first drags teach it (a
    // little more than it is, so the first corrections fall short rather than overshoot).
    static constexpr float kFirstGain = 0.6f;
    // The same with the scope up (the look slows with the field of view, so a drag moves
    // the drawn view about as far at every zoom).
    static constexpr float kFirstScopeGain = 0.6f;
    // The dial: where the finger holds it (share of its size from the centre) and how far
    // round it turns (a little past the end of its arc, which holds there).
    static constexpr float kDialGrip = 0.4f;
    static constexpr float kDialTurnDegrees = 165;

    enum class Outcome { None, Won, Lost };

    explicit EyesBot(std::uint32_t seed);

    // Once after every frame, at real time `now` (`dt` since the last call), with the last
    // picture the window read back (`picture_serial` counts them) and the HUD's places.
    // Asks for the next picture through `want_picture`.
    void after_frame(double now, float dt, const Picture& picture, double picture_time,
                     std::uint64_t picture_serial, const ScreenPlaces& places, bool& want_picture);

    bool finished() const { return finished_; }
    Outcome seen_outcome() const { return outcome_; }
    engine::ScriptedInput& input() { return input_; }

    // The last picture it made out, and what it last decided (for a look over its shoulder).
    const Percept* newest() const { return newest_ < 0 ? nullptr : &memory_[newest_]; }
    const char* last_act() const { return last_act_; }
    double last_act_time() const { return last_act_time_; }
    float gain(bool scope) const { return gain_[scope ? 1 : 0]; }

    // What it did, for the dump.
    int pictures() const { return pictures_; }
    int decisions() const { return decisions_; }
    int taps() const { return taps_; }
    int drags() const { return drags_; }
    int fire_clicks() const { return fire_clicks_; }
    int sightings() const { return sightings_; }

  private:
    void see(const Picture& pic, double time, const ScreenPlaces& places);
    const Percept* recall(double now) const;
    void decide(double now, const Percept& p, const ScreenPlaces& places);
    void play(double now, const Percept& p, const ScreenPlaces& places);
    void aim_in_scope(double now, const Percept& p, const ScreenPlaces& places);
    void aim_wide(double now, const Percept& p, const ScreenPlaces& places);
    void look_round(const Percept& p);
    // A look drag that moves the view's point (picture pixels) `dx`, `dy` toward the middle.
    // With `rest`, the hand goes on there after the drag (to FIRE, while the view settles).
    void turn_by(const Percept& p, float dx, float dy, const Sighting* target,
                 const engine::Vec2* rest = nullptr);
    // After a look drag: how far the soldier it turned to moved, against the drag.
    void learn_gain(const Percept& p);
    // After a turn that moved the view: sightings that did not move with it are the HUD's.
    void learn_still(const Percept& p);
    void press(engine::Vec2 at, double settle, const char* what);
    const Sighting* nearest(const Percept& p, bool in_scope) const;
    struct Track {
        int looks = 0;
        float mean_x = 0, mean_y = 0;  // where he stood, on the mean of the looks
        double mean_time = 0;          // the mean time of those looks
        float vx = 0, vy = 0;          // how he moved in the picture between the last two
        float speed_units = 0;         // scene units a second over the looks
    };
    Track track(const Percept& p, const Sighting& s) const;
    const Percept* before(const Percept& p) const;

    static constexpr int kMemory = 8;
    Percept memory_[kMemory];
    int newest_ = -1;
    Vision vision_;
    Hand hand_;
    engine::ScriptedInput input_;

    double last_look_ = -1;
    double last_decision_ = -1;
    std::uint64_t last_serial_ = 0;
    double busy_until_ = 0;       // no decision before the view settles after the last action
    double pending_settle_ = -1;  // the settle of the action under way (-1: the view stays)
    double healed_at_ = -100;
    double end_seen_at_ = -1;
    double unknown_since_ = -1;
    bool dial_set_ = false;
    double empty_scope_since_ = -1;
    bool chosen_ = false;  // turning to a soldier in the wide view: where he should be now
    float chosen_x_ = 0, chosen_y_ = 0, chosen_units_ = 0;
    int wide_tries_ = 0;
    double runner_seen_since_ = -1;  // waiting for a running soldier to reach his cover
    float sweep_ = 1;
    bool sweep_started_ = false;
    std::uint8_t sweep_thumb_[16 * 9] = {};
    // Picture pixels the view moves per pixel of drag, without and with the scope, as the
    // bot has felt it.
    float gain_[2] = {kFirstGain, kFirstScopeGain};
    bool learning_ = false;
    // A soldier seen walking or running a second before the drag is no yardstick for it.
    static constexpr float kStillForLearning = 0.6f;  // scene units a second
    bool learn_scope_ = false;
    engine::Vec2 learn_from_{0, 0};
    engine::Vec2 learn_drag_{0, 0};
    float learn_units_ = 0;
    // What it saw before its last turn, and the spots that stayed put through turns: parts
    // of the HUD (a gold caption, say), left out from then on, as a person soon learns them.
    static constexpr int kBefore = 16;
    engine::Vec2 before_turn_[kBefore];
    engine::Vec2 last_drag_{0, 0};
    int before_turn_count_ = 0;
    static constexpr int kMaxStill = 8;
    Box still_[ScreenPlaces::kMaxIgnored + kMaxStill];
    int still_count_ = 0;
    bool finished_ = false;
    Outcome outcome_ = Outcome::None;
    int height_ = 720;
    const char* last_act_ = "";
    double last_act_time_ = -1;

    int pictures_ = 0;
    int decisions_ = 0;
    int taps_ = 0;
    int drags_ = 0;
    int fire_clicks_ = 0;
    int sightings_ = 0;
};

}  // namespace game::eyes
