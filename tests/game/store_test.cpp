// The power-up store in the shipped menu and level: buying by taps on the packs, the count
// labels after a purchase, time standing still in a level's store, PLAY and BACK, and a
// purchase that the process does not survive.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../prefs/full_disk_vfs.h"
#include "game/ads/advertisements.h"
#include "game/bot/shooting_bot.h"
#include "game/core/game_data.h"
#include "game/core/names.h"
#include "game/core/preloadingscene.h"
#include "game/core/purchases.h"
#include "game/store/panel_animations.h"
#include "game/store/store_selection.h"
#include "game_fixture.h"
#include "hud_fixture.h"
#include "platform/app/engine_systems.h"
#include "platform/input/input_system.h"
#include "platform/net/http.h"
#include "platform/services/test_ad_network.h"
#include "platform/ui/text.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;

const std::string kMenuStore = "MenuCanvas/StorePanel/";
const std::string kHud = "InGameGUI/HUDOverlay/";
const std::string kLevelStore = kHud + "StorePanel/";

class Store : public ShippedScenesTest {
  protected:
    void SetUp() override {
        ShippedScenesTest::SetUp();
        game::clear_purchases();
    }
    void TearDown() override {
        game::set_purchase_seam(nullptr);
        game::clear_purchases();
        ShippedScenesTest::TearDown();
    }
    void tap(const std::string& path) {
        ASSERT_TRUE(systems->input().script().tap_object(path)) << path;
        frames(3);
    }
    bool shown(const std::string& path) {
        engine::GameObject* o = world->find(path);
        return o != nullptr && o->active_in_hierarchy();
    }
    std::string label(const std::string& path) {
        engine::GameObject* o = world->find(path);
        auto* t = o != nullptr ? o->get_component<engine::Text>() : nullptr;
        return t != nullptr ? t->text() : "<no label at " + path + ">";
    }
    // The main menu with the store open after level 1 was picked.
    void open_menu_store() {
        load("main_menu");
        frames(2);
        tap("MenuCanvas/MainPanel/PlayButton");
        tap("MenuCanvas/LevelSelection/LevelList/Track/Content/Level1");
        ASSERT_TRUE(shown("MenuCanvas/StorePanel"));
    }
    // Level 1 in play, past its start panel.
    void start_level() {
        game::GameManager::level_no = 1;
        load("assult_scene");
        frames(2);
        tap(game::ShootingBot::kStartButton);
        ASSERT_EQ(world->time().time_scale, 1.0f);
    }
    const game::purchase_meta& meta(const std::string& button) {
        engine::GameObject* o = world->find(button);
        EXPECT_NE(o, nullptr) << button;
        static const game::purchase_meta none;
        auto* m = o != nullptr ? o->get_component<game::purchase_meta>() : nullptr;
        return m != nullptr ? *m : none;
    }
};

// The menu's header and the store's own labels are the ones a player reads after buying.
TEST_F(Store, AllTheCoinsBuyThreeRocketsOnceAndTheLabelsFollow) {
    prefs().set_int("total_coins", 100);
    prefs().set_int("rocket_count", 0);
    open_menu_store();
    const std::string pack = kMenuStore + "RocketsPage/BuySmall";
    ASSERT_EQ(meta(pack).number_of_items, 3);
    ASSERT_EQ(meta(pack).price, 100);
    EXPECT_EQ(label(pack + "/PriceRow/Price"), "100");
    EXPECT_EQ(label(kMenuStore + "Coins/Value"), "100");

    tap(pack);
    EXPECT_EQ(prefs().get_int("total_coins", -1), 0);
    EXPECT_EQ(prefs().get_int("rocket_count"), 3);
    EXPECT_EQ(label(kMenuStore + "Coins/Value"), "0");
    EXPECT_EQ(label(kMenuStore + "RocketsPage/Owned/Value"), "3");
    EXPECT_EQ(label("MenuCanvas/Header/Coins/Value"), "0");
    EXPECT_EQ(label("MenuCanvas/Header/Rockets/Value"), "3");

    tap(pack);  // nothing left to pay with
    EXPECT_EQ(prefs().get_int("total_coins", -1), 0);
    EXPECT_EQ(prefs().get_int("rocket_count"), 3);
    ASSERT_EQ(game::purchases().size(), 1u);
    EXPECT_EQ(game::purchases()[0].item, "rocket_pack");
    EXPECT_EQ(game::purchases()[0].price, 100);
}

