/*
 * Builds a small shooting range in which tests fire the game's gun. SetUp registers the types,
 * starts the engine's systems on the world and adds the templates that make_player then hands to
 * the gun, so it has to run first. The camera looks along x = 0, where walls and, by choice of the
 * test, soldiers stand, and the eye height decides which box a level shot meets. Messages sent to
 * the player or a soldier land in a shot_probe, which a test reads afterwards. A second fixture
 * swaps the hand-made HUD for the shipped level and plays it through scripted input.
 */
#pragma once
// A player rig with one gun, its view camera at a chosen height looking along +Z, and
// soldiers made of box colliders in front of it, in a world with the engine's systems.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/bot/shooting_bot.h"
#include "game/enemies/damage_types.h"
#include "game/player/mouse_look.h"
#include "game/player/player_health_types.h"
#include "game/player/touch_controls.h"
#include "game/weapon/fps_controller.h"
#include "game/weapon/gun.h"
#include "game/weapon/gun_handdle.h"
#include "game/weapon/player_bullet.h"
#include "game_fixture.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/app/engine_systems.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/input/input_system.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"

namespace gametest {

// Notes the weapon's messages that reach its object.
class shot_probe : public engine::Component {
  public:
    // One entry per message, in order of arrival, so a test can check both how many hits came and
    // what each was worth.
    std::vector<float> damage;
    std::vector<float> player_damage;
    int alarms = 0;
    int final_targets = 0;
    engine::ObjectRef final_gb;
    void damage_is(float d) { damage.push_back(d); }
    void make_damage(float d) { player_damage.push_back(d); }
    void start_shooting() { ++alarms; }
    // Only the call is counted; the position is dropped.
    void set_final_target(engine::Vec3) { ++final_targets; }
    void set_final_gb(engine::ObjectRef o) { final_gb = o; }
    // Messages are sent by name, so a handler missing from this list would never be called and its
    // count would stay at zero.
    static void reflect(engine::Reflect<shot_probe>& r) {
        r.on<&shot_probe::damage_is>("damage_is");
        r.on<&shot_probe::make_damage>("make_damage");
        r.on<&shot_probe::start_shooting>("start_shooting");
        r.on<&shot_probe::set_final_target>("set_final_target");
        r.on<&shot_probe::set_final_gb>("set_final_gb");
    }
};

// make_player turns each kind into flags on one Gun class: BoltAction is the gun with its
// defaults, and MachineGun is SemiAuto with is_machine_gun on top.
enum class Kind { BoltAction, SemiAuto, MachineGun, RocketLauncher };

class ShootTest : public GameTest {
  protected:
    // The base goes first because it supplies the world. The types come before the templates and
    // objects that use them, shot_probe among them, which test_golden names by its string.
    void SetUp() override {
        GameTest::SetUp();
        engine::register_engine_types();
        game::register_damage_types();
        game::register_player_health_types();  // the level scene's player takes damage
        game::register_weapon_types();
        engine::register_types<shot_probe>();
        use_shipped_content();
        systems = std::make_unique<engine::EngineSystems>(*world, true);
        // Statics outlive a test in the same process, so the gun's and the mouse's are put back
        // here for each one.
        game::Gun::reset_attempt_statics();
        game::MouseLook::sensitivity = 1;
        hud = &world->create("HUD");
        hud->set_tag("ingamegui");
        hud->add_component<game::InGameGUI>();
        // The bullet carries nothing but its mover. A test that needs the shipped bullet's effects
        // replaces the template on the gun after make_player.
        add_template("test_bullet",
                     json{{"name", "Bullet"}, {"components", {{{"type", "player_bullet_mover"}}}}});
        add_template(
            "test_rocket",
            json{{"name", "Rocket"},
                 {"components", {{{"type", "player_bullet_mover"}, {"is_rocket", true}}}}});
        // With only a probe on it, this golden bullet records messages and has no behaviour of its
        // own. A test of the golden shot must set the shipped template instead.
        add_template("test_golden",
                     json{{"name", "Golden"}, {"components", {{{"type", "shot_probe"}}}}});
    }
    // The systems were built on the world, so they are released before the base fixture takes its
    // own things down.
    void TearDown() override {
        systems.reset();
        GameTest::TearDown();
    }

