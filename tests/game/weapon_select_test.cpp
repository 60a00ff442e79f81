// The weapon selection screen of the main menu, driven by taps on its widgets: the rifle
// cards' locks and equip looks, paging, buying, the upgrade rows and the hand-over to the
// level through game_data.

#include <memory>
#include <string>
#include <vector>

#include "game/core/purchases.h"
#include "game/store/inventory.h"
#include "game/store/weapon_selection.h"
#include "game_fixture.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/scene/reflect.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

namespace gametest {
namespace {

// Drives a menu scene through scripted taps and then compares four places where a tap can leave
// its mark: which widgets are shown, the keys in the preference store, the list of purchases, and
// the game_data singleton that a level reads. Most tests begin with open(), which seeds the coin
// balance before the scene loads, then walk the screen with tap() and shown(). The store, the
// purchase list and the singleton live outside the scene, so tests that loop over several cases
// replace or clear the ones they depend on before opening the menu again. The paging test builds a
// small scene of its own, and the price test calls the parser directly.
const std::string kScreen = "MenuCanvas/Weapon_Selection";
const std::string kMain = kScreen + "/MainPage";

// Cards are numbered from 1, so card(2) gives "MenuCanvas/Weapon_Selection/MainPage/Cards/Rifle2".
std::string card(int n) {
    return kMain + "/Cards/Rifle" + std::to_string(n);
}

// The helpers address widgets by path and look them up afresh on each call, so no object pointer
// is held across a scene load.
class WeaponSelect : public ShippedScenesTest {
  protected:
    // The purchase list is not part of the world, and tests check its exact size, so it has to
    // start empty.
    void SetUp() override {
        ShippedScenesTest::SetUp();
        game::clear_purchases();
    }
    // A failed ASSERT here leaves only tap(), not the test that called it. Callers that must not
    // go on wrap the call in ASSERT_NO_FATAL_FAILURE. The three frames let the tap and what it
    // sets off play out before the caller looks at the result.
    void tap(const std::string& path) {
        ASSERT_TRUE(shown(path)) << path << " is not shown";
        ASSERT_TRUE(systems->input().script().tap_object(path)) << path;
        frames(3);
    }
    // An object that is not found counts as not shown, just like one under an inactive parent.
    // After renaming a widget, check the EXPECT_FALSE(shown(...)) lines too, since a stale path
    // satisfies them.
    bool shown(const std::string& path) {
        engine::GameObject* o = world->find(path);
        return o != nullptr && o->active_in_hierarchy();
    }
    // Returns a placeholder naming the path when there is no label, so a comparison fails with a
    // readable message instead of dereferencing null.
    std::string text(const std::string& path) {
        engine::GameObject* o = world->find(path);
        auto* t = o ? o->get_component<engine::Text>() : nullptr;
        return t ? t->text() : "<no text at " + path + ">";
    }
    // The menu, level selection, and the RIFLES button.
    void open(int coins) {
        // The balance goes in before the load, so the menu already finds it when it starts.
        prefs().set_int("total_coins", coins);
        load("main_menu");
        frames(2);
        tap("MenuCanvas/MainPanel/PlayButton");
        tap("MenuCanvas/LevelSelection/RiflesButton");
        ASSERT_TRUE(shown(kScreen));
    }
    // The card on screen: the one rifle card shown.
    int card_shown() {
        // 0 means that no card is shown. If two are shown the test fails, and the higher number is
        // returned.
        int found = 0;
        for (int n = 1; n <= 5; ++n) {
            if (shown(card(n))) {
                EXPECT_EQ(found, 0) << "two cards shown";
                found = n;
            }
        }
        return found;
    }
};

// The loop reaches cards 1 to 5 with four taps on NEXT, because the first pass taps nothing. The
// fifth tap, after the loop, is the one that wraps.
TEST_F(WeaponSelect, FreshStoreOwnsAndSelectsTheFirstRifleAndLocksTheOthers) {
    open(0);
    EXPECT_EQ(card_shown(), 1);
    EXPECT_EQ(prefs().get_int("weapon_sel_1"), 1);
    EXPECT_EQ(prefs().get_int("current_weapon"), 1);
    for (int n = 1; n <= 5; ++n) {
        if (n > 1) tap(kMain + "/NextButton");
        ASSERT_EQ(card_shown(), n);
        const bool first = n == 1;
        // The default of -1 tells a key that was never written from a stored 0, so a locked rifle
        // must have its 0 written explicitly.
        EXPECT_EQ(prefs().get_int("weapons_unlocked_" + std::to_string(n), -1), first ? 1 : 0);
        EXPECT_EQ(shown(card(n) + "/Locked"), !first) << n;
        EXPECT_EQ(shown(card(n) + "/EquippedLook"), first) << n;
        EXPECT_EQ(shown(card(n) + "/PlayButton"), first) << n;
        EXPECT_FALSE(shown(card(n) + "/EquipButton")) << n;  // owned and selected, or locked
    }
    tap(kMain + "/NextButton");  // past the last card: the first again
    EXPECT_EQ(card_shown(), 1);
    tap(kMain + "/PrevButton");
    EXPECT_EQ(card_shown(), 5);
    EXPECT_EQ(prefs().get_int("weapon_sel_1"), 1);  // paging selects nothing
}

// Paging on a screen of two rifle cards (three entries, the first unused), by its arrows.
TEST_F(WeaponSelect, PagingWrapsOnAScreenWithThreeEntries) {
    // Places a 100 by 100 box at x from the centre of its parent. The arrows sit at 300 and -300,
    // so their boxes cannot overlap and a tap hits just one of them.
    auto at = [](float x) {
        return json{{"type", "RectTransform"},
                    {"anchor_min", {0.5, 0.5}},
                    {"anchor_max", {0.5, 0.5}},
                    {"anchored_position", {x, 0}},
                    {"size", {100, 100}}};
    };
    // Clicks go to the object with id 2, the Weapon_Selection object below, and name the method as
    // a string. Both the id and the method names must stay in step with the scene and the
    // reflected class.
    auto arrow = [&](const char* name, float x, const char* method) {
        return json{
            {"name", name},
            {"components",
             {at(x),
              {{"type", "Image"}, {"color", "#ffffff"}},
              {{"type", "Button"}, {"on_click", {{"target", ref(2)}, {"method", method}}}}}}};
    };
    // Cards start inactive, so a card seen later was switched on by the screen and not by the
    // scene data.
    auto gun_card = [&](int id, int n) {
        return json{{"id", id},
                    {"name", "Card" + std::to_string(n)},
                    {"active", false},
                    {"components", {{{"type", "guns"}, {"this_weapon_no", n}}}}};
    };
    // The index in guns is the rifle number: slot 0 is null, and ids 3 and 4 are rifles 1 and 2.
    // The count of 3 includes the empty slot, so paging has to wrap between 1 and 2 without
    // landing on 0.
    add_scene(
        "paging",
        json::array(
            {{{"name", "Canvas"},
              {"components", {{{"type", "UiCanvas"}}}},
              {"children",
               {{{"id", 2},
                 {"name", "Weapon_Selection"},
                 {"components",
                  {{{"type", "RectTransform"}},
                   {{"type", "weapon_selection"}, {"guns", {nullptr, ref(3), ref(4)}}}}},
                 {"children",
                  {gun_card(3, 1), gun_card(4, 2), arrow("Next", 300, "next_weapon_btn_click"),
                   arrow("Prev", -300, "prev_weapon_btn_click")}}}}}}}));
    struct Case {
        int from;
        const char* arrow;
        int to;
    };
    // Two wraps and two plain steps. NEXT from 2 would reach index 3, past the end, and gives 1;
    // PREV from 1 would reach the unused 0 and gives 2.
    const Case cases[] = {{2, "Next", 1}, {1, "Prev", 2}, {1, "Next", 2}, {2, "Prev", 1}};
    for (const Case& c : cases) {
        // The screen takes its starting card from this key, so it is set before the load. The last
        // check of each pass finds it unchanged, as paging does not select.
        prefs().set_int("weapon_sel_1", c.from);
        load("paging");
        frames(1);
        auto* screen = world->find_object_of_type<game::weapon_selection>();
        ASSERT_EQ(screen->total_weapons, 3);
        ASSERT_EQ(screen->current_weapon, c.from);
        tap(std::string("Canvas/Weapon_Selection/") + c.arrow);
        EXPECT_EQ(screen->current_weapon, c.to) << c.from << " " << c.arrow;
        EXPECT_TRUE(shown("Canvas/Weapon_Selection/Card" + std::to_string(c.to)));
        EXPECT_FALSE(shown("Canvas/Weapon_Selection/Card" + std::to_string(c.from)));
        EXPECT_EQ(prefs().get_int("weapon_sel_1"), c.from);
    }
}

// The second rifle priced 500 on its card, bought with the coins there are.
TEST_F(WeaponSelect, BuyingTheSecondRifleTakesThePriceOnItsCardOrShowsTheNotice) {
    struct Case {
        int coins;
        bool bought;
    };
    // The balances lie above, exactly at and one below the price: 600 leaves 100, 500 leaves 0,
    // and 499 is refused and stays 499.
    for (const Case c : {Case{600, true}, Case{500, true}, Case{499, false}}) {
        // A new in-memory store for each case keeps a rifle bought in one case from being already
        // unlocked in the next. It must come before open(), which writes the coins into it.
        engine::Prefs::set_instance(std::make_unique<engine::Prefs>(":memory:"));
        game::clear_purchases();
        ASSERT_NO_FATAL_FAILURE(open(c.coins));
        tap(kMain + "/NextButton");
        // The price is changed only on the label; the charge and the purchase record are then both
        // expected to follow that text.
        world->find(card(2) + "/Locked/Price")->get_component<engine::Text>()->set_text("500");
        tap(card(2) + "/Locked/BuyButton");
        const int left = c.bought ? c.coins - 500 : c.coins;
        EXPECT_EQ(prefs().get_int("total_coins"), left) << c.coins;
        EXPECT_EQ(prefs().get_int("weapons_unlocked_2"), c.bought ? 1 : 0);
        EXPECT_EQ(prefs().get_int("weapon_sel_1"), c.bought ? 2 : 1);
        EXPECT_EQ(shown(kScreen + "/NotEnoughCoins"), !c.bought);
        if (c.bought) {
            EXPECT_EQ(prefs().get_int("current_weapon"), 2);
            EXPECT_EQ(card_shown(), 2);
            EXPECT_FALSE(shown(card(2) + "/Locked"));
            EXPECT_TRUE(shown(card(2) + "/EquippedLook"));
            EXPECT_TRUE(shown(card(2) + "/PlayButton"));
            ASSERT_EQ(game::purchases().size(), 1u);
            EXPECT_EQ(game::purchases()[0].item, "weapon_2");
            EXPECT_EQ(game::purchases()[0].price, 500);
            // It comes at the first level of each upgrade, and the level gets those.
            for (const char* row : {"clipsize", "damage", "stability"})
                EXPECT_EQ(prefs().get_int(std::string("weapon_2_") + row, 0), 1) << row;
            EXPECT_EQ(game::game_data::Instance()->zoom, 1);
            // The first rifle can be equipped again.
            tap(kMain + "/PrevButton");
            // EQUIP can be tapped here because rifle 1 is owned but no longer selected, now that
            // the purchase has selected rifle 2.
            tap(card(1) + "/EquipButton");
            EXPECT_EQ(prefs().get_int("weapon_sel_1"), 1);
            EXPECT_TRUE(shown(card(1) + "/EquippedLook"));
        } else {
            EXPECT_TRUE(game::purchases().empty());
            tap(kScreen + "/NotEnoughCoins/OkButton");
            EXPECT_FALSE(shown(kScreen + "/NotEnoughCoins"));
        }
    }
}

TEST_F(WeaponSelect, AnUpgradeRowGoesFromTwoHundredToFourHundredToUpgraded) {
    ASSERT_NO_FATAL_FAILURE(open(1000));
    const std::string row = kScreen + "/UpgradePage/Rifle1Upgrades/DamageRow";
    // Under the hidden page: found from the screen, which is shown.
    world->find(kScreen)
        ->find_child("UpgradePage/Rifle1Upgrades/DamageRow")
        ->get_component<game::inventory>()
        ->upgrade_prices = {0, 0, 200, 400};
    tap(kMain + "/UpgradeButton");
    ASSERT_TRUE(shown(row));
    EXPECT_FALSE(shown(kMain));
    EXPECT_FALSE(shown(kScreen + "/UpgradePage/Rifle2Upgrades"));
    auto bar = [&] {
        return world->find(row + "/Bar")->get_component<engine::Image>()->fill_amount;
    };
    struct Step {
        const char* price;
        float bar;
        int coins;
        bool button;
    };
    // A price is indexed by the level being bought: at level 1 the row offers upgrade_prices[2],
    // 200, and at level 2 it offers upgrade_prices[3], 400. Coins go 1000, 800, 400, and the bar
    // gains 0.2 per level.
    const Step steps[] = {
        {"200", 0.2f, 1000, true}, {"400", 0.4f, 800, true}, {"UPGRADED", 0.6f, 400, false}};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        EXPECT_EQ(text(row + "/Price"), s.price) << i;
        EXPECT_FLOAT_EQ(bar(), s.bar) << i;
        EXPECT_EQ(prefs().get_int("total_coins"), s.coins) << i;
        EXPECT_EQ(prefs().get_int("weapon_1_damage"), static_cast<int>(i) + 1);
        EXPECT_EQ(shown(row + "/UpgradeButton"), s.button) << i;
        // The last row has no button to tap, so three rows checked make two purchases.
        if (s.button) tap(row + "/UpgradeButton");
    }
    // Counted before the clip-size row is bought further down, so the list holds the damage
    // upgrades alone. The item name ends in the level reached.
    ASSERT_EQ(game::purchases().size(), 2u);
    EXPECT_EQ(game::purchases()[0].item, "weapon_1_damage_2");
    EXPECT_EQ(game::purchases()[1].item, "weapon_1_damage_3");
    EXPECT_EQ(game::purchases()[1].price, 400);
    // The selected rifle's new level is what the level gets.
    EXPECT_EQ(game::game_data::Instance()->ist_damage, 3);

