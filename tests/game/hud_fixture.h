/*
 * Gives a test a whole HUD with one call and lets it look at the result from outside. build()
 * writes the stock counts to the prefs, makes the objects, links them into InGameGUI and runs one
 * frame, so the components start with everything in place. A test then presses buttons through
 * gui, hurts the player with hit() and reads labels, active flags, prefs and the messages the
 * probes heard. Static game flags outlive a world, which is why SetUp and TearDown set them back;
 * fresh_world() swaps the world alone, and build() has to follow it.
 */
#pragma once
// A level's HUD built in code on top of a tiny level scene: the HUD object with its panels,
// labels and looks, the in-level store, a player with real health, a main camera and a gun
// that note what they are told, and an air strike jet template.

#include <string>
#include <vector>

#include "game/ads/advertisements.h"
#include "game/audio/audio_settings.h"
#include "game/player/hud_stand_ins.h"
#include "game/player/in_game_gui.h"
#include "game/player/loading_panel.h"
#include "game/player/player_damage_controller.h"
#include "game/player/store_item_controller.h"
#include "game/player/success_animator.h"
#include "game/promotion/share.h"
#include "game/store/store_selection.h"
#include "game/weapon/gun.h"
#include "game_fixture.h"
#include "platform/render/camera.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

namespace gametest {

// Notes the messages the HUD sends to the camera, the player and the gun.
class hud_probe : public engine::Component {
  public:
    std::vector<std::string> heard;
    // Matches whole names, spelled as the message and not as the method: switch_gun() files
    // SwitchGun.
    int count(const std::string& m) const {
        return static_cast<int>(std::count(heard.begin(), heard.end(), m));
    }
    void click() { heard.push_back("Click"); }
    void play_click_sound() { heard.push_back("play_click_sound"); }
    void play_request_air_strike() { heard.push_back("play_request_air_strike"); }
    void play_mission_accomplish_sound() { heard.push_back("play_mission_accomplish_sound"); }
    void switch_gun() { heard.push_back("SwitchGun"); }
    void reload() { heard.push_back("Reload"); }
    static void reflect(engine::Reflect<hud_probe>& r) {
        r.on<&hud_probe::click>("Click");
        r.on<&hud_probe::play_click_sound>("play_click_sound");
        r.on<&hud_probe::play_request_air_strike>("play_request_air_strike");
        r.on<&hud_probe::play_mission_accomplish_sound>("play_mission_accomplish_sound");
        r.on<&hud_probe::switch_gun>("SwitchGun");
        r.on<&hud_probe::reload>("Reload");
    }
};

class HudTest : public GameTest {
  protected:
    // Four different colours stand in for sprites, so comparing an image's colour tells which look
    // was put on it.
    static constexpr engine::Color kRed{0.9f, 0.1f, 0.1f, 1};
    static constexpr engine::Color kBlue{0.1f, 0.4f, 0.9f, 1};
    static constexpr engine::Color kRocketLook{0.8f, 0.6f, 0.1f, 1};
    static constexpr engine::Color kRifleLook{0.2f, 0.6f, 0.3f, 1};

    void SetUp() override {
        GameTest::SetUp();
        engine::register_types<hud_probe>();
        game::GameManager1::isSoundMute = false;
        game::GameManager1::isMusicMute = false;
        game::GameManager1::make_weapon_selection = false;
        game::read_date::dev_release = false;
        game::Gun::head_shot_count = 0;
        add_sources();
    }
    // The jet, the level scene (loaded) and the main menu, in the current world.
    void add_sources() {
        // The tag lets a test find the jet once an air strike has brought it in. build() looks the
        // template up by name, so this has to run first.
        add_template("t_jet", {{"name", "Jet"}, {"tag", "jet"}});
        add_scene("level", json::array({{{"name", "Ground"}}}));
        add_scene("main_menu", json::array({{{"name", "Menu"}, {"tag", "main_menu"}}}));
        load("level");
    }
    // A new world for the next case of a table.
    void fresh_world() {
        // The pointers that build() filled in still point into the old world afterwards and must
        // not be used before build() runs again. The prefs are not reset here, but build()
        // rewrites the four stock counts.
        world = std::make_unique<engine::World>();
        world->make_current();
        // A fixed seed keeps random choices the same from run to run.
        world->random().seed(7);
        add_sources();
    }
    void TearDown() override {
        game::read_date::dev_release = false;
        game::GameManager1::make_weapon_selection = false;
        game::Gun::head_shot_count = 0;
        GameTest::TearDown();
    }

    engine::GameObject& make(const char* name, engine::GameObject* parent = nullptr,
                             bool active = true) {
        engine::GameObject& o = world->create(name, parent);
        // Switched before the caller adds components, so those of a hidden panel join an object
        // that is already inactive.
        o.set_active(active);
        return o;
    }
    engine::GameObject& label(const char* name, engine::GameObject* parent = nullptr) {
        engine::GameObject& o = make(name, parent);
        o.add_component<engine::Text>();
        return o;
    }
    // An inactive object whose image serves just as a source to copy from.
    engine::GameObject& look(const char* name, engine::Color c) {
        engine::GameObject& o = make(name, nullptr, false);
        o.add_component<engine::Image>()->color = c;
        return o;
    }
    // The reference must be alive and its object must have a Text.
    static std::string text_of(const engine::ObjectRef& ref) {
        return ref.get()->get_component<engine::Text>()->text();
    }
    // The object's own flag, whatever its parents say: a label can count as active inside a hidden
    // panel.
    static bool active(const engine::ObjectRef& ref) { return ref.get()->active_self(); }

