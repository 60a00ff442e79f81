// The clip-animated soldier: the paratrooper's descent and landing, firing one bullet per
// pass of the firing clip, every form of damage and death, the rocket hit that blasts the
// soldiers around, and what pausing and the golden bullet hold back.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/enemies/enemy_bullet_mover.h"
#include "game/enemies/enemy_controller.h"
#include "game/weapon/golden_effect_controller.h"
#include "game_fixture.h"
#include "platform/anim/animation.h"
#include "platform/anim/clip_library.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"

namespace gametest {
namespace {

using game::enemy_controller;
using game::GameManager;

// The health bar's messages.
class ctl_bar_probe : public engine::Component {
  public:
    // Each message is kept as its own entry, so a test can tell one report of a value from the
    // same value reported twice.
    std::vector<int> health;
    void change_health(int h) { health.push_back(h); }
    static void reflect(engine::Reflect<ctl_bar_probe>& r) {
        r.on<&ctl_bar_probe::change_health>("change_health");
    }
};

// A projectile's "Active" (the rocket's own hit handling).
class ctl_projectile_probe : public engine::Component {
  public:
    int actives = 0;
    void Active() { ++actives; }
    static void reflect(engine::Reflect<ctl_projectile_probe>& r) {
        r.on<&ctl_projectile_probe::Active>("Active");
    }
};

// Shaped like the rocket's damage component, under a name of its own so that it never
// stands in the way of the real one.
class ctl_damage_stand_in : public engine::Component {
  public:
    int Damage = 0;
    float Scaled = 0;
    std::string Label;
    // One whole number, one fraction and one text, so that the lookup by field name can be tried
    // on each kind.
    static void reflect(engine::Reflect<ctl_damage_stand_in>& r) {
        r.field("Damage", &ctl_damage_stand_in::Damage);
        r.field("Scaled", &ctl_damage_stand_in::Scaled);
        r.field("Label", &ctl_damage_stand_in::Label);
    }
};

// Sets fields from JSON the way a scene file would, for a type this file cannot name.
class NoRefs : public engine::LoadContext {
  public:
    bool resolve_object(long long, engine::ObjectRef&, std::string& e) override {
        // The comma expression stores the message and then returns false. A plain number needs
        // neither resolver, so a failure here would mean that the field was not the simple value
        // expected.
        return e = "no objects", false;
    }
    bool resolve_template(std::string_view, engine::TemplateRef&, std::string& e) override {
        return e = "no templates", false;
    }
};

constexpr const char* kClipFile = "ctl_soldier_clips";
// Six frames at 60 a second, short enough for many passes of a clip to fit into a brief test.
constexpr float kClipLength = 0.1f;
// The order is part of the data: the controller takes its clips by position, and a test below
// swaps entry 5, the firing clip. All eight are needed.
const char* const kClips[] = {"Idle0", "Idle1", "Idle2", "Idle3",
                              "Death", "Fire",  "Blown", "StartIdle"};

class ClipSoldier : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        game::register_clip_soldier_types();
        // The probes are registered by type as well, because the soldier template names
        // ctl_bar_probe as a string.
        engine::register_types<ctl_bar_probe, ctl_projectile_probe, ctl_damage_stand_in>();
        game::golden_effect_controller::is_golden_bullet = false;
        game::enemy_bullet_mover::shots_fired = 0;
        systems = std::make_unique<engine::EngineSystems>(*world, true);

        // The clips play once and stop. The soldier has to start each pass again itself, and those
        // restarts are what the tests count.
        json clips = json::array();
        for (const char* c : kClips)
            clips.push_back({{"name", c}, {"length", kClipLength}, {"wrap", "once"}});
        engine::ClipLibrary::instance().add_source(kClipFile, json{{"clips", clips}}.dump());

        hud = world->create("HUD").add_component<game::InGameGUI>();
        hud->game_object().set_tag("ingamegui");
        engine::GameObject& p = world->create("Player");
        p.set_tag("Player");
        // The player is at (0, 0, -30) with the camera 10 above, far enough apart that a shot at
        // the player cannot be taken for one scattered around the camera. With the camera at x =
        // 0, whole sideways offsets also come out exact.
        p.transform().set_position({0, 0, -30});
        engine::GameObject& cam = world->create("MainCamera", &p);
        cam.set_tag("MainCamera");
        cam.transform().set_local_position({0, 10, 0});
        cam.add_component<engine::Camera>();

