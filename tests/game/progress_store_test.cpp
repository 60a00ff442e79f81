// The first scene's start-up, the first-run defaults, the player data singleton and the key
// table.

#include <variant>

#include "game/ads/advertisements.h"
#include "game/core/pref_keys.h"
#include "game/core/preloadingscene.h"
#include "game/core/purchases.h"
#include "game/core/singleton.h"
#include "game_fixture.h"
#include "platform/scene/reflect.h"

namespace gametest {
namespace {

using game::preloadingscene;

// Stands in for the date check and notes what the start-up asks of it.
class date_check_probe : public engine::Component {
  public:
    // The year starts at 2016, so a call that sets 2010 shows as a change.
    int expected_year = 2016;
    int checks = 0;
    void set_expected_year(int y) { expected_year = y; }
    void Check_For_Release() { ++checks; }
    // The start-up code cannot know a type made up for this test, so it can reach the probe only
    // through the names registered here. A misspelt name would leave the counters untouched.
    static void reflect(engine::Reflect<date_check_probe>& r) {
        r.on<&date_check_probe::set_expected_year>("set_expected_year");
        r.on<&date_check_probe::Check_For_Release>("Check_For_Release");
    }
};

// Fixture for the first scene. It registers the probe and a one-object main menu for the start-up
// to load, and leaves the first scene itself to make_first_scene, so that a test can choose the
// rate-us flag and the timer.
class StartUp : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // Has to come before a scene that names date_check_probe is loaded, since the loader finds
        // component types by name.
        engine::register_types<date_check_probe>();
        add_scene("main_menu", json::array({{{"name", "Menu"}}}));
    }
    // The first scene; `timer` > 0 gives the loading panel its own timer.
    void make_first_scene(bool rate_us, float timer = 0) {
        // The panel begins inactive, so a test that later finds it knows the start-up has switched
        // it on.
        json panel = {{"id", 3}, {"name", "LoadingPanel"}, {"active", false}};
        if (timer > 0) {
            // The timer component points back at object 1, the start-up, because it is the one
            // that calls for the menu when its time is over. With timer 0 the component is left
            // out and nothing but the test itself releases the menu.
            panel["components"] = json::array({{{"type", "fake_loading"},
                                                {"timeToLoad", timer},
                                                {"preloadingscene_script", ref(1)}}});
        }
        // The ids tie the scene together: object 1 refers to the panel (3), the dialog (4) and the
        // date check (5). An id changed here has to change in the matching ref as well.
        add_scene("first",
                  json::array({{{"id", 1},
                                {"name", "StartUp"},
                                {"components", json::array({{{"type", "preloadingscene"},
                                                             {"can_show_direct_rate_us", rate_us},
                                                             {"loading_panel", ref(3)},
                                                             {"dialog", ref(4)},
                                                             {"date_checker", ref(5)}}})}},
                               panel,
                               {{"id", 4}, {"name", "ConsentDialog"}, {"active", false}},
                               {{"id", 5},
                                {"name", "DateCheck"},
                                {"components", json::array({{{"type", "date_check_probe"}}})}}}));
    }
    // Looks the component up afresh on each call, because loading a scene again replaces it.
    preloadingscene* startup() { return world->find_object_of_type<preloadingscene>(); }
    static int expected_first_coins() {
        return preloadingscene::is_development_build() ? 999999 : 10;
    }
};

