#pragma once
// A fresh world, an in-memory preference store and reset level statics for every test, plus
// small builders for in-memory scenes and templates.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/ads/ad_adapters.h"
#include "game/audio/audio_types.h"
#include "game/core/core_types.h"
#include "game/core/game_data.h"
#include "game/core/game_manager.h"
#include "game/core/singleton.h"
#include "game/enemies/cover_types.h"
#include "game/enemies/damage_types.h"
#include "game/enemies/enemy_bullet_mover.h"
#include "game/enemies/enemy_movement1.h"
#include "game/enemies/enemy_spawner.h"
#include "game/enemies/soldier_types.h"
#include "game/menus/level_select_types.h"
#include "game/menus/menu_types.h"
#include "game/player/in_game_gui.h"
#include "game/player/player_health_types.h"
#include "game/promotion/promo_config.h"
#include "game/scenery/scenery_types.h"
#include "game/store/store_types.h"
#include "game/store/weapon_selection_types.h"
#include "game/tutorial/tutorial.h"
#include "game/vehicles/explosive_types.h"
#include "game/vehicles/heli_types.h"
#include "game/vehicles/route_types.h"
#include "game/weapon/gun.h"
#include "game/weapon/gun_handdle.h"
#include "platform/app/engine_systems.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace gametest {

using nlohmann::json;

// The content folder the game ships, as the test runner names it.
inline std::string shipped_content_dir() {
    const char* dir = std::getenv("SNIPER_CONTENT");
    return dir && *dir ? dir : "content";
}

inline json ref(int id) {
    return json{{"ref", id}};
}

// A point object with a local id at a position.
inline json point(int id, const std::string& name, float x, float y, float z) {
    return json{{"id", id}, {"name", name}, {"position", {x, y, z}}};
}

// The ad requests the screens made since the test began.
inline int interstitial_requests() {
    return game::ad_stats().requests[static_cast<int>(game::SupportedAdTypes::Interstitial)];
}
inline int banner_requests() {
    return game::ad_stats().requests[static_cast<int>(game::SupportedAdTypes::Banner)];
}

// Notes the cue and hand-over messages that reach its object, in order.
class cue_probe : public engine::Component {
  public:
    std::vector<std::string> heard;
    int count(const std::string& m) const {
        return static_cast<int>(std::count(heard.begin(), heard.end(), m));
    }
    void custom_start() { heard.push_back("custom_start"); }
    void play_kill_them_all() { heard.push_back("play_kill_them_all"); }
    void play_mission_accomplished() { heard.push_back("play_mission_accomplished"); }
    void play_generic_mission_fail() { heard.push_back("play_generic_mission_fail"); }
    void play_wave_sound() { heard.push_back("play_wave_sound"); }
    void increase_speed() { heard.push_back("increase_speed"); }
    static void reflect(engine::Reflect<cue_probe>& r) {
        r.on<&cue_probe::custom_start>("custom_start");
        r.on<&cue_probe::play_kill_them_all>("play_kill_them_all");
        r.on<&cue_probe::play_mission_accomplished>("play_mission_accomplished");
        r.on<&cue_probe::play_generic_mission_fail>("play_generic_mission_fail");
        r.on<&cue_probe::play_wave_sound>("play_wave_sound");
        r.on<&cue_probe::increase_speed>("increase_speed");
    }
};

class GameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Everything the shipped scenes and templates name, as the game registers it.
        engine::register_engine_types();
        game::register_damage_types();
        game::register_player_health_types();  // the level scene's player takes damage
        game::register_weapon_types();
        game::register_core_types();
        game::register_spawner_types();
        game::register_ads_types();
        game::register_player_types();
        game::register_cover_types();
        game::register_soldier_types();
        game::register_scenery_types();
        game::register_audio_types();
        game::register_tutorial_types();
        game::register_explosive_types();
        game::register_heli_types();
        game::register_route_types();
        game::register_menu_types();
        game::register_level_select_types();
        game::register_weapon_selection_types();
        game::register_store_types();
        engine::register_types<cue_probe>();
        engine::Prefs::set_instance(std::make_unique<engine::Prefs>(":memory:"));
        engine::Log::set_echo(false);
        engine::Log::clear();
        world = std::make_unique<engine::World>();
        world->make_current();
        world->random().seed(7);
        game::GameManager::level_no = 0;
        game::GameManager::reset_level_counters();
        game::game_data::is_game_end = false;
        // The slot outlives a test's world; the game itself has only the one world.
        game::Singleton<game::game_data>::set_mInstance(nullptr);
        game::enemy_spawner::max_rockets = 0;
        game::enemy_movement1::field_alarmed = false;
        game::Gun::flag_alarmed = false;
        game::ad_stats() = {};
        use_no_promotion_servers();
    }
    void TearDown() override {
        world.reset();
        game::enemy_bullet_mover::on_fired = nullptr;  // a test's shot watcher goes with it
        engine::Log::set_echo(true);
    }

    // The shipped promotion settings without their servers: no test reaches outside.
    static void use_no_promotion_servers() {
        game::promo::reset_config();
        game::promo::PromoConfig c = game::promo::config(shipped_content_dir());
        c.local_server = c.global_server = c.geo_primary = c.geo_secondary = "";
        game::promo::set_config(c);
    }

    engine::Prefs& prefs() { return engine::Prefs::instance(); }
    engine::SceneManager& scenes() { return world->scenes(); }
    void add_scene(const std::string& name, const json& objects) {
        scenes().add_scene_source(name, json{{"objects", objects}}.dump());
    }
    void add_template(const std::string& name, const json& root) {
        scenes().add_template_source(name, root.dump());
    }
    // A template by name, as a scene file's field would hold it; it must exist.
    engine::TemplateRef templ(const std::string& name) {
        engine::TemplateRef r;
        std::string error;
        r.tpl = scenes().find_template(name, error);
        r.name = name;
        EXPECT_NE(r.tpl, nullptr) << error;
        return r;
    }
    void load(const std::string& name) {
        ASSERT_TRUE(scenes().load_now(name)) << name << ": " << [] {
            std::string lines;
            for (const std::string& l : engine::Log::last(3))
                lines += l + "\n";
            return lines;
        }();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world->step(1.0f / 60);
    }
    std::size_t tagged(const char* tag) const {
        return world->objects_with_tag(engine::NameId(tag)).size();
    }
    std::vector<engine::GameObject*> all_tagged(const char* tag) const {
        std::vector<engine::GameObject*> out;
        world->find_all_with_tag(engine::NameId(tag), out);
        return out;
    }

    // An object with a tag and a cue_probe.
    cue_probe* add_probe(const char* name, const char* tag) {
        engine::GameObject& o = world->create(name);
        o.set_tag(tag);
        return o.add_component<cue_probe>();
    }

    // Scenes and templates from the shipped content folder.
    void use_shipped_content() { scenes().set_content_dir(shipped_content_dir()); }

    std::unique_ptr<engine::World> world;
};

// The shipped scenes with the engine's systems (input, widgets, physics, audio), for tests
// that tap through them.
class ShippedScenesTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        use_shipped_content();
        systems = std::make_unique<engine::EngineSystems>(*world, true);
    }
    void TearDown() override {
        systems.reset();
        GameTest::TearDown();
    }
    std::unique_ptr<engine::EngineSystems> systems;
};

}  // namespace gametest