    // The clip-size row lights one more round when it is bought.
    const std::string clip = kScreen + "/UpgradePage/Rifle1Upgrades/ClipSizeRow";
    EXPECT_FALSE(shown(clip + "/Blips/Round2"));
    // Paid from the 400 coins left over. This row's price is not set by the test, so it has to
    // stay within that sum.
    tap(clip + "/UpgradeButton");
    EXPECT_TRUE(shown(clip + "/Blips/Round2"));
    EXPECT_EQ(prefs().get_int("weapon_1_clipsize"), 2);

    tap(kScreen + "/UpgradePage/BackButton");
    EXPECT_TRUE(shown(kMain));
    EXPECT_FALSE(shown(kScreen + "/UpgradePage"));
}

TEST_F(WeaponSelect, NextHandsTheShownRiflesLevelsToTheLevelNeverWrittenAsZero) {
    struct Case {
        bool written;
        int damage, clip, stability;
    };
    // The first case leaves the level keys unwritten and expects 0 for each. The second uses 3, 2
    // and 1, all different, so that two values handed over in each other's place would show.
    for (const Case c : {Case{false, 0, 0, 0}, Case{true, 3, 2, 1}}) {
        engine::Prefs::set_instance(std::make_unique<engine::Prefs>(":memory:"));
        // Dropping the old singleton ensures that the levels read below were put there by this
        // case and not left by an earlier one.
        game::Singleton<game::game_data>::set_mInstance(nullptr);
        if (c.written) {
            prefs().set_int("weapon_1_damage", c.damage);
            prefs().set_int("weapon_1_clipsize", c.clip);
            prefs().set_int("weapon_1_stability", c.stability);
        }
        ASSERT_NO_FATAL_FAILURE(open(0));
        tap(kMain + "/NextLevelButton");
        game::game_data* d = game::game_data::Instance();
        EXPECT_EQ(d->get_ist_weapon_no(), 1);
        EXPECT_EQ(d->ist_damage, c.damage);
        EXPECT_EQ(d->ist_clip_size, c.clip);
        // The stability level travels in the field called zoom, so the second case expects 1 here.
        EXPECT_EQ(d->zoom, c.stability);
        EXPECT_FALSE(shown(kScreen));
        EXPECT_TRUE(shown("MenuCanvas/LoadingPanel"));
        // Opened before a level was picked: the highest unlocked one is played.
        EXPECT_EQ(game::GameManager::level_no, 1);
    }
}

// A locked rifle on screen is never taken into the level by NEXT.
TEST_F(WeaponSelect, NextOnALockedRifleTakesTheSelectedOne) {
    ASSERT_NO_FATAL_FAILURE(open(0));
    tap(kMain + "/NextButton");
    ASSERT_EQ(card_shown(), 2);
    tap(kMain + "/NextLevelButton");
    EXPECT_EQ(game::game_data::Instance()->get_ist_weapon_no(), 1);
    EXPECT_EQ(prefs().get_int("weapons_unlocked_2"), 0);
}

// The back key (a phone's back button) steps out of the screen as its own buttons do: the
// upgrade page first, then the screen, back to the level selection under it.
TEST_F(WeaponSelect, TheBackKeyLeavesTheUpgradePageThenTheScreen) {
    open(0);
    // Press and release each get a frame of their own, so a second call counts as a new press and
    // not as the same key still held.
    auto back = [&] {
        engine::Input::instance().key_down(engine::Key::Escape);
        frames(1);
        engine::Input::instance().key_up(engine::Key::Escape);
        frames(1);
    };
    tap(std::string(kScreen) + "/MainPage/UpgradeButton");
    ASSERT_TRUE(shown(std::string(kScreen) + "/UpgradePage"));
    back();
    EXPECT_FALSE(shown(std::string(kScreen) + "/UpgradePage"));
    EXPECT_TRUE(shown(std::string(kScreen) + "/MainPage"));
    back();
    EXPECT_FALSE(shown(kScreen));
    EXPECT_TRUE(shown("MenuCanvas/LevelSelection"));
}

TEST_F(WeaponSelect, PriceLabelsAreWholeNumbersOnly) {
    struct Case {
        const char* text;
        int price;  // -1: not a price
    };
    // The largest label accepted here has nine digits. 1000000000 is refused although it would
    // still fit a 32-bit int. Signs, trailing letters and empty text give no price at all.
    const Case cases[] = {{"500", 500},
                          {"0", 0},
                          {"", -1},
                          {"UPGRADED", -1},
                          {"-5", -1},
                          {"12a", -1},
                          {"999999999", 999999999},
                          {"1000000000", -1}};
    for (const Case& c : cases) {
        // -1 can stand for "no price" because a negative label is itself refused.
        const auto p = game::price_of_label(c.text);
        EXPECT_EQ(p ? *p : -1, c.price) << c.text;
    }
}

// Counts the click sounds asked of the object it sits on.
class click_probe : public engine::Component {
  public:
    int clicks = 0;
    void click() { ++clicks; }
    // The sound request finds the probe by the name "Click", so this string has to match the name
    // the menu's buttons call.
    static void reflect(engine::Reflect<click_probe>& r) { r.on<&click_probe::click>("Click"); }
};

// The weapon selection's own buttons make no click of their own: paging, upgrading, a BUY
// short of coins and its notice, and BACK.
TEST_F(WeaponSelect, TheScreensButtonsPlayNoClick) {
    engine::register_types<click_probe>();
    ASSERT_NO_FATAL_FAILURE(open(0));
    engine::GameObject* cam = world->find_with_tag("MainCamera");
    ASSERT_NE(cam, nullptr);
    // Added after open(), so the taps that led to this screen are not in the count.
    auto* probe = cam->add_component<click_probe>();
    // The order matters, as each tap needs its widget on screen. With 0 coins, BUY and UPGRADE
    // both bring up the notice, which OK must close before the next step. PREV returns to rifle 1,
    // whose upgrade rows are then used, and the last BACK closes the screen.
    const std::string taps[] = {kMain + "/NextButton",
                                card(2) + "/Locked/BuyButton",
                                kScreen + "/NotEnoughCoins/OkButton",
                                kMain + "/PrevButton",
                                kMain + "/UpgradeButton",
                                kScreen + "/UpgradePage/Rifle1Upgrades/DamageRow/UpgradeButton",
                                kScreen + "/NotEnoughCoins/OkButton",
                                kScreen + "/UpgradePage/BackButton",
                                kMain + "/BackButton"};
    for (const std::string& path : taps) {
        ASSERT_NO_FATAL_FAILURE(tap(path));
        EXPECT_EQ(probe->clicks, 0) << path;
    }
    EXPECT_FALSE(shown(kScreen));
    // This tap shows that the probe does receive clicks; without it, the zeros above would also
    // pass with a probe that nothing calls.
    tap("MenuCanvas/LevelSelection/RiflesButton");  // the level selection's button clicks
    EXPECT_EQ(probe->clicks, 1);
}

}  // namespace
}  // namespace gametest