    // The whole HUD with these stocks; runs the first frame.
    void build(int air_strikes = 1, int med_kits = 1, int rockets = 3) {
        // Written before the components exist, because the HUD takes its counts from the prefs
        // when it starts. A shield count of 0 keeps the armour label hidden at first.
        prefs().set_int("air_strike_count", air_strikes);
        prefs().set_int("medic_pack_count", med_kits);
        prefs().set_int("rocket_count", rockets);
        prefs().set_int("shield_count", 0);

        engine::GameObject& cam = make("MainCamera");
        cam.set_tag("MainCamera");
        cam.add_component<engine::Camera>();
        // The probe, not the engine's Camera: tests ask it which sounds were requested.
        camera = cam.add_component<hud_probe>();

        engine::GameObject& p = make("Player");
        p.set_tag("Player");
        // Off the origin on all three axes, so the air strike test can tell a place relative to
        // the player from a fixed one: it expects the jet at (-6, 4, -20).
        p.transform().set_position({4, 6, -20});
        player = p.add_component<game::player_damage_controller>();
        player_probe = p.add_component<hud_probe>();

        engine::GameObject& g = make("Rifle");
        g.set_tag("gun");
        gun = g.add_component<hud_probe>();

        engine::GameObject& h = make("InGameGUI");
        h.set_tag("ingamegui");
        gui = h.add_component<game::InGameGUI>();
        manager = h.add_component<game::GameManager>();

        engine::GameObject& play = make("PlayPanel", &h);
        gui->ingame_penel = &play;
        engine::GameObject& bar = make("HealthFill", &play);
        bar.add_component<engine::Image>()->image_type = engine::ImageType::Filled;
        gui->health_img = &bar;
        gui->red_health = &look("HealthRed", kRed);
        gui->blue_health = &look("HealthBlue", kBlue);
        gui->health_value_count = &label("HealthValue", &play);
        engine::GameObject& armour = make("Armour", &play, false);
        gui->armour_label = &armour;
        gui->armour_value_count = &label("ArmourValue", &armour);
        gui->enemies_killed_count = &label("Kills", &play);
        gui->air_strike_count = &label("AirStrikes", &play);
        gui->medi_kit_count = &label("MedKits", &play);
        gui->rocket_count_left = &make("RocketCounter", &play, false);
        gui->rocket_count = &label("Rockets", gui->rocket_count_left.get());
        gui->out_of_rockets = &make("OutOfRockets", &play, false);
        gui->cross = &make("Cross", &play, false);
        engine::GameObject& sw = make("Switch", &play);
        // The button starts with the launcher's look, meaning the next press offers the launcher.
        sw.add_component<engine::Image>()->color = kRocketLook;
        gui->but = &sw;
        gui->rocket_sprite = &look("SwitchRocket", kRocketLook);
        // InGameGUI gets no link to the rifle look; it is kept here for the weapon switch test to
        // hand to sprite_swap.
        rifle_look = &look("SwitchRifle", kRifleLook);

        gui->pause_panel = &make("PausePanel", &h, false);
        gui->adv_obj = &make("AdArea", &h, false);
        engine::GameObject& success = make("SuccessPanel", &h, false);
        gui->level_success_panel = &success;
        auto* anim = success.add_component<game::Success_animator>();
        anim->level_obj = &make("Cleared", &success, false);
        anim->disable = {&make("Decoration", &success)};
        gui->game_end_total_coins = &label("Coins", &success);
        gui->game_end_headshot_count = &label("HeadShots", &success);
        gui->game_end_enimies_killed_count = &label("EndKills", &success);
        gui->level_fail_panel = &make("FailPanel", &h, false);
        engine::GameObject& doubled = make("DoubledPanel", &h, false);
        gui->doubled_panel = &doubled;
        gui->double_coins_text = &label("DoubledCoins", &doubled);
        engine::GameObject& store_panel = make("StorePanel", &h, false);
        store = store_panel.add_component<game::store_selection>();
        gui->store_panel = &store_panel;
        engine::GameObject& loading = make("LoadingPanel", &h, false);
        loading.add_component<game::loading_text>();
        gui->loading_obj = &loading;
        make("Share").add_component<game::Share>();

        engine::GameObject& s = make("StoreItemController");
        s.set_tag("store_item_controller");
        controller = s.add_component<game::store_item_controller>();
        std::string err;
        controller->jet.tpl = scenes().find_template("t_jet", err);
        controller->jet.name = "t_jet";
        frames(1);
    }

    // Goes through the real player, who reports the damage on to the HUD; calling
    // gui->health_changes() directly skips that step.
    void hit(float d) { player->game_object().send_message("make_damage", engine::Value(d)); }
    game::Advertisements* ads() { return game::Advertisements::Instance(); }

    // Set by build() and null before it. The world owns what they point to.
    game::InGameGUI* gui = nullptr;
    game::GameManager* manager = nullptr;
    game::store_item_controller* controller = nullptr;
    game::store_selection* store = nullptr;
    game::player_damage_controller* player = nullptr;
    hud_probe* camera = nullptr;
    hud_probe* player_probe = nullptr;
    hud_probe* gun = nullptr;
    engine::GameObject* rifle_look = nullptr;
};

}  // namespace gametest