struct PackCase {
    const char* tab;
    const char* page;
    const char* button;
    const char* key;
};

// Every pack the store shows, with one coin short and then with exactly its price: each
// button adds to its own count and shows the price it charges.
TEST_F(Store, EveryPackSellsAtExactlyItsPriceAndNotOneCoinLess) {
    const PackCase cases[] = {
        {"RocketsTab", "RocketsPage", "BuySmall", "rocket_count"},
        {"RocketsTab", "RocketsPage", "BuyLarge", "rocket_count"},
        {"MedKitsTab", "MedKitsPage", "BuySmall", "medic_pack_count"},
        {"MedKitsTab", "MedKitsPage", "BuyLarge", "medic_pack_count"},
        {"AirStrikesTab", "AirStrikesPage", "BuySmall", "air_strike_count"},
        {"AirStrikesTab", "AirStrikesPage", "BuyLarge", "air_strike_count"},
    };
    open_menu_store();
    for (const PackCase& c : cases) {
        SCOPED_TRACE(std::string(c.page) + "/" + c.button);
        tap(kMenuStore + "Tabs/" + c.tab);
        EXPECT_TRUE(shown(kMenuStore + c.page));
        EXPECT_TRUE(shown(kMenuStore + "Tabs/" + c.tab + "/Selected"));
        const std::string button = kMenuStore + c.page + "/" + c.button;
        const int price = meta(button).price;
        const int units = meta(button).number_of_items;
        ASSERT_GT(price, 0);
        ASSERT_GT(units, 0);
        EXPECT_EQ(label(button + "/PriceRow/Price"), std::to_string(price));
        prefs().set_int(c.key, 2);

        prefs().set_int("total_coins", price - 1);
        tap(button);
        EXPECT_EQ(prefs().get_int("total_coins"), price - 1);
        EXPECT_EQ(prefs().get_int(c.key), 2);
        // The notice says why, over the panel, until its OK.
        EXPECT_TRUE(shown(kMenuStore + "NotEnoughCoins"));
        tap(kMenuStore + "NotEnoughCoins/OkButton");
        EXPECT_FALSE(shown(kMenuStore + "NotEnoughCoins"));
        EXPECT_TRUE(shown(kMenuStore + c.page));

        prefs().set_int("total_coins", price);
        tap(button);
        EXPECT_EQ(prefs().get_int("total_coins", -1), 0);
        EXPECT_EQ(prefs().get_int(c.key), 2 + units);
        EXPECT_EQ(label(kMenuStore + c.page + "/Owned/Value"), std::to_string(2 + units));
    }
    EXPECT_EQ(game::purchases().size(), std::size(cases));
}