    // The player with its camera at height `eye` and one gun of the given kind.
    game::Gun* make_player(Kind kind, float eye = 1.15f, int clip_level = 1) {
        // Set before the gun exists, so the gun never sees the level of an earlier test.
        game::game_data::Instance()->ist_clip_size = clip_level;
        player = &world->create("Player");
        player->set_tag("Player");
        player_probe = player->add_component<shot_probe>();
        rig = player->add_component<game::FPSController>();
        // A child of the player, so turning the player turns the view and the gun with it, and eye
        // is a height above the player's origin.
        engine::GameObject& cam = world->create("MainCamera", player);
        cam.set_tag("MainCamera");
        cam.transform().set_local_position({0, eye, 0});
        camera = cam.add_component<engine::Camera>();
        rig->FPSCamera = cam.ref();
        engine::GameObject& g = world->create("Gun", &cam);
        g.set_tag("gun");
        gun = g.add_component<game::Gun>();
        gun->NormalCamera = cam.ref();
        gun->ZoomFOVLists = {40, 30, 20};
        auto* anim = g.add_component<engine::Animation>();
        // Only the launcher has its own clips; the other three kinds share the rifle's.
        const char* file = kind == Kind::RocketLauncher ? "rocket_launcher" : "rifle";
        for (const char* c : {"Idle", "Shoot", "Bolt", "Reload"})
            anim->clips.push_back(std::string(file) + ":" + c);
        anim->play_automatically = false;
        engine::GameObject& mount = world->create("ScopeMount", &g);
        (void)mount;
        g.add_component<engine::Animator>()->set_controller("scope_zoom");
        switch (kind) {
            case Kind::BoltAction:
                break;
            case Kind::SemiAuto:
                gun->SemiAuto = true;
                break;
            case Kind::MachineGun:
                gun->SemiAuto = true;
                gun->is_machine_gun = true;
                break;
            case Kind::RocketLauncher:
                gun->is_rocket_launcher = true;
                // Rockets are counted: the launcher gets a finite stock of three, kept in the
                // prefs.
                gun->InfinityAmmo = false;
                prefs().set_int("rocket_count", 3);
                break;
        }
        gun->player_bullet = templ(kind == Kind::RocketLauncher ? "test_rocket" : "test_bullet");
        gun->golden_bullet_obj = templ("test_golden");
        return gun;
    }

    // A soldier standing at (x, 0, z): a root tagged "enemy_soldier" with a probe, and box
    // colliders tagged "body" (centre 1.15 high) and "head" (1.72 high).
    engine::GameObject* make_soldier(float x, float z) {
        engine::GameObject& s = world->create("Soldier");
        s.set_tag("enemy_soldier");
        s.transform().set_position({x, 0, z});
        s.add_component<shot_probe>();
        // The two centres are the eye heights used in the tests, so a level shot from 1.15 goes at
        // the middle of the body and one from 1.72 at the middle of the head.
        add_box(s, "Body", "body", {0, 1.15f, 0}, {0.5f, 0.7f, 0.3f});
        add_box(s, "Head", "head", {0, 1.72f, 0}, {0.26f, 0.28f, 0.26f});
        return &s;
    }

    // The position is relative to the parent, so a soldier's boxes move with him. The tag is what
    // tells a body from a head.
    engine::GameObject* add_box(engine::GameObject& parent, const char* name, const char* tag,
                                engine::Vec3 pos, engine::Vec3 size) {
        engine::GameObject& b = world->create(name, &parent);
        b.set_tag(tag);
        b.transform().set_local_position(pos);
        b.add_component<engine::BoxCollider>()->set_size(size);
        return &b;
    }

    // Centred at eye height on the line of sight, so a level shot meets the middle of its face.
    // Pass the same eye as to make_player.
    engine::GameObject* make_wall(const char* tag, float z, float eye = 1.15f) {
        engine::GameObject& w = world->create("Wall");
        w.set_tag(tag);
        w.transform().set_position({0, eye, z});
        w.add_component<engine::BoxCollider>()->set_size({4, 4, 0.5f});
        return &w;
    }

    std::vector<game::player_bullet_mover*> bullets() const {
        return world->find_objects_of_type<game::player_bullet_mover>();
    }

    // Runs frames until the gun may fire again (ready state and fire rate passed).
    void wait_until_ready(int max_frames = 600) {
        // A frame runs before the first check, so even a ready gun costs one frame. The gun must
        // also have a round in and have passed its fire rate, as the ready state alone does not
        // cover these.
        for (int i = 0; i < max_frames; ++i) {
            frames(1);
            if (gun->gunState == game::Gun::kReady && gun->AmmoIn > 0 &&
                world->time().time - gun->timefire > gun->FireRate)
                return;
        }
        // This marks the test as failed but does not stop it; the caller goes on with a gun that
        // may not fire.
        ADD_FAILURE() << "the gun never became ready";
    }

    // The one member owned here. The pointers below belong to the world, and those from player on
    // are null until make_player has run.
    std::unique_ptr<engine::EngineSystems> systems;
    engine::GameObject* hud = nullptr;
    engine::GameObject* player = nullptr;
    shot_probe* player_probe = nullptr;
    game::FPSController* rig = nullptr;
    engine::Camera* camera = nullptr;
    game::Gun* gun = nullptr;
};

// Level 1 of the shipped game, started as a player starts it: the scene's own HUD, START
// clicked and the opening pan over; the mouse plays it.
class LevelOneTest : public ShootTest {
  protected:
    // The level number and the prefs are set before the load so that the scene starts with them.
    // From the first line on, hud no longer points at a live object.
    void start_level_one() {
        world->destroy_immediate(*hud);  // the scene brings its own HUD
        game::GameManager::level_no = 1;
        prefs().set_int("medic_pack_count", 3);
        load("assult_scene");
        frames(2);
        // An ASSERT inside click only leaves click, so this wrapper is what ends the start when
        // the button cannot be tapped.
        ASSERT_NO_FATAL_FAILURE(click(game::ShootingBot::kStartButton));
        frames(90);  // the view pans to the level's start
    }
    engine::ScriptedInput& mouse() { return systems->input().script(); }
    // The frames after the tap let the systems handle the input and the scene react before the
    // caller looks.
    void click(const std::string& path, int settle = 3) {
        ASSERT_TRUE(mouse().tap_object(path)) << path;
        frames(settle);
    }
};

}  // namespace gametest