TEST_F(StartUp, FreshStoreHoldsTheFirstRunDefaults) {
    // yes_no_rate_us is the one value that follows the scene's flag: 1 when it is true, -1 when it
    // is false.
    for (bool rate_us : {true, false}) {
        SCOPED_TRACE(rate_us ? "rate us shown directly" : "rate us not shown directly");
        // A new store for each pass. With the old one the second pass would find its keys already
        // there and keep the values of the first.
        engine::Prefs::set_instance(std::make_unique<engine::Prefs>(":memory:"));
        make_first_scene(rate_us);
        load("first");
        frames(1);

        struct IntKey {
            std::string key;
            int value;
        };
        // The values a fresh store must hold after one frame. UserConsent is not a default but the
        // consent that the start-up records.
        const std::vector<IntKey> ints = {
            {"level_no_1_fail_count", 1},
            {"level_no_2_fail_count", 1},
            {"level_no_3_fail_count", 1},
            {"level_no_4_fail_count", 1},
            {"level_no_5_fail_count", 1},
            {"Admob_ad_count", 1},
            {"Unity_ad_count", 1},
            {"Home_ad_count", 1},
            {"Reward_ad_count", 1},
            {"level_start_count", 1},
            {"consent", -1},
            {"total_coins", expected_first_coins()},
            {"air_strike_count", 3},
            {"medic_pack_count", 3},
            {"yes_no_rate_us", rate_us ? 1 : -1},
            {"rocket_count", 3},
            {"grenade_count", 2},
            {"tut", 0},
            {"rate_us_pressed", 0},
            {"subtitles", 1},
            {"UserConsent", 1},
        };
        for (const auto& [key, value] : ints) {
            // The fallback 12345 matches no value in the table, so a missing key cannot pass as a
            // stored one, not even where the expected value is 0.
            EXPECT_TRUE(prefs().has_key(key)) << key;
            EXPECT_EQ(prefs().get_int(key, 12345), value) << key;
        }
        // These five floats and which_country are the 6 added to the table's size in the count
        // below: 21 + 6 = 27 keys. A new default needs a line here or in the table, or that count
        // fails.
        EXPECT_FLOAT_EQ(prefs().get_float("sen_value"), 0.5f);
        EXPECT_FLOAT_EQ(prefs().get_float("sound_value"), 0.5f);
        EXPECT_FLOAT_EQ(prefs().get_float("music_value"), 0.5f);
        EXPECT_FLOAT_EQ(prefs().get_float("fake_loading_time_factor"), 6.0f);
        EXPECT_FLOAT_EQ(prefs().get_float("level_end_total_fps"), 60.0f);
        EXPECT_TRUE(prefs().has_key("which_country"));
        EXPECT_EQ(prefs().get_string("which_country", "x"), "");
        // Nothing beyond the defaults and the recorded consent.
        EXPECT_EQ(prefs().all().size(), ints.size() + 6);
    }
}

TEST_F(StartUp, SecondStartLeavesEveryValueUnchanged) {
    // A store from earlier play: every first-run key already holds a value of its own,
    // including a spent coin balance of 0.
    for (int level = 1; level <= 5; ++level)
        prefs().set_int(game::keys::level_fail_count(level), 9);
    // 7 and the 9 above differ from the defaults of these keys (1, 2 or 3), so a default written
    // over them would show.
    for (auto key : {"Admob_ad_count", "Unity_ad_count", "Home_ad_count", "Reward_ad_count",
                     "level_start_count", "air_strike_count", "medic_pack_count", "rocket_count",
                     "grenade_count"}) {
        prefs().set_int(key, 7);
    }
    // Zero is the telling case: a start-up that took 0 for "not set" would hand out the first
    // coins again.
    prefs().set_int("total_coins", 0);
    prefs().set_int("consent", 5);
    prefs().set_int("yes_no_rate_us", 0);
    prefs().set_int("tut", 3);
    prefs().set_int("rate_us_pressed", 1);
    prefs().set_int("subtitles", 0);  // captions switched off earlier stay off
    // Already 1, the value the start-up records, so writing it once more leaves the store equal to
    // the snapshot.
    prefs().set_int("UserConsent", 1);
    prefs().set_string("which_country", "Germany");
    for (auto key : {"fake_loading_time_factor", "level_end_total_fps", "sen_value", "sound_value",
                     "music_value"}) {
        prefs().set_float(key, 0.25f);
    }
    // The whole store is compared, so an added or removed key fails the test just as a changed
    // value does.
    const auto before = prefs().all();

    make_first_scene(true);
    load("first");
    frames(3);
    EXPECT_EQ(prefs().all(), before);
    EXPECT_EQ(prefs().get_int("total_coins", -1), 0);
}