TEST_F(Store, MenuPlayLoadsTheLevelAndBackLeavesTheLevelSelection) {
    open_menu_store();
    EXPECT_EQ(world->time().time_scale, 1.0f);  // the menu's store stops nothing
    tap(kMenuStore + "BackButton");
    EXPECT_FALSE(shown("MenuCanvas/StorePanel"));
    EXPECT_TRUE(shown("MenuCanvas/LevelSelection"));

    // RIFLES swaps the store for the weapon selection, whose BACK leads to the levels.
    tap("MenuCanvas/LevelSelection/LevelList/Track/Content/Level1");
    tap(kMenuStore + "RiflesButton");
    EXPECT_FALSE(shown("MenuCanvas/StorePanel"));
    EXPECT_TRUE(shown("MenuCanvas/Weapon_Selection"));
    frames(20);
    // Its STORE opens the store over it (a click lands on the store, not the rifles under
    // it), and the store's BACK comes back to the rifles.
    tap("MenuCanvas/Weapon_Selection/MainPage/StoreButton");
    frames(20);
    tap(kMenuStore + "BackButton");
    EXPECT_FALSE(shown("MenuCanvas/StorePanel"));
    EXPECT_TRUE(shown("MenuCanvas/Weapon_Selection"));
    tap("MenuCanvas/Weapon_Selection/MainPage/BackButton");
    EXPECT_FALSE(shown("MenuCanvas/Weapon_Selection"));
    EXPECT_EQ(engine::Log::count("store: no weapon selection panel"), 0);
    tap("MenuCanvas/LevelSelection/LevelList/Track/Content/Level1");

    tap(kMenuStore + "PlayButton");
    EXPECT_FALSE(shown("MenuCanvas/StorePanel"));
    EXPECT_FALSE(shown("MenuCanvas/Header"));
    EXPECT_TRUE(shown("MenuCanvas/LoadingPanel"));
    for (int f = 0; f < 120 && scenes().active_scene() != "assult_scene"; ++f)
        frames(1);
    EXPECT_EQ(scenes().active_scene(), "assult_scene");
}

struct OpenCase {
    const char* hud_button;
    const char* page;
    const char* leave_by;
};

// The power-up buttons with none left open the store on their page with time stopped;
// either way out gives play and time back.
TEST_F(Store, LevelStoreStopsTimeUntilBackOrPlay) {
    const OpenCase cases[] = {{"AirStrikeButton", "AirStrikesPage", "BackButton"},
                              {"MedKitButton", "MedKitsPage", "PlayButton"},
                              {"RocketKitButton", "RocketsPage", "BackButton"}};
    prefs().set_int("air_strike_count", 0);
    prefs().set_int("medic_pack_count", 0);
    start_level();
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.hud_button);
        tap(kHud + "PlayPanel/" + c.hud_button);
        ASSERT_TRUE(shown(kHud + "StorePanel"));
        EXPECT_TRUE(shown(kLevelStore + c.page));
        EXPECT_FALSE(shown(kHud + "PlayPanel"));
        EXPECT_EQ(world->time().time_scale, 0.0f);
        frames(30);  // time stands still: the level does not go on behind the store
        EXPECT_EQ(world->time().time_scale, 0.0f);
        tap(kLevelStore + c.leave_by);
        EXPECT_FALSE(shown(kHud + "StorePanel"));
        EXPECT_TRUE(shown(kHud + "PlayPanel"));
        EXPECT_EQ(world->time().time_scale, 1.0f);
    }
    // The back key closes the store too, and does not pause the level behind it.
    tap(kHud + "PlayPanel/AirStrikeButton");
    engine::Input::instance().key_down(engine::Key::Escape);
    frames(1);
    engine::Input::instance().key_up(engine::Key::Escape);
    frames(1);
    EXPECT_FALSE(shown(kHud + "StorePanel"));
    EXPECT_FALSE(shown(kHud + "PausePanel"));
    EXPECT_EQ(world->time().time_scale, 1.0f);
}

// Bought in a level, the power-ups show on the HUD at once: med kits on their button, rockets
// on the launcher's counter.
TEST_F(Store, LevelPurchasesReachTheHudCounts) {
    prefs().set_int("total_coins", 1000);
    prefs().set_int("medic_pack_count", 0);
    prefs().set_int("rocket_count", 1);
    start_level();
    tap("InGameGUI/HUDCanvas/SwitchButton");  // the rocket launcher in hand
    ASSERT_TRUE(shown(kHud + "PlayPanel/RocketCounter"));
    EXPECT_EQ(label(kHud + "PlayPanel/RocketCounter/RocketValue"), "1");

    // The play panel is hidden behind the store; the HUD's own labels are read.
    const game::InGameGUI* gui = world->find_object_of_type<game::InGameGUI>();
    const auto hud_label = [](const engine::ObjectRef& r) {
        return r.get()->get_component<engine::Text>()->text();
    };
    tap(kHud + "PlayPanel/MedKitButton");
    const std::string med = kLevelStore + "MedKitsPage/BuySmall";
    tap(med);
    EXPECT_EQ(hud_label(gui->medi_kit_count), std::to_string(meta(med).number_of_items));
    tap(kLevelStore + "Tabs/RocketsTab");
    const std::string rockets = kLevelStore + "RocketsPage/BuyLarge";
    tap(rockets);
    const int now = 1 + meta(rockets).number_of_items;
    EXPECT_EQ(label(kLevelStore + "RocketsPage/Owned/Value"), std::to_string(now));
    EXPECT_EQ(hud_label(gui->rocket_count), std::to_string(now));
    EXPECT_EQ(gui->total_rocket_pack, now);
    tap(kLevelStore + "PlayButton");
    EXPECT_EQ(label(kHud + "PlayPanel/RocketCounter/RocketValue"), std::to_string(now));
}