        // The bullet, blood and blast templates are added before the two soldier templates that
        // refer to them by name.
        add_template("ctl_bullet",
                     {{"name", "EnemyBullet"}, {"components", {{{"type", "enemy_bullet_mover"}}}}});
        add_template("ctl_blood", {{"name", "Blood"}, {"tag", "blood"}});
        add_template("ctl_blast", {{"name", "Blast"}, {"tag", "blast"}});
        add_template("ctl_soldier", soldier_json(false));
        add_template("ctl_paratrooper", soldier_json(true));
    }
    void TearDown() override {
        game::golden_effect_controller::is_golden_bullet = false;
        // The systems were built on the world, so they are released before the base class tears
        // down what it owns.
        systems.reset();
        GameTest::TearDown();
    }

    // The paratrooper differs from the plain soldier in a single flag. The order of the components
    // matters: tests that change the template reach the controller as components[2].
    static json soldier_json(bool paratrooper) {
        json refs = json::array();
        for (const char* c : kClips)
            refs.push_back(std::string(kClipFile) + ":" + c);
        // The numbers given to ref() are the ids of the children listed below. The body starts
        // kinematic and without gravity, so any fall seen in a test was switched on by the
        // controller. The body box is 1.8 high around height 1, from 0.1 to 1.9, and a projectile
        // at height 1 meets its middle.
        return {{"name", "ClipSoldier"},
                {"tag", "enemy_soldier"},
                {"components",
                 {{{"type", "Rigidbody"}, {"is_kinematic", true}, {"use_gravity", false}},
                  {{"type", "Animation"}, {"play_automatically", false}},
                  {{"type", "enemy_controller"},
                   {"animations", refs},
                   {"is_paratrooper", paratrooper},
                   {"bullet", "ctl_bullet"},
                   {"bullet_fire_pos", ref(2)},
                   {"blood", "ctl_blood"},
                   {"blood_ins_pos", ref(3)},
                   {"air_strike_explosion", "ctl_blast"},
                   {"arrow_ptr", ref(4)},
                   {"health_dis_contrl", ref(5)},
                   {"parachute_obj", ref(6)}}}},
                {"children",
                 {point(2, "BulletFirePos", 0.2f, 1.4f, 0.5f),
                  point(3, "BloodPos", 0, 1.2f, 0),
                  {{"id", 4}, {"name", "Arrow"}, {"active", false}},
                  {{"id", 5}, {"name", "HealthBar"}, {"components", {{{"type", "ctl_bar_probe"}}}}},
                  {{"id", 6}, {"name", "Parachute"}},
                  {{"name", "Body"},
                   {"tag", "body"},
                   {"position", {0, 1, 0}},
                   {"components", {{{"type", "BoxCollider"}, {"size", {0.6, 1.8, 0.4}}}}}}}}};
    }

    enemy_controller* make(engine::Vec3 at, bool paratrooper = false) {
        engine::GameObject* o = scenes().instantiate(
            paratrooper ? "ctl_paratrooper" : "ctl_soldier", at, engine::Quat::identity());
        // An EXPECT, since the ASSERT macros return without a value and cannot be used in a
        // function that returns one. A failed build is therefore reported here and handed on as
        // null.
        EXPECT_NE(o, nullptr);
        return o ? o->get_component<enemy_controller>() : nullptr;
    }
    static ctl_bar_probe* bar(enemy_controller* s) {
        return s->game_object().find_child("HealthBar")->get_component<ctl_bar_probe>();
    }
    static engine::GameObject* child(enemy_controller* s, const char* name) {
        return s->game_object().find_child(name);
    }
    engine::Vec3 player_pos() const {
        return world->find_with_tag("Player")->transform().position();
    }
    // Has the tag but no collider, so it touches nothing by itself. Tests either call the
    // soldier's handler directly or add a trigger to get a real contact.
    engine::GameObject& projectile(engine::Vec3 at) {
        engine::GameObject& p = world->create("Rocket");
        p.set_tag("Bullet");
        p.transform().set_position(at);
        p.add_component<ctl_projectile_probe>();
        return p;
    }