TEST_F(StartUp, RecordsConsentStartsTheAdsAndShowsTheLoadingPanel) {
    make_first_scene(true);
    load("first");
    frames(1);
    EXPECT_EQ(prefs().get_int("UserConsent"), 1);
    EXPECT_TRUE(game::Advertisements::initialized);
    game::Advertisements* ads = game::Advertisements::Instance();
    ASSERT_NE(ads, nullptr);
    EXPECT_TRUE(ads->UserConsentWasSet());
    // The ads object is made during the first scene but has to outlive the change to the main
    // menu.
    EXPECT_TRUE(ads->game_object().survives_scene_load());
    EXPECT_EQ(ads->game_object().name(), "MobieAdsScripts");
    // The lookup by name passes over inactive objects. The panel was inactive in the scene, so
    // finding it proves that it was switched on.
    EXPECT_TRUE(world->find("LoadingPanel") != nullptr);
    EXPECT_EQ(world->find("ConsentDialog"), nullptr);  // hidden: consent is on record
}

TEST_F(StartUp, MainMenuComesInOnlyWhenNowStartIsCalled) {
    make_first_scene(true);
    load("first");
    // About two seconds, far more than the load needs, so what holds the menu back is the missing
    // release and not the loading time.
    frames(120);
    EXPECT_EQ(scenes().active_scene(), "first");
    ASSERT_NE(startup()->asyncOperation, nullptr);
    // A load that may not activate its scene yet stops at 0.9; the rest follows once it is
    // released.
    EXPECT_FLOAT_EQ(startup()->asyncOperation->progress(), 0.9f);

    startup()->now_start();
    frames(1);
    EXPECT_EQ(scenes().active_scene(), "main_menu");
}

TEST_F(StartUp, NowStartBeforeTheLoadBeginsIsKept) {
    make_first_scene(true);
    load("first");
    // No load exists yet that could be released, so the request must be remembered until the
    // start-up begins one.
    startup()->now_start();  // before the start-up has run at all
    frames(5);
    EXPECT_EQ(scenes().active_scene(), "main_menu");
}

TEST_F(StartUp, LoadingPanelReleasesTheMenuAfterItsTime) {
    make_first_scene(true, 0.5f);
    load("first");
    // At 60 frames a second 0.5 s is 30 frames: after 29 the first scene still stands, and after
    // 32 the menu is in.
    frames(29);
    EXPECT_EQ(scenes().active_scene(), "first");
    frames(3);
    EXPECT_EQ(scenes().active_scene(), "main_menu");
}

TEST_F(StartUp, DevelopmentSettings) {
    make_first_scene(true);
    load("first");
    // No frame has run since the load, so what the start-up does in its first frame cannot disturb
    // the calls below.
    preloadingscene* s = startup();
    auto* probe = world->find("DateCheck")->get_component<date_check_probe>();
    // A development build may already have reached the probe while the scene was created, so both
    // fields go back to known values before counting.
    probe->checks = 0;
    probe->expected_year = 2016;

    s->doNotIncreaseCoins = false;
    s->MakeTestingModeEnable();
    EXPECT_EQ(s->default_coins, 999999);
    EXPECT_TRUE(s->can_ignour_country);
    EXPECT_EQ(probe->expected_year, 2010);
    EXPECT_EQ(probe->checks, 1);

    // With both flags set the same call gives 20 coins and does not touch the date check, so the
    // count stays at 1.
    s->doNotIncreaseCoins = true;
    s->doNotAlterDateChecker = true;
    s->MakeTestingModeEnable();
    EXPECT_EQ(s->default_coins, 20);
    EXPECT_EQ(probe->checks, 1);  // left alone

    // This build's own choice, made at creation.
    make_first_scene(true);
    // Loading again gives a new component without the fields changed by hand above.
    load("first");
    frames(1);
    EXPECT_EQ(startup()->default_coins, expected_first_coins());
    EXPECT_EQ(preloadingscene::ignore_country, preloadingscene::is_development_build());
}

using PlayerData = GameTest;

// ---- buying ---------------------------------------------------------------------------

