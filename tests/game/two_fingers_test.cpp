// Two fingers on the shipped level, as SDL hands a phone's touches to the game: one looks on
// the left half while the other holds FIRE or turns the zoom dial, in every order, one
// lifting while the other moves. The look follows its own finger only, a held FIRE goes on
// firing whatever the look finger does, and the dial's finger zooms without turning the view.

#include <SDL.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/bot/shooting_bot.h"
#include "platform/app/sdl_events.h"
#include "platform/input/input_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "shooting_fixture.h"

namespace gametest {
namespace {

using engine::Vec2;
using game::Gun;

constexpr const char* kDial = "InGameGUI/HUDCanvas/RadialZoom";

// Android numbers its pointers from 0; SDL passes them on as finger ids.
constexpr SDL_FingerID kLookId = 7;
constexpr SDL_FingerID kOtherId = 3;

enum class Who { Look, Other };
enum class What { Down, Move, Up, Wait };

struct Step {
    Who who;
    What what;
    float dx = 0;  // a move's pixels across (the look) or degrees round (the dial)
};

class TwoFingers;
Vec2 on_fire_at(const TwoFingers& t, float angle);

class TwoFingers : public ShootTest {
  protected:
    void SetUp() override {
        ShootTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        world->destroy_immediate(*hud);  // the scene brings its own HUD
        game::GameManager::level_no = 1;
        load("assult_scene");
        frames(2);
        ASSERT_TRUE(mouse().tap_object(game::ShootingBot::kStartButton));
        frames(90);  // the view pans to the level's start
        engine::GameObject* p = world->find_with_tag("Player");
        ASSERT_NE(p, nullptr);
        holder = p->get_component<game::GunHanddle>();
        look = p->get_component<game::MouseLook>();
        ASSERT_TRUE(look != nullptr && holder != nullptr);
        ASSERT_TRUE(engine::ui_widget_centre(*world->find(game::ShootingBot::kFireButton), fire));
        // Up at the sky, where a shot wakes no one, and the look in the middle of its limits.
        mouse().drag({200, 200}, {200, 600}, 10);
        frames(60);
    }
    void TearDown() override {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        ShootTest::TearDown();
    }
    engine::ScriptedInput& mouse() { return systems->input().script(); }
    Gun* gun() const { return holder->CurrentGun; }

    void push(Uint32 type, SDL_FingerID id, Vec2 p) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        // SDL's touch points are shares of the window from its top-left corner.
        e.tfinger.x = p.x / static_cast<float>(engine::Screen::width);
        e.tfinger.y = 1.0f - p.y / static_cast<float>(engine::Screen::height);
        e.tfinger.pressure = 1;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // The events of one frame, then the frame.
    void frame() {
        events.pump();
        frames(1);
    }