    // Runs frames, counting the passes of `clip` that begin (off, then playing) and noting
    // the target of every enemy projectile as it appears.
    struct Watch {
        int passes = 0;
        std::vector<engine::Vec3> targets;
        std::vector<engine::Vec3> origins;
    };
    Watch watch(enemy_controller* s, const char* clip, int n) {
        Watch w;
        // The callback writes to a local through a reference, so it is taken off again before the
        // function returns. Otherwise the next bullet would write to a dead object.
        game::enemy_bullet_mover::on_fired = [&w](const engine::GameObject&, engine::Vec3 from,
                                                  engine::Vec3 to) {
            w.targets.push_back(to);
            w.origins.push_back(from);
        };
        // A pass already under way when watching begins is not counted, so the count covers starts
        // within these n frames alone.
        bool was_playing = s->anim->is_playing(clip);
        for (int i = 0; i < n; ++i) {
            world->step(1.0f / 60);
            const bool playing = s->anim->is_playing(clip);
            // Relies on at least one frame without the clip between two passes. A clip that loops
            // without a gap shows no new start.
            if (playing && !was_playing) ++w.passes;
            was_playing = playing;
        }
        game::enemy_bullet_mover::on_fired = nullptr;
        return w;
    }

    std::unique_ptr<engine::EngineSystems> systems;
    game::InGameGUI* hud = nullptr;
};

TEST_F(ClipSoldier, ParatrooperComesDownOnEveryFifthFrameAndOpensFireAfterLanding) {
    const float h = 12;
    enemy_controller* s = make({4, h, 6}, true);
    engine::Transform& t = s->transform();
    // The soldier is lifted by 50 as it is created, before any frame, and the point it comes down
    // to is 0.3 below where it was placed: for h = 12, from 62 to 11.7.
    EXPECT_FLOAT_EQ(t.position().y, h + 50);
    EXPECT_FLOAT_EQ(s->target_point.y, h - 0.3f);

    std::vector<int> move_frames;
    int arrived = -1, landed = -1;
    float y = t.position().y;
    for (int f = 1; f <= 600 && landed < 0; ++f) {
        world->step(1.0f / 60);
        if (t.position().y != y) move_frames.push_back(f);
        y = t.position().y;
        // 67 moves of 0.75 make 50.25, which leaves 0.05 of the 50.3 and falls inside the 0.2
        // band. After 66 moves 0.8 is still missing. The parachute must be gone in this same
        // frame.
        if (arrived < 0 && std::fabs(y - s->target_point.y) <= 0.2f) {
            arrived = f;
            EXPECT_FALSE(child(s, "Parachute")->active_self());
        }
        if (!s->is_running) landed = f;
        // While the soldier is still coming down it must not fire, so the shot count is checked on
        // every frame up to the landing.
        if (s->is_running) {
            EXPECT_EQ(game::enemy_bullet_mover::shots_fired, 0) << f;
        }
    }
    ASSERT_GT(landed, 0);
    // Much tighter than the 0.2 of the arrival check: the soldier ends exactly on its point and
    // not merely near it.
    EXPECT_NEAR(t.position().y, h - 0.3f, 1e-4f);
    EXPECT_NEAR(t.position().x, 4, 1e-5f);
    EXPECT_NEAR(t.position().z, 6, 1e-5f);
    ASSERT_GE(move_frames.size(), 60u);  // 50.3 units at 0.75 a move
    for (std::size_t i = 1; i < move_frames.size(); ++i)
        ASSERT_EQ(move_frames[i] - move_frames[i - 1], 5) << i;
    // Half a second, 30 frames, passes between arriving and opening fire, with 2 frames of leeway.
    EXPECT_NEAR((landed - arrived) / 60.0, 0.5, 2.0 / 60);
    EXPECT_EQ(s->current_animation, "Fire");

    // Landed, it turns to the player and fires.
    watch(s, "Fire", 20);
    EXPECT_GT(game::enemy_bullet_mover::shots_fired, 0);
    // The height difference is dropped because the soldier turns about the vertical. From (4,
    // 11.7, 6) the flat direction is (-4, 0, -36), and a dot product over 0.999 allows less than 3
    // degrees of error.
    const engine::Vec3 to_player = player_pos() - t.position();
    EXPECT_GT(engine::dot(t.forward(), engine::Vec3{to_player.x, 0, to_player.z}.normalized()),
              0.999f);
}

TEST_F(ClipSoldier, UnalarmedSoldierReplaysItsStartClipAndNeverFires) {
    enemy_controller* s = make({0, 0, 0});
    Watch w = watch(s, "StartIdle", 120);
    // At most 20 passes of 6 frames fit into 120 frames. Asking for 10 leaves room for the frame
    // lost between passes.
    EXPECT_GE(w.passes, 10);  // 0.1 s passes over 2 s
    EXPECT_EQ(s->current_animation, "StartIdle");
    // The flag stays true although the soldier stands still: it is dropped by the alarm or by a
    // landing, not by lack of movement.
    EXPECT_TRUE(s->is_running);
    EXPECT_EQ(game::enemy_bullet_mover::shots_fired, 0);
    EXPECT_TRUE(w.targets.empty());
}

