#pragma once
// Soldiers as the damage and golden-bullet tests need them: a root tagged "enemy_soldier"
// with enemy_damage, "body" and "head" parts, a health bar and an arrow marker; the HUD
// object; and the shipped content for scenarios on the real templates.

#include <cstdlib>
#include <string>
#include <vector>

#include "game/enemies/damage_types.h"
#include "game/enemies/enemy_damage.h"
#include "game/enemies/enemy_parts.h"
#include "game/player/player_health_types.h"
#include "game/weapon/golden_effect_controller.h"
#include "game/weapon/gun_handdle.h"
#include "game_fixture.h"
#include "platform/app/engine_systems.h"

namespace gametest {

// Counts the messages a soldier's neighbours are sent.
class heard_probe : public engine::Component {
  public:
    std::vector<std::string> heard;
    int count(const std::string& m) const {
        return static_cast<int>(std::count(heard.begin(), heard.end(), m));
    }
    void play_you_spotted() { heard.push_back("play_you_spotted"); }
    void play_golden_shot() { heard.push_back("play_golden_shot"); }
    void golden_shot_stop_navmesh_agent() { heard.push_back("golden_shot_stop_navmesh_agent"); }
    void damage_is(float d) { heard.push_back("damage_is " + std::to_string(static_cast<int>(d))); }
    static void reflect(engine::Reflect<heard_probe>& r) {
        r.on<&heard_probe::play_you_spotted>("play_you_spotted");
        r.on<&heard_probe::play_golden_shot>("play_golden_shot");
        r.on<&heard_probe::golden_shot_stop_navmesh_agent>("golden_shot_stop_navmesh_agent");
        r.on<&heard_probe::damage_is>("damage_is");
    }
};

struct TestSoldier {
    engine::GameObject* root = nullptr;
    engine::GameObject* body = nullptr;
    engine::GameObject* bar_fg = nullptr;
    engine::GameObject* arrow = nullptr;
    game::enemy_damage* damage = nullptr;
};

class DamageTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::register_engine_types();
        game::register_damage_types();
        game::register_player_health_types();  // the level scene's player takes damage
        game::register_weapon_types();         // the level scene carries the player's weapons
        engine::register_types<heard_probe>();
        game::golden_effect_controller::is_golden_bullet = false;
        hud = world->create("InGameGUI").add_component<game::InGameGUI>();
        hud->game_object().set_tag("ingamegui");
    }
    void TearDown() override {
        game::golden_effect_controller::is_golden_bullet = false;
        GameTest::TearDown();
    }

    TestSoldier make_soldier(engine::Vec3 at = {}) {
        TestSoldier s;
        s.root = &world->create("Soldier");
        s.root->set_tag("enemy_soldier");
        s.root->transform().set_position(at);
        s.body = &world->create("Body", s.root);
        s.body->set_tag("body");
        world->create("Head", s.root).set_tag("head");
        engine::GameObject& bar = world->create("HealthBar", s.root);
        auto* controller = bar.add_component<game::health_bar_controller>();
        s.bar_fg = &world->create("Fill", &bar);
        controller->fg_object = s.bar_fg;
        s.arrow = &world->create("ArrowMarker", s.root);
        s.arrow->add_component<game::Arrow_disable>();
        s.damage = s.root->add_component<game::enemy_damage>();
        s.damage->health_dis_contrl = &bar;
        return s;
    }

    game::InGameGUI* hud = nullptr;
};

}  // namespace gametest