TEST_F(PlayerData, ABuyTakesThePriceAndGivesTheGoodsOnlyWhenTheCoinsReach) {
    // The list of purchases belongs to the process and not to the store, so entries of an earlier
    // test would upset the size check.
    game::clear_purchases();
    prefs().set_int("total_coins", 100);
    const auto rockets = [&] {
        prefs().set_int("rocket_count", prefs().get_int("rocket_count") + 3);
    };
    EXPECT_TRUE(game::buy("rocket_pack", 100, rockets));  // the exact price
    // The balance is now 0, so the sale is refused and the goods callback does not run.
    EXPECT_FALSE(game::buy("rocket_pack", 100, rockets));
    // A negative price has to be refused outright: 0 coins do cover -5, and taking it would raise
    // the balance to 5.
    EXPECT_FALSE(game::buy("bad", -5, rockets));
    EXPECT_EQ(prefs().get_int("total_coins", -1), 0);
    // Three rockets mean the callback ran once in three attempts.
    EXPECT_EQ(prefs().get_int("rocket_count"), 3);
    ASSERT_EQ(game::purchases().size(), 1u);
    EXPECT_EQ(game::purchases()[0].item, "rocket_pack");
    EXPECT_EQ(game::purchases()[0].price, 100);
    game::clear_purchases();
}

// ---- game_data and Singleton ------------------------------------------------------------

TEST_F(PlayerData, WeaponNumberIsWrittenOnFirstRead) {
    game::game_data* d = game::game_data::Instance();
    ASSERT_NE(d, nullptr);
    // Creating the instance reads the store but does not write the selection; the first get does.
    EXPECT_FALSE(prefs().has_key("weapon_sel_1"));
    EXPECT_EQ(d->get_ist_weapon_no(), 1);
    EXPECT_EQ(prefs().get_int("weapon_sel_1", -1), 1);
    d->set_ist_weapon_no(4);
    EXPECT_EQ(d->get_ist_weapon_no(), 4);
}

TEST_F(PlayerData, UpgradeLevelsOfTheSelectedWeapon) {
    game::game_data* d = game::game_data::Instance();
    // The getters build their key from the selected weapon, so from here on they read
    // weapon_2_damage and its siblings.
    d->set_ist_weapon_no(2);
    EXPECT_EQ(d->get_ist_damage(), 1);
    EXPECT_FALSE(prefs().has_key("weapon_2_damage"));  // read, never written
    prefs().set_int("weapon_2_damage", 3);
    prefs().set_int("weapon_2_clipsize", 2);
    prefs().set_int("weapon_1_stability", 3);  // another weapon's
    EXPECT_EQ(d->get_ist_damage(), 3);
    EXPECT_EQ(d->get_ist_clipsize(), 2);
    // Nothing is stored for weapon 2's stability, so the answer is 1 and not the 3 that belongs to
    // weapon 1.
    EXPECT_EQ(d->get_ist_stability(), 1);
    EXPECT_EQ(d->ist_damage, 1);  // the fields are the weapon screen's to fill
}

// A level started straight from the command line never passes the weapon screen: the gun
// still gets what the player bought for the selected rifle.
TEST_F(PlayerData, AFreshInstanceStartsWithTheStoredLevelsOfTheSelectedRifle) {
    // The store must be filled before Instance is called, because the new object copies the levels
    // into its fields when it is made.
    prefs().set_int("weapon_sel_1", 2);
    prefs().set_int("weapon_2_damage", 3);
    prefs().set_int("weapon_2_clipsize", 2);
    prefs().set_int("weapon_1_stability", 3);  // another rifle's
    game::game_data* d = game::game_data::Instance();
    EXPECT_EQ(d->ist_damage, 3);
    EXPECT_EQ(d->ist_clip_size, 2);
    EXPECT_EQ(d->zoom, 1);
}

TEST_F(PlayerData, SameInstanceFromTwoScenesInTurn) {
    add_scene("a", json::array({{{"name", "A"}}}));
    add_scene("b", json::array({{{"name", "B"}}}));
    load("a");
    game::game_data* first = game::game_data::Instance();
    // A mark set by hand: a second instance would not carry it.
    first->ist_damage = 3;
    EXPECT_EQ(first->game_object().name(), "game_data");
    EXPECT_TRUE(first->game_object().survives_scene_load());
    load("b");
    EXPECT_EQ(game::game_data::Instance(), first);
    EXPECT_EQ(game::game_data::Instance()->ist_damage, 3);
}