TEST_F(ClipSoldier, FiresOneBulletPerPassAndEveryFifthAtThePlayer) {
    enemy_controller* s = make({0, 0, 0});
    frames(2);
    s->game_object().send_message("start_shooting");
    Watch w = watch(s, "Fire", 180);
    ASSERT_GE(w.passes, 12);
    // One target for each pass seen. A bullet per frame, or a pass without a bullet, would break
    // the match.
    EXPECT_EQ(static_cast<int>(w.targets.size()), w.passes);
    EXPECT_EQ(game::enemy_bullet_mover::shots_fired, w.passes);
    EXPECT_EQ(s->bullet_count, w.passes);
    const engine::Vec3 cam = world->find_with_tag("MainCamera")->transform().position();
    const engine::Vec3 muzzle = child(s, "BulletFirePos")->transform().position();
    for (std::size_t i = 0; i < w.targets.size(); ++i) {
        const engine::Vec3 tg = w.targets[i];
        EXPECT_LT(engine::distance(w.origins[i], muzzle), 1e-4f) << i;
        if ((i + 1) % 5 == 0) {
            EXPECT_LT(engine::distance(tg, player_pos()), 1e-5f) << i;
        } else {
            const engine::Vec3 d = tg - cam;
            // Compared without tolerance, which works because the camera's x is 0 and the offset
            // therefore reaches the target unchanged.
            EXPECT_EQ(d.x, std::floor(d.x)) << i;
            EXPECT_GE(d.x, -2) << i;
            EXPECT_LE(d.x, 1) << i;
            // With the camera at height 10 this band runs from 8.5 to 10.5.
            EXPECT_GE(d.y, -1.5f) << i;
            EXPECT_LE(d.y, 0.5f) << i;
            EXPECT_FLOAT_EQ(d.z, 0) << i;
        }
    }

    // The golden flight holds the shots, not the clip.
    game::golden_effect_controller::is_golden_bullet = true;
    const int before = game::enemy_bullet_mover::shots_fired;
    Watch golden = watch(s, "Fire", 60);
    // Passes must go on during the hold, which shows that the clip and the bullet are gated
    // separately.
    EXPECT_GE(golden.passes, 5);
    EXPECT_EQ(game::enemy_bullet_mover::shots_fired, before);
    game::golden_effect_controller::is_golden_bullet = false;

    // Paused or ended, nothing moves on.
    for (int mode : {1, 2, -1}) {
        hud->Mode = mode;
        frames(30);
        EXPECT_EQ(game::enemy_bullet_mover::shots_fired, before) << mode;
    }
    hud->Mode = 0;
    watch(s, "Fire", 30);
    EXPECT_GT(game::enemy_bullet_mover::shots_fired, before);
}

TEST_F(ClipSoldier, LoopingFiringClipFiresOnce) {
    engine::ClipLibrary::instance().add_clip("ctl_looping_fire",
                                             engine::Clip("Fire", 0.1f, engine::WrapMode::Loop));
    json tpl = soldier_json(false);
    // Component 2 is the controller and animation 5 the firing clip, both by their place in
    // soldier_json.
    tpl["components"][2]["animations"][5] = "ctl_looping_fire";
    add_template("ctl_looping_soldier", tpl);
    auto* s = scenes()
                  .instantiate("ctl_looping_soldier", {}, engine::Quat::identity())
                  ->get_component<enemy_controller>();
    frames(1);
    s->start_shooting();
    // Ten lengths of the clip. The bullet is tied to starting the clip, and a looping clip is
    // started once and does not end.
    frames(60);
    EXPECT_EQ(game::enemy_bullet_mover::shots_fired, 1);
}