// After a lost level the failure panel's store PLAY starts the level again, and its enemies
// fight again.
TEST_F(Store, PlayAfterTheLevelEndedRestartsIt) {
    start_level();
    engine::GameObject* hud = world->find_with_tag("ingamegui");
    const engine::ObjectRef old_hud = hud->ref();
    hud->send_message(game::msg::player_dead);
    frames(300);
    ASSERT_TRUE(shown(kHud + "FailPanel"));
    tap(kHud + "FailPanel/StoreButton");
    ASSERT_TRUE(shown(kHud + "StorePanel"));
    tap(kLevelStore + "BackButton");
    EXPECT_TRUE(shown(kHud + "FailPanel"));

    tap(kHud + "FailPanel/StoreButton");
    tap(kLevelStore + "PlayButton");
    EXPECT_TRUE(shown(kHud + "LoadingPanel"));
    EXPECT_FALSE(game::game_data::is_game_end);
    bool reloaded = false;
    for (int f = 0; f < 600 && !reloaded; ++f) {
        frames(1);
        reloaded = !old_hud.alive() && world->find_with_tag("ingamegui") != nullptr;
    }
    ASSERT_TRUE(reloaded);
    frames(2);
    EXPECT_TRUE(shown(kHud + "StartPanel"));
}

// A purchase is killed with the process between taking the coins and giving the goods, or
// right after it; the store read again holds both writes or neither.
TEST_F(Store, APurchaseKilledHalfWayLeavesBothWritesOrNeither) {
    std::string dir = testing::TempDir() + "store_test_XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string path = (fs::path(dir) / "prefs.db").string();
    for (const bool finish : {false, true}) {
        SCOPED_TRACE(finish ? "killed after the purchase" : "killed inside it");
        {
            engine::Prefs file(path);
            file.set_int("total_coins", 100);
            file.set_int("rocket_count", 2);
        }
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            engine::Prefs::set_instance(std::make_unique<engine::Prefs>(path));
            open_menu_store();
            if (!finish) game::set_purchase_seam([] { raise(SIGKILL); });
            tap(kMenuStore + "RocketsPage/BuySmall");
            if (!finish) _exit(1);  // the purchase never reached its seam
            raise(SIGKILL);
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_EQ(WTERMSIG(status), SIGKILL);
        engine::Prefs file(path);
        EXPECT_EQ(file.get_int("total_coins", -1), finish ? 0 : 100);
        EXPECT_EQ(file.get_int("rocket_count"), finish ? 5 : 2);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// A purchase made while the disk is full: the player has what he paid for, the file holds
// neither the price nor the goods, a later write of the coins alone (a rewarded video) does not
// save the price alone, and everything is saved together once the disk has room.
TEST_F(Store, APurchaseOnAFullDiskKeepsTheCoinsAndTheGoodsTogether) {
    fulldisk::install();
    std::string dir = testing::TempDir() + "store_test_XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string path = (fs::path(dir) / "prefs.db").string();
    {
        engine::Prefs file(path);
        file.set_int("total_coins", 100);
        file.set_int("rocket_count", 2);
    }
    auto on_disk = [&](int coins, int rockets) {
        engine::Prefs file(path, engine::Prefs::Mode::ReadOnly);
        EXPECT_EQ(file.get_int("total_coins", -1), coins);
        EXPECT_EQ(file.get_int("rocket_count", -1), rockets);
    };
    engine::Prefs::set_instance(std::make_unique<engine::Prefs>(path));
    open_menu_store();
    fulldisk::set_full(dir + "/");
    tap(kMenuStore + "RocketsPage/BuySmall");
    EXPECT_EQ(prefs().get_int("total_coins"), 0);
    EXPECT_EQ(prefs().get_int("rocket_count"), 5);
    prefs().set_int("total_coins", prefs().get_int("total_coins") + 10);
    on_disk(100, 2);
    EXPECT_EQ(engine::Log::count("(disk full)"), 1u);

    fulldisk::set_full("");
    prefs().set_int("total_coins", prefs().get_int("total_coins") + 10);
    on_disk(20, 5);
    engine::Prefs::set_instance(std::make_unique<engine::Prefs>(":memory:"));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// ---- too few coins: the notice and the rewarded video ------------------------------------

class StoreShort : public Store {
  protected:
    void SetUp() override {
        Store::SetUp();
        engine::net::Http::instance().set_online(true);
    }
    void TearDown() override {
        game::Advertisements::settings_text.clear();
        Store::TearDown();
    }
    // The mediation over the shipped settings: the test network's videos, loaded in 0.5 s.
    void start_ads() {
        game::Advertisements::settings_text = "";
        game::Advertisements::Instance()->Initialize();
    }
    bool video_ready() {
        return game::Advertisements::initialized &&
               game::Advertisements::Instance()->IsRewardVideoAvailable();
    }
    // Plays the test network's video to its end and closes it by its X.
    void watch_video_to_the_end() {
        ASSERT_NE(engine::TestAdNetwork::existing(), nullptr);
        ASSERT_NE(engine::TestAdNetwork::existing()->open_close_button(), nullptr);
        frames(60 * 5 + 30);
        engine::GameObject* x = engine::TestAdNetwork::existing()->open_close_button();
        ASSERT_NE(x, nullptr);
        tap(x->path());
    }
    void back_key() {
        engine::Input::instance().key_down(engine::Key::Escape);
        frames(1);
        engine::Input::instance().key_up(engine::Key::Escape);
        frames(2);
    }
    void hit_player(float damage) {
        engine::GameObject* p = world->find_with_tag("Player");
        ASSERT_NE(p, nullptr);
        p->send_message("make_damage", engine::Value(damage));
        frames(120);  // past the window after a hit
    }
};

struct ShortCase {
    bool in_level;
    bool ads;  // the mediation runs and has a video ready
};

// A BUY one coin short says "NOT ENOUGH COINS" over the store and buys nothing; the notice
// offers a video exactly while one is ready, and its OK or the back key closes it alone.
TEST_F(StoreShort, AShortBuySaysNotEnoughCoinsAndOffersAVideoOnlyWhenOneIsReady) {
    for (const ShortCase c : {ShortCase{false, false}, ShortCase{true, false},
                              ShortCase{false, true}, ShortCase{true, true}}) {
        SCOPED_TRACE(std::string(c.in_level ? "level" : "menu") + (c.ads ? ", ads" : ", no ads"));
        if (c.ads && !game::Advertisements::initialized) start_ads();
        frames(60);
        ASSERT_EQ(video_ready(), c.ads);
        prefs().set_int("total_coins", 99);
        prefs().set_int("medic_pack_count", 0);
        std::string store = kMenuStore;
        if (c.in_level) {
            start_level();
            store = kLevelStore;
            tap(kHud + "PlayPanel/MedKitButton");
        } else {
            open_menu_store();
            tap(store + "Tabs/MedKitsTab");
        }
        const std::string buy = store + "MedKitsPage/BuySmall";
        ASSERT_EQ(meta(buy).price, 100);
        EXPECT_FALSE(shown(store + "NotEnoughCoins"));
        tap(buy);
        EXPECT_EQ(prefs().get_int("total_coins"), 99);
        EXPECT_EQ(prefs().get_int("medic_pack_count"), 0);
        EXPECT_TRUE(shown(store + "NotEnoughCoins"));
        EXPECT_EQ(label(store + "NotEnoughCoins/Caption"), "NOT ENOUGH COINS");
        EXPECT_EQ(shown(store + "NotEnoughCoins/VideoButton"), c.ads);
        // The notice lies over the panel: a second tap on the pack lands on its backdrop,
        // neither buying nor starting a video.
        tap(buy);
        EXPECT_TRUE(shown(store + "NotEnoughCoins"));
        EXPECT_EQ(game::purchases().size(), 0u);
        auto* network = engine::TestAdNetwork::existing();
        EXPECT_TRUE(network == nullptr || network->open_close_button() == nullptr);
        if (c.ads) {
            // The video plays at once, also in a level's store, and pays when it has run out.
            tap(store + "NotEnoughCoins/VideoButton");
            ASSERT_NO_FATAL_FAILURE(watch_video_to_the_end());
            EXPECT_EQ(prefs().get_int("total_coins"), 99 + 100);
            EXPECT_EQ(label(store + "Coins/Value"), "199");
            EXPECT_TRUE(shown(store + "NotEnoughCoins/VideoReward"));
            tap(store + "NotEnoughCoins/VideoReward/OkButton");
        } else if (c.in_level) {
            back_key();
        } else {
            tap(store + "NotEnoughCoins/OkButton");
        }
        if (c.in_level) {
            EXPECT_EQ(world->time().time_scale, 0.0f);  // the store is still open
        }
        EXPECT_FALSE(shown(store + "NotEnoughCoins"));
        EXPECT_TRUE(shown(store + "MedKitsPage"));
        tap(store + "BackButton");
        EXPECT_FALSE(shown(store.substr(0, store.size() - 1)));
    }
}

// A new player loses level 1 twice and has spent the three med kits of a fresh store, with
// the 10 coins it starts with. The failure panel's STORE, a BUY that cannot be paid, the
// notice's video watched to the end: the coins of a med kit, and the med kit bought.
TEST_F(StoreShort, AFreshPlayerWhoLostTwiceBuysAMedKitWithAWatchedVideosCoins) {
    if (game::preloadingscene::is_development_build())
        GTEST_SKIP() << "a development build's fresh store starts with coins enough for anything";
    load("preloading");
    for (int f = 0; f < 60 * 10 && scenes().active_scene() != "main_menu"; ++f)
        frames(1);
    ASSERT_EQ(scenes().active_scene(), "main_menu");
    ASSERT_EQ(prefs().get_int("total_coins"), 10);
    ASSERT_EQ(prefs().get_int("medic_pack_count"), 3);
    ASSERT_TRUE(game::Advertisements::initialized);
    frames(2);
    tap("MenuCanvas/MainPanel/PlayButton");
    tap("MenuCanvas/LevelSelection/LevelList/Track/Content/Level1");
    tap(kMenuStore + "PlayButton");
    for (int f = 0; f < 300 && scenes().active_scene() != "assult_scene"; ++f)
        frames(1);
    ASSERT_EQ(scenes().active_scene(), "assult_scene");

    // Two tries, each ended by the enemies; the med kits go on the way.
    for (const int kits_used : {2, 1}) {
        SCOPED_TRACE(kits_used);
        for (int f = 0; f < 120 && !shown(game::ShootingBot::kStartButton); ++f)
            frames(1);
        tap(game::ShootingBot::kStartButton);
        for (int k = 0; k < kits_used; ++k) {
            ASSERT_NO_FATAL_FAILURE(hit_player(40));
            tap(kHud + "PlayPanel/MedKitButton");
        }
        ASSERT_NO_FATAL_FAILURE(hit_player(1000));
        for (int f = 0; f < 600 && !shown(kHud + "FailPanel"); ++f)
            frames(1);
        ASSERT_TRUE(shown(kHud + "FailPanel"));
        if (kits_used == 2) {
            const engine::ObjectRef hud = world->find_with_tag("ingamegui")->ref();
            tap(kHud + "FailPanel/RestartButton");
            for (int f = 0; f < 600 && hud.alive(); ++f)
                frames(1);
            frames(2);
        }
    }
    EXPECT_EQ(prefs().get_int("medic_pack_count"), 0);
    EXPECT_EQ(prefs().get_int("total_coins"), 10);  // a lost level pays nothing

    tap(kHud + "FailPanel/StoreButton");
    tap(kLevelStore + "Tabs/MedKitsTab");
    const std::string buy = kLevelStore + "MedKitsPage/BuySmall";
    tap(buy);
    EXPECT_EQ(prefs().get_int("medic_pack_count"), 0);
    ASSERT_TRUE(shown(kLevelStore + "NotEnoughCoins"));
    for (int f = 0; f < 120 && !shown(kLevelStore + "NotEnoughCoins/VideoButton"); ++f)
        frames(1);
    ASSERT_TRUE(shown(kLevelStore + "NotEnoughCoins/VideoButton"));
    tap(kLevelStore + "NotEnoughCoins/VideoButton");
    ASSERT_NO_FATAL_FAILURE(watch_video_to_the_end());
    ASSERT_TRUE(shown(kLevelStore + "NotEnoughCoins/VideoReward"));
    const int paid = 10 + meta(buy).price;
    EXPECT_EQ(prefs().get_int("total_coins"), paid);
    EXPECT_EQ(label(kLevelStore + "NotEnoughCoins/VideoReward/Value"),
              std::to_string(meta(buy).price));
    EXPECT_EQ(label(kLevelStore + "Coins/Value"), std::to_string(paid));
    tap(kLevelStore + "NotEnoughCoins/VideoReward/OkButton");
    EXPECT_FALSE(shown(kLevelStore + "NotEnoughCoins"));

    tap(buy);
    EXPECT_EQ(prefs().get_int("medic_pack_count"), meta(buy).number_of_items);
    EXPECT_EQ(prefs().get_int("total_coins"), 10);
    EXPECT_EQ(label(kLevelStore + "MedKitsPage/Owned/Value"),
              std::to_string(meta(buy).number_of_items));
    EXPECT_FALSE(shown(kLevelStore + "NotEnoughCoins"));
}

// ---- the weapon item pages --------------------------------------------------------------

// The pages are listed by weapon number: the selected weapon's shows at start, and a weapon's
// button shows its own (no page for a number past the list).
TEST_F(Store, ItemPagesAreListedByWeaponNumber) {
    auto widget = [](int id, const std::string& name, float x, json extra = json::array()) {
        json components = {
            {{"type", "RectTransform"}, {"anchored_position", {x, 0}}, {"size", {80, 80}}},
            {{"type", "Image"}}};
        for (const json& c : extra)
            components.push_back(c);
        return json{{"id", id}, {"name", name}, {"components", components}};
    };
    auto button = [&](int n) {
        return widget(10 + n, "Weapon" + std::to_string(n), -300.0f + 100 * n,
                      json::array({{{"type", "Button"},
                                    {"on_click",
                                     {{"target", ref(2)},
                                      {"component", "store_item_open"},
                                      {"method", "item_clicked"},
                                      {"arg", n}}}}}));
    };
    json page_none = widget(3, "Page0", 0), page1 = widget(4, "Page1", 0),
         page2 = widget(5, "Page2", 0);
    add_scene(
        "item_pages",
        json::array(
            {{{"name", "Canvas"},
              {"components", {{{"type", "UiCanvas"}}}},
              {"children",
               {{{"id", 2},
                 {"name", "Items"},
                 {"components",
                  {{{"type", "RectTransform"}},
                   {{"type", "store_item_open"}, {"items", {ref(3), ref(4), ref(5)}}}}},
                 {"children", {page_none, page1, page2, button(1), button(2), button(3)}}}}}}}));
    struct Case {
        int selected;
        const char* tap;  // a weapon's button, or nothing
        int page;         // the page shown after it (-1: none)
    };
    const Case cases[] = {
        {2, nullptr, 2}, {1, nullptr, 1}, {1, "Weapon2", 2}, {2, "Weapon1", 1}, {2, "Weapon3", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.selected) + " " + (c.tap ? c.tap : "-"));
        prefs().set_int("weapon_sel_1", c.selected);
        load("item_pages");
        frames(1);
        if (c.tap != nullptr) tap(std::string("Canvas/Items/") + c.tap);
        for (int n = 0; n <= 2; ++n)
            EXPECT_EQ(shown("Canvas/Items/Page" + std::to_string(n)), n == c.page) << n;
    }
}

// ---- the panel animations -------------------------------------------------------------------

struct AnimationCase {
    const char* kind;
    float time_scale;
    bool shows_next;
};

// Each animation ends exactly in place within a second, whether time runs or stands still
// (a level's store), and the scalers then show what waits for them; a scaler timed by a
// muted sound finishes at once.
using PanelAnimation = GameTest;

TEST_F(PanelAnimation, EndsInPlaceWhetherTimeRunsOrNot) {
    const AnimationCase cases[] = {{"popup_scaling", 1, true},
                                   {"popup_scaling", 0, true},
                                   {"popup_scaling_disable", 0, true},
                                   {"curveMove", 1, false},
                                   {"curveMove", 0, false}};
    for (const AnimationCase& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.time_scale > 0 ? " running" : " stopped"));
        world->time().time_scale = c.time_scale;
        engine::GameObject& next = world->create("Next");
        engine::GameObject& o = world->create("Panel");
        o.set_active(false);
        o.transform().set_local_position({5, 6, 0});
        game::panel_animation* a = nullptr;
        if (std::string(c.kind) == "curveMove") {
            a = o.add_component<game::curveMove>();
        } else if (std::string(c.kind) == "popup_scaling") {
            a = o.add_component<game::popup_scaling>();
        } else {
            a = o.add_component<game::popup_scaling_disable>();
        }
        a->curve = {{0, 0.2f}, {1, 0.5f}};
        a->speed = 2;
        a->next_obj = {&next};
        o.set_active(true);
        frames(1);
        EXPECT_FALSE(next.active_self());
        EXPECT_LT(a->incrementStep, 1);
        frames(60);
        EXPECT_GE(a->incrementStep, 1);
        EXPECT_EQ(next.active_self(), c.shows_next);
        const engine::Vec3 scale = o.transform().local_scale();
        const engine::Vec3 at = o.transform().local_position();
        EXPECT_FLOAT_EQ(scale.x, 1);
        EXPECT_FLOAT_EQ(at.x, 5);
        EXPECT_FLOAT_EQ(at.y, 6);
        world->destroy_immediate(o);
        world->destroy_immediate(next);
    }
    world->time().time_scale = 1;

    game::GameManager1::isSoundMute = true;
    engine::GameObject& o = world->create("Muted");
    o.set_active(false);
    auto* pop = o.add_component<game::popup_scaling>();
    pop->is_sound_depended = true;
    o.set_active(true);
    frames(1);
    EXPECT_GE(pop->incrementStep, 1);
    EXPECT_FLOAT_EQ(o.transform().local_scale().x, 1);
    game::GameManager1::isSoundMute = false;
}

// ---- the in-level stock ---------------------------------------------------------------------

using StoreStock = HudTest;

// With no air strike left a call still brings the HUD up to date, and leaves the stock at 0.
TEST_F(StoreStock, AnAirStrikeCallWithNoneLeftStillRefreshesTheHud) {
    build(0);
    prefs().set_int("medic_pack_count", 4);  // bought elsewhere since the counts were read
    controller->calculate_variable_values();
    gui->set_items_gui_values(7, 0, 0, 0);  // a stale HUD
    controller->consume_air_strike();
    EXPECT_EQ(prefs().get_int("air_strike_count"), 0);
    EXPECT_EQ(controller->air_strike_count, 0);
    EXPECT_EQ(text_of(gui->air_strike_count), "0");
    EXPECT_EQ(text_of(gui->medi_kit_count), "4");
}

}  // namespace
}  // namespace gametest