    // Plays `steps`, one frame each, with the other finger on `other_at`(angle) and the look
    // finger starting at (300, 400); checks after every frame that the look's target turned
    // by the look finger's move only. Returns the look finger's total pixels.
    float play(const std::vector<Step>& steps, Vec2 (*other_at)(const TwoFingers&, float)) {
        Vec2 look_at{300, 400};
        float other_angle = 20;
        float look_px = 0;
        bool other_down = false;
        bool pressed_on_fire = false;  // the finger went down on FIRE while it was shown
        int ready_held = 0;            // frames in a row the rifle stood ready under a held FIRE
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& s = steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            const float before = look->rotationXtemp;
            // The turn rate follows the field of view, which a turning dial moves within the
            // frame: anything between the rates before and after it.
            const float rate_before = look_per_px();
            const bool fire_shown_before = world->find(game::ShootingBot::kFireButton) != nullptr;
            float moved = 0;
            if (s.who == Who::Look) {
                if (s.what == What::Down) push(SDL_FINGERDOWN, kLookId, look_at);
                if (s.what == What::Move) {
                    look_at.x += s.dx;
                    moved = s.dx;
                    push(SDL_FINGERMOTION, kLookId, look_at);
                }
                if (s.what == What::Up) push(SDL_FINGERUP, kLookId, look_at);
            } else {
                if (s.what == What::Down)
                    push(SDL_FINGERDOWN, kOtherId, other_at(*this, other_angle));
                if (s.what == What::Move) {
                    other_angle += s.dx;
                    push(SDL_FINGERMOTION, kOtherId, other_at(*this, other_angle));
                }
                if (s.what == What::Up) push(SDL_FINGERUP, kOtherId, other_at(*this, other_angle));
            }
            frame();
            if (s.who == Who::Other && s.what == What::Down) {
                other_down = true;
                pressed_on_fire = fire_shown_before;
            }
            if (s.who == Who::Other && s.what == What::Up) other_down = false;
            // A held FIRE shoots on the frame the rifle is ready (the frame after at most).
            const bool ready = gun()->gunState == Gun::kReady && gun()->AmmoIn > 0 &&
                               world->find(game::ShootingBot::kFireButton) != nullptr;
            ready_held = other_down && pressed_on_fire && other_at == on_fire_at && ready
                             ? ready_held + 1
                             : 0;
            EXPECT_LE(ready_held, 2) << "FIRE is held and the rifle is ready, but no shot";
            const float turned = look->rotationXtemp - before;
            const float a = moved * rate_before, b = moved * look_per_px();
            // The hand-shake adds a hundredth of a degree or so to each move.
            const float slack = 0.05f + std::abs(a) * 0.02f;
            EXPECT_TRUE(turned >= std::min(a, b) - slack && turned <= std::max(a, b) + slack)
                << "the look turned by " << turned << " for a move of " << moved << " px (" << a
                << " to " << b << " expected)";
            look_px += moved;
        }
        return look_px;
    }
    float look_per_px() const {
        const auto* cam = world->find_with_tag("MainCamera")->get_component<engine::Camera>();
        return cam->field_of_view / 600 * game::MouseLook::sensitivity;
    }

    // The scope up once the rifle is ready, and the dial's place.
    void scope_up() {
        for (int i = 0; i < 600 && !(Gun::Zooming && gun()->zoom_temp_bool); ++i) {
            if (!Gun::Zooming && gun()->gunState == Gun::kReady && i % 30 == 0) {
                ASSERT_TRUE(mouse().tap_object(game::ShootingBot::kZoomButton));
            }
            frames(1);
        }
        ASSERT_TRUE(Gun::Zooming && gun()->zoom_temp_bool);
        engine::UiFrame f;
        ASSERT_TRUE(engine::compute_ui_frame(*world->find(kDial), f));
        dial_centre = f.screen_center();
        dial_radius = f.screen_bounds().w / 2;
    }