TEST_F(ClipSoldier, MessagesBeforeTheFirstFrameAreKept) {
    enemy_controller* s = make({0, 0, 0});
    s->game_object().send_message("start_shooting");  // as the spawner does
    enemy_controller* killed = make({0, 0, 40});
    // The blast is put at this soldier's own feet, so the distance is 0. The 40 units between the
    // two soldiers keep the first one out of its reach.
    killed->game_object().send_message("explode", engine::Vec3{0, 0, 40});
    frames(1);
    // Start-up would normally begin the start clip. Here it has to leave alone the death that was
    // decided before it ran.
    EXPECT_EQ(killed->current_animation, "Blown");
    EXPECT_TRUE(killed->anim->is_playing("Blown"));
    EXPECT_FALSE(killed->anim->is_playing("StartIdle"));
    EXPECT_FALSE(s->is_running);
    EXPECT_EQ(game::enemy_bullet_mover::shots_fired, 1);
    Watch w = watch(s, "Fire", 30);
    EXPECT_GE(w.passes, 2);
    // The first bullet was fired before watching began, and its pass is not counted, hence the 1.
    EXPECT_EQ(game::enemy_bullet_mover::shots_fired, 1 + w.passes);
}

TEST_F(ClipSoldier, ShortClipListIsReportedAndTheSoldierStillDies) {
    json tpl = soldier_json(false);
    tpl["components"][2]["animations"] = {std::string(kClipFile) + ":Idle0"};
    add_template("ctl_short_soldier", tpl);
    auto* s = scenes()
                  .instantiate("ctl_short_soldier", {}, engine::Quat::identity())
                  ->get_component<enemy_controller>();
    EXPECT_TRUE(engine::Log::contains("1 animations listed, 8 needed"));
    frames(1);
    s->start_shooting();
    frames(30);
    // With one clip in the list there is nothing at the firing position, and no clip means no pass
    // and no bullet.
    EXPECT_EQ(game::enemy_bullet_mover::shots_fired, 0);
    s->damage_is(100);
    EXPECT_TRUE(s->is_soldier_dead);
    frames(1);
}