TEST_F(PlayerData, OneInTheSceneIsAdoptedAndRenamed) {
    add_scene(
        "a",
        json::array({{{"name", "Holder"},
                      {"components", json::array({{{"type", "game_data"}, {"ist_damage", 4}}})}}}));
    load("a");
    game::game_data* d = game::game_data::Instance();
    EXPECT_EQ(d->ist_damage, 4);
    EXPECT_EQ(d->game_object().name(), "game_data");
    // An adopted object stays an ordinary part of its scene. Only an instance that the singleton
    // makes itself is kept across scene loads.
    EXPECT_FALSE(d->game_object().survives_scene_load());
    EXPECT_EQ(game::game_data::Instance(), d);
}

TEST_F(PlayerData, DuplicatesAreAllDestroyedAndReplaced) {
    json two = json::array();
    for (const char* name : {"First", "Second"}) {
        two.push_back({{"name", name},
                       {"components", json::array({{{"type", "game_data"}, {"ist_damage", 5}}})}});
    }
    add_scene("a", two);
    load("a");
    game::game_data* d = game::game_data::Instance();
    EXPECT_TRUE(engine::Log::contains(
        "You have more than one game_data in the scene. You only need 1, it's a singleton!"));
    // Both duplicates carry 5, so 1 shows that the instance is a new one and neither of them.
    EXPECT_EQ(d->ist_damage, 1);
    EXPECT_TRUE(d->game_object().survives_scene_load());
    // Destruction takes effect with the frame, so the names are looked up after one has run.
    frames(1);
    EXPECT_EQ(world->find("First"), nullptr);
    EXPECT_EQ(world->find("Second"), nullptr);
    EXPECT_EQ(world->find_objects_of_type<game::game_data>().size(), 1u);
    EXPECT_EQ(game::game_data::Instance(), d);
}

TEST_F(PlayerData, SlotCanBeSetByHand) {
    engine::GameObject& o = world->create("Chosen");
    auto* mine = o.add_component<game::game_data>();
    game::Singleton<game::game_data>::set_mInstance(mine);
    EXPECT_EQ(game::game_data::Instance(), mine);
    world->destroy(o);
    frames(1);
    // The slot was last set to the destroyed object. Instance has to notice that it is gone and
    // make another instead of handing it out.
    game::game_data* fresh = game::game_data::Instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->game_object().name(), "game_data");
}

// ---- the key table -----------------------------------------------------------------------

TEST_F(StartUp, EveryStoredKeyIsInTheTableWithItsType) {
    make_first_scene(true);
    load("first");
    frames(1);
    // Reading the weapon number stores weapon_sel_1, which brings that key into the check too.
    game::game_data::Instance()->get_ist_weapon_no();
    for (const auto& [key, value] : prefs().all()) {
        const game::keys::KeyInfo* info = game::keys::find_key(key);
        ASSERT_NE(info, nullptr) << key;
        // The enum's numbers double as positions in the store's variant, so KeyType and the
        // variant's alternatives must keep the same order.
        const auto want = static_cast<std::size_t>(info->type);
        EXPECT_EQ(value.index(), want) << key;
        // total_coins depends on the build and yes_no_rate_us on the scene's flag, so neither can
        // be held against a fixed value in the table.
        if (info->first_run && info->type == game::keys::KeyType::Int && key != "total_coins" &&
            key != "yes_no_rate_us") {
            EXPECT_EQ(std::get<int>(value), info->int_value) << key;
        }
    }
    // N in a table name stands for a number of any length, here 12. Letters in that place do not
    // match.
    EXPECT_EQ(game::keys::find_key("weapon_12_damage")->name, "weapon_N_damage");
    EXPECT_EQ(game::keys::find_key("weapon_x_damage"), nullptr);
}

}  // namespace
}  // namespace gametest