  public:
    Vec2 fire;
    Vec2 dial_centre;
    float dial_radius = 0;
    game::GunHanddle* holder = nullptr;
    game::MouseLook* look = nullptr;
    engine::SdlEvents events;
};

Vec2 on_fire_at(const TwoFingers& t, float angle) {
    // A finger shifts a little on a button it holds.
    return {t.fire.x + (static_cast<int>(angle) % 3) * 2.0f, t.fire.y};
}

// Degrees clockwise from the top of the dial, three quarters of the way out.
Vec2 on_dial(const TwoFingers& t, float angle) {
    const float a = angle * engine::kDeg2Rad;
    return {t.dial_centre.x + 0.75f * t.dial_radius * std::sin(a),
            t.dial_centre.y + 0.75f * t.dial_radius * std::cos(a)};
}

TEST_F(TwoFingers, TheLookFollowsItsOwnFingerAndAHeldFireKeepsFiring) {
    const Step look_down{Who::Look, What::Down}, look_up{Who::Look, What::Up};
    const Step fire_down{Who::Other, What::Down}, fire_up{Who::Other, What::Up};
    const Step fire_shift{Who::Other, What::Move, 1};
    auto look_move = [](float px) { return Step{Who::Look, What::Move, px}; };
    auto hold = [](int n) {
        return std::vector<Step>(static_cast<std::size_t>(n), Step{Who::Other, What::Wait});
    };
    struct Case {
        const char* what;
        std::vector<std::vector<Step>> parts;
    };
    const Case cases[] = {
        {"look first, fire second, look lifts first",
         {{look_down, fire_down, look_move(30), look_move(30)},
          hold(130),
          {look_up},
          hold(130),
          {fire_up}}},
        {"fire first, look second, fire lifts first",
         {{fire_down, look_down, look_move(-25)},
          hold(130),
          {look_move(-25)},
          hold(130),
          {fire_up, look_move(20), look_move(20), look_up}}},
        {"the look lifts while the fire finger shifts on its button",
         {{fire_down, look_down, look_move(40), fire_shift, look_up, fire_shift},
          hold(260),
          {fire_shift, fire_up}}},
        {"fire lifts while the look moves, then presses again",
         {{look_down, fire_down},
          hold(130),
          {look_move(15), fire_up, look_move(15)},
          hold(200),
          {look_move(5), fire_down, look_move(5)},
          hold(130),
          {look_move(-30), fire_up, look_up}}},
        {"the look finger goes down again while fire is held",
         {{fire_down, look_down, look_move(20), look_up},
          hold(130),
          {look_down, look_move(-20), look_move(-20)},
          hold(130),
          {look_up, fire_up}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every shot's bolt and reload are done, and FIRE is back, before the case begins.
        for (int i = 0; i < 600 && !(gun()->gunState == Gun::kReady &&
                                     world->find(game::ShootingBot::kFireButton) != nullptr);
             ++i)
            frames(1);
        frames(10);
        const int shots = Gun::shots_fired;
        std::vector<Step> steps;
        for (const auto& part : c.parts)
            steps.insert(steps.end(), part.begin(), part.end());
        play(steps, on_fire_at);
        // Besides no ready frame going by under a held FIRE (checked in play), the holds are
        // long enough for a shot, the bolt and the next shot.
        EXPECT_GE(Gun::shots_fired - shots, 2) << "FIRE held stopped firing";
        frames(30);
    }
}

// The dial's finger zooms and the look's finger turns, each on its own, whichever went down
// first and whichever lifts while the other moves.
TEST_F(TwoFingers, TheZoomDialTurnsWithTheSecondFingerWhileTheFirstLooks) {
    ASSERT_NO_FATAL_FAILURE(scope_up());
    const Step look_down{Who::Look, What::Down}, look_up{Who::Look, What::Up};
    const Step dial_down{Who::Other, What::Down}, dial_up{Who::Other, What::Up};
    auto look_move = [](float px) { return Step{Who::Look, What::Move, px}; };
    auto dial_move = [](float degrees) { return Step{Who::Other, What::Move, degrees}; };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        float dial_angle;  // where the dial's finger ended, clockwise from the top
    };
    const Case cases[] = {
        {"look first, then the dial; the dial lifts while the look moves",
         {look_down, look_move(20), dial_down, dial_move(20), look_move(20), dial_move(20), dial_up,
          look_move(-20), look_up},
         60},
        {"the dial first, then the look; the look lifts while the dial turns",
         {dial_down, dial_move(30), look_down, look_move(-30), dial_move(30), look_up,
          dial_move(-20), dial_up},
         60},
        {"the two moving by turns, frame after frame",
         {look_down, dial_down, look_move(10), dial_move(10), look_move(10), dial_move(10),
          look_move(10), dial_up, look_up},
         40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play(c.steps, on_dial);
        frames(3);
        const float want = c.dial_angle / game::radial_slider_zoom::kArcDegrees * 100;
        EXPECT_NEAR(gun()->value_radial_slider, want, 0.5f) << "the dial's zoom";
        EXPECT_EQ(look->slider_finger_id_not_move, -1);  // the look has every finger back
    }
}

}  // namespace
}  // namespace gametest