TEST_F(ClipSoldier, DamageFormsAndTheirDeaths) {
    struct Case {
        const char* what;
        void (*hit)(enemy_controller&);
        int health;
        const char* clip;  // the death clip, nullptr: alive
        bool blown = false;
        int blasts_shown = 0;
    };
    // Every soldier starts with 100. A hit of 49.9 counts as 49 and leaves 51, damage() takes 200,
    // and the air strike takes 1000. Health is not held at zero, and the bar is sent the negative
    // value. The two blasts lie just inside and just outside the radius, at 14 and 15.5.
    const Case cases[] = {
        {"fraction dropped", [](enemy_controller& s) { s.damage_is(49.9f); }, 51, nullptr},
        {"damage_is kills", [](enemy_controller& s) { s.damage_is(100); }, 0, "Death"},
        {"damage", [](enemy_controller& s) { s.damage(); }, -100, "Death"},
        {"air strike", [](enemy_controller& s) { s.die_with_air_strike(); }, -900, "Death", false,
         1},
        {"blast within 15",
         [](enemy_controller& s) {
             s.explode({14, 0, 0});
         },
         0, "Blown", true},
        {"blast beyond 15",
         [](enemy_controller& s) {
             s.explode({15.5f, 0, 0});
         },
         100, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The kill count is static, and blood and blasts stay in the world from case to case, so
        // each case compares with the numbers before its own soldier.
        const int killed = GameManager::soldier_killed;
        const std::size_t blood_before = tagged("blood");
        const std::size_t blasts_before = tagged("blast");
        enemy_controller* s = make({0, 0, 0});
        frames(1);
        c.hit(*s);
        EXPECT_EQ(s->health_value, c.health);
        const bool hurt = c.health != 100;
        EXPECT_EQ(tagged("blood") - blood_before, hurt ? 1u : 0u);
        // One message with the final value for a hit, and none when the blast was out of range.
        EXPECT_EQ(bar(s)->health, hurt ? std::vector<int>{c.health} : std::vector<int>{});
        EXPECT_EQ(tagged("blast") - blasts_before, static_cast<std::size_t>(c.blasts_shown));
        EXPECT_EQ(s->is_dead, c.clip != nullptr);
        EXPECT_EQ(s->is_soldier_dead, c.clip != nullptr);
        EXPECT_EQ(GameManager::soldier_killed - killed, c.clip ? 1 : 0);
        EXPECT_EQ(s->game_object().tag_name(), c.clip ? "dead_soldier" : "enemy_soldier");
        EXPECT_EQ(hud->soldier_killed_shown, GameManager::soldier_killed);
        if (c.clip) {
            EXPECT_EQ(s->current_animation, c.clip);
            EXPECT_TRUE(s->anim->is_playing(c.clip));
            EXPECT_FLOAT_EQ(s->anim->state(c.clip).speed, c.blown ? 0.8f : 1.0f);
        }
        const engine::Rigidbody* body = s->gameobject_rigid();
        // Only a soldier thrown by a blast is handed over to physics. One that dies by the Death
        // clip stays kinematic and is not pulled down.
        EXPECT_EQ(!body->is_kinematic() && body->use_gravity(), c.blown);
        world->destroy(s->game_object());
        // Gives the world a frame to remove the soldier before the next one is made on the same
        // spot.
        frames(1);
    }
}

TEST_F(ClipSoldier, DeathComesOnceAndTheBodyGoesFourSecondsLater) {
    enemy_controller* s = make({0, 0, 0});
    // A reference that can still be asked whether its object lives after the object has gone. The
    // plain pointer s could not be used for that.
    engine::ObjectRef body = &s->game_object();
    frames(1);
    for (int i = 0; i < 3; ++i)
        s->game_object().send_message("damage");
    // The first message takes 200 and kills, and the other two change nothing, otherwise this
    // would read -500.
    EXPECT_EQ(s->health_value, -100);
    EXPECT_EQ(engine::Log::count("damage is called -100"), 1u);
    EXPECT_EQ(engine::Log::count("damage is called"), 1u);
    EXPECT_EQ(GameManager::soldier_killed, 1);
    EXPECT_EQ(bar(s)->health.size(), 1u);
    EXPECT_EQ(tagged("blood"), 1u);
    // Each other way of being hurt is tried on the dead soldier as well. None may lower the
    // health, count a second kill or replace the death clip.
    s->game_object().send_message("damage_is", 50.0f);
    s->game_object().send_message("explode", engine::Vec3{});
    s->game_object().send_message("die_with_air_strike");
    EXPECT_EQ(s->health_value, -100);
    EXPECT_EQ(GameManager::soldier_killed, 1);
    EXPECT_EQ(s->current_animation, "Death");

    // 228 frames are 3.8 s, with the body still there, and 15 more make 4.05 s, by which time it
    // must be gone.
    frames(60 * 4 - 12);
    EXPECT_TRUE(body.alive());
    frames(15);
    EXPECT_FALSE(body.alive());
}

TEST_F(ClipSoldier, HeavyProjectileBlastsTheOtherSoldiersWithinFifteenUnits) {
    enemy_controller* hit = make({0, 0, 0});
    enemy_controller* near = make({9, 0, 11});  // 14.2 away
    enemy_controller* far = make({0, 0, 16});
    frames(1);
    engine::GameObject& rocket = projectile({0, 1, 0});
    // Called directly, with the damage passed in. 100 is over the limit of 80, so the hit kills
    // this soldier and also sets off the blast around it.
    hit->hit_by_projectile(rocket, 100);

    EXPECT_EQ(hit->health_value, 0);
    EXPECT_TRUE(hit->is_soldier_dead);
    EXPECT_EQ(hit->current_animation, "Death");
    EXPECT_EQ(rocket.get_component<ctl_projectile_probe>()->actives, 1);
    EXPECT_EQ(near->health_value, 0);
    EXPECT_TRUE(near->is_soldier_dead);
    // The soldier that was struck plays Death, while one caught in the blast plays Blown and is
    // released to physics. The struck one is not blasted by its own hit.
    EXPECT_EQ(near->current_animation, "Blown");
    EXPECT_FALSE(near->gameobject_rigid()->is_kinematic());
    EXPECT_EQ(far->health_value, 100);
    EXPECT_EQ(far->game_object().tag_name(), "enemy_soldier");
    EXPECT_EQ(GameManager::soldier_killed, 2);

    // A light one (80 and under) blasts nobody; a projectile counts once however many parts
    // it touches.
    enemy_controller* other = make({0, 0, 20});
    frames(1);
    engine::GameObject& light = projectile({0, 1, 18});
    far->hit_by_projectile(light, 80);
    // The same object again, as when it touches a second part of the body. Counted twice, the
    // health would be -60 and not 20.
    far->hit_by_projectile(light, 80);
    EXPECT_EQ(far->health_value, 20);
    EXPECT_EQ(other->health_value, 100);
    // Active goes to a projectile that kills, and this one left its target with 20.
    EXPECT_EQ(light.get_component<ctl_projectile_probe>()->actives, 0);
}

TEST_F(ClipSoldier, PlainBulletContactWoundsAndAfterDeathStartsNoSecondDeath) {
    enemy_controller* s = make({0, 0, 0});
    frames(1);
    // A trigger tagged "Bullet" put where the soldier's body is.
    auto shoot = [&] {
        engine::GameObject& p = projectile({0, 1, 0});
        auto* col = p.add_component<engine::SphereCollider>();
        col->set_trigger(true);
        // Two frames let the physics step report the new overlap. The trigger stays where it is
        // afterwards, so the later checks also show that an old projectile is not counted again.
        frames(2);
        return p.get_component<ctl_projectile_probe>();
    };
    shoot();
    EXPECT_EQ(s->health_value, 50);
    EXPECT_EQ(tagged("blood"), 1u);
    auto* killer = shoot();
    EXPECT_EQ(s->health_value, 0);
    EXPECT_TRUE(s->is_dead);
    // The second 50 brings the health to 0, and the projectile that did it is told so through
    // Active.
    EXPECT_EQ(killer->actives, 1);
    EXPECT_EQ(s->current_animation, "Death");
    auto* late = shoot();
    // Contact with a bullet still takes 50 from a dead soldier and leaves blood, unlike the damage
    // messages, which are ignored after death. What must not happen again is the death itself: no
    // Active and no second kill.
    EXPECT_EQ(s->health_value, -50);
    EXPECT_EQ(tagged("blood"), 3u);
    EXPECT_EQ(late->actives, 0);
    EXPECT_EQ(GameManager::soldier_killed, 1);

    // Anything not tagged "Bullet" is no hit.
    enemy_controller* t = make({10, 0, 0});
    frames(1);
    engine::GameObject& stone = world->create("Stone");
    // In the middle of the new soldier's body, like the bullets before, so the missing tag is the
    // one thing that keeps it from being a hit.
    stone.transform().set_position({10, 1, 0});
    stone.add_component<engine::SphereCollider>()->set_trigger(true);
    frames(2);
    EXPECT_EQ(t->health_value, 100);
}

TEST_F(ClipSoldier, CarriedDamageIsReadByTypeAndFieldName) {
    engine::GameObject& plain = projectile({});
    // The result is empty, not 0, both when the object lacks the component and when the type name
    // is unknown, so a caller can tell "carries no damage" from "carries zero".
    EXPECT_FALSE(game::carried_damage(plain, "ctl_damage_stand_in", "Damage"));
    EXPECT_FALSE(game::carried_damage(plain, "no_such_type_anywhere", "Damage"));

    engine::GameObject& rocket = projectile({});
    auto* d = rocket.add_component<ctl_damage_stand_in>();
    d->Damage = 1510;
    d->Scaled = 99.9f;
    EXPECT_EQ(game::carried_damage(rocket, "ctl_damage_stand_in", "Damage"), 1510);
    // The fraction is cut off and not rounded: 99.9 reads as 99.
    EXPECT_EQ(game::carried_damage(rocket, "ctl_damage_stand_in", "Scaled"), 99);
    // Text is not taken for a number, and a field that does not exist is treated the same way.
    EXPECT_FALSE(game::carried_damage(rocket, "ctl_damage_stand_in", "Label"));
    EXPECT_FALSE(game::carried_damage(rocket, "ctl_damage_stand_in", "Missing"));
    engine::GameObject& tip = world->create("Tip", &rocket);
    // The tip has no damage component of its own, so the value comes from its parent. A contact
    // with any part of a rocket finds the damage this way.
    EXPECT_EQ(game::carried_damage(tip, "ctl_damage_stand_in", "Damage"), 1510);
}

// Runs once the rocket's own damage component is registered with the game's types.
TEST_F(ClipSoldier, RocketDamageComponentReachesTheSoldierByContact) {
    const engine::TypeInfo* type = engine::TypeRegistry::instance().find("Damage");
    // The checks go from the type to its factory to its field, and each relies on the one before.
    // Without all of them the test is skipped and does not fail.
    if (!type || !type->create || !type->field("Damage")) GTEST_SKIP() << "no Damage type yet";
    enemy_controller* s = make({0, 0, 0});
    enemy_controller* near = make({0, 0, 10});
    frames(1);
    engine::GameObject& rocket = projectile({0, 1, 0});
    engine::Component* c = rocket.add_component(*type);
    NoRefs ctx;
    std::string err;
    // The value is written by field name through the type's own reader, because the component is
    // known here only as a plain Component.
    ASSERT_TRUE(type->field("Damage")->read(*c, json(100), ctx, err)) << err;
    // The handler is called with the rocket itself, so no collider is needed. It has to find the
    // 100 on the rocket, which is over 80, and so the neighbour 10 units away is blown up too.
    s->on_trigger_enter(rocket);
    EXPECT_EQ(s->health_value, 0);
    EXPECT_EQ(near->health_value, 0);
    EXPECT_EQ(near->current_animation, "Blown");
}

TEST_F(ClipSoldier, ArrowShowsOnLevelsOneToNine) {
    // Both sides of the limit, 9 and 10, and one value further out on each side. The level is
    // static and is set before the soldier is made.
    for (int level : {1, 9, 10, 14}) {
        GameManager::level_no = level;
        enemy_controller* s = make({0, 0, 0});
        frames(1);
        EXPECT_EQ(child(s, "Arrow")->active_self(), level <= 9) << level;
        world->destroy(s->game_object());
    }
}

TEST_F(ClipSoldier, DeadParatrooperFallsEvenWhilePausedAndNeverLands) {
    enemy_controller* s = make({0, 5, 0}, true);
    frames(20);
    hud->Mode = 1;
    // Starting from 55, the soldier has made only a few moves by now and is still high up, so the
    // pause is what stops it and not the ground.
    const float held = s->transform().position().y;
    frames(20);
    EXPECT_EQ(s->transform().position().y, held);

    // Killed while the pause is still on. The descent by steps stands still then, so the fall has
    // to come from the rigidbody, which does not heed Mode.
    s->damage_is(100);
    frames(2);
    EXPECT_FALSE(child(s, "Parachute")->active_self());
    const engine::Rigidbody* body = s->gameobject_rigid();
    EXPECT_FALSE(body->is_kinematic());
    EXPECT_TRUE(body->use_gravity());
    const float y0 = s->transform().position().y;
    frames(30);
    EXPECT_LT(s->transform().position().y, y0 - 0.5f);
    hud->Mode = 0;
    // Play resumes, which would let the stepped descent and the landing go on. A dead soldier must
    // take part in neither, or it would open fire.
    frames(60);
    EXPECT_TRUE(s->is_running);  // no landing for the dead
    EXPECT_EQ(game::enemy_bullet_mover::shots_fired, 0);
}

TEST_F(ClipSoldier, ParatrooperIgnoresTheAlarmAndKeepsItsSpawnId) {
    enemy_controller* s = make({0, 0, 0}, true);
    s->game_object().send_message("my_spawn_id", 7);
    s->game_object().send_message("start_shooting");
    frames(3);
    // The id is stored even though the alarm that follows it is not obeyed.
    EXPECT_EQ(s->my_pos_id, 7);
    EXPECT_TRUE(s->is_running);
    EXPECT_EQ(s->current_animation, "StartIdle");
}

// The shipped templates, as the levels place them.
TEST_F(ClipSoldier, ShippedSoldiersFireAndDie) {
    use_shipped_content();
    for (const char* name : {"soldier_clip", "soldier_paratrooper"}) {
        SCOPED_TRACE(name);
        const int shots = game::enemy_bullet_mover::shots_fired;
        engine::GameObject* o = scenes().instantiate(name, {0, 0, 0}, engine::Quat::identity());
        ASSERT_NE(o, nullptr);
        auto* s = o->get_component<enemy_controller>();
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->anim, nullptr);
        // The plain soldier opens fire on this, while the paratrooper ignores it and fires because
        // it has landed. One test can therefore send the message to both.
        o->send_message("start_shooting");
        // 660 frames, of which the descent and the half second after it use about 6 s, leaving the
        // paratrooper nearly 5 s to fire its 3 shots.
        frames(60 * 11);  // the paratrooper's descent takes about 5.6 s
        EXPECT_FALSE(s->is_running);
        EXPECT_GE(game::enemy_bullet_mover::shots_fired - shots, 3);
        // The paratrooper comes to rest 0.3 below the height it was placed at, and the plain
        // soldier stays where it was put.
        EXPECT_NEAR(o->transform().position().y, s->is_paratrooper ? -0.3f : 0.0f, 1e-3f);
        o->send_message("damage_is", 150.0f);
        EXPECT_EQ(o->tag_name(), "dead_soldier");
        // Taken before the wait, since o must not be touched once the body has been removed. 245
        // frames are just over the 4 s a body stays.
        engine::ObjectRef r = o;
        frames(60 * 4 + 5);
        EXPECT_FALSE(r.alive());
    }
}

}  // namespace
}  // namespace gametest
