/*
 * Carries the game from its first scene to the menu. awake() settles the build's flags and coin
 * default first, because start() copies one and writes the other to the preference store. start()
 * then goes through consent, defaults and the background load in that order; yes_consent() leads
 * into consent_taken() and that into start_loading(), so recording consent also brings up the
 * loading panel. The load handle and start_requested_ together decide when the menu may activate,
 * whichever of now_start() and the load comes first.
 */
#include "game/core/preloadingscene.h"

#include "game/ads/advertisements.h"
#include "game/core/names.h"
#include "game/core/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace game {

namespace {
void show(const engine::ObjectRef& ref, bool on) {
    if (engine::GameObject* o = ref.get()) o->set_active(on);
}

// Every count label of the scene reads its value again.
void redraw_show_values(engine::World& world) {
    // Looked up by name, so this code needs no header for the label's type; if no such type is
    // registered, nothing is redrawn.
    const engine::TypeInfo* t = engine::TypeRegistry::instance().find("show_values");
    if (!t) return;
    world.for_each_of_type(*t, false,
                           [](engine::Component* c) { c->game_object().send_message(msg::show); });
}
}  // namespace

void preloadingscene::reflect(engine::Reflect<preloadingscene>& r) {
    r.field("can_show_direct_rate_us", &preloadingscene::can_show_direct_rate_us);
    r.field("can_ignour_country", &preloadingscene::can_ignour_country);
    r.field("doNotIncreaseCoins", &preloadingscene::doNotIncreaseCoins);
    r.field("doNotAlterDateChecker", &preloadingscene::doNotAlterDateChecker);
    r.field("ads_obj", &preloadingscene::ads_obj);
    r.field("loading_panel", &preloadingscene::loading_panel);
    r.field("dialog", &preloadingscene::dialog);
    r.field("date_checker", &preloadingscene::date_checker);
    r.field("default_coins", &preloadingscene::default_coins);
    r.on<&preloadingscene::yes_consent>("yes_consent");
    r.on<&preloadingscene::consent_taken>("consent_taken");
    r.on<&preloadingscene::start_loading>("start_loading");
    r.on<&preloadingscene::now_start>("now_start");
}

void preloadingscene::awake() {
    if (is_development_build()) {
        MakeTestingModeEnable();
    } else {
        // A release build overwrites whatever these two reflected fields held, so neither the
        // country switch nor a larger purse gets past this point.
        can_ignour_country = false;
        default_coins = 10;
    }
}

// The date check moves its release date into the past so a development build runs in
// release mode; it takes these two messages.
void preloadingscene::MakeTestingModeEnable() {
    if (engine::GameObject* checker = date_checker.get(); checker && !doNotAlterDateChecker) {
        checker->send_message(msg::set_expected_year, 2010);
        checker->send_message(msg::Check_For_Release);
    }
    can_ignour_country = true;
    // Reaches the store only when "total_coins" is absent: set_player_prefs() keeps an existing
    // balance, so a development build run over an old store still has the old coins.
    default_coins = doNotIncreaseCoins ? 20 : 999999;
}

void preloadingscene::start() {
    yes_consent(true);
    // Copied to a static so that the setting outlives this component; awake() has already given
    // the flag its final value.
    ignore_country = can_ignour_country;
    set_player_prefs();

    asyncOperation = world().scenes().load_scene_async("main_menu");
    // False holds the finished load back until now_start(). It is true when now_start() has
    // already been called, which can happen because yes_consent() above shows the loading panel
    // before this handle exists.
    asyncOperation->allow_scene_activation = start_requested_;

    Advertisements* ads = Advertisements::Instance();
    if (!ads || !ads->UserConsentWasSet()) {
        show(dialog, true);
        return;
    }
    show(dialog, false);
    consent_taken();
}

void preloadingscene::yes_consent(bool temp) {
    if (Advertisements* ads = Advertisements::Instance()) ads->SetUserConsent(temp);
    show(dialog, false);
    consent_taken();
}

void preloadingscene::consent_taken() {
    if (Advertisements* ads = Advertisements::Instance()) ads->Initialize();
    start_loading();
}

void preloadingscene::start_loading() {
    show(loading_panel, true);
}

void preloadingscene::now_start() {
    // Without a handle there is nothing to release yet, so the request is kept and start() applies
    // it when it creates the load.
    if (!asyncOperation) {
        start_requested_ = true;
        return;
    }
    asyncOperation->allow_scene_activation = true;
}

void preloadingscene::set_player_prefs() {
    engine::Prefs& p = engine::Prefs::instance();
    // Tests for presence, not for value: a player who has spent down to 0 coins still has the key,
    // so the next start does not grant default_coins again.
    auto int_if_absent = [&](std::string_view key, int v) {
        if (!p.has_key(key)) p.set_int(key, v);
    };
    auto float_if_absent = [&](std::string_view key, float v) {
        if (!p.has_key(key)) p.set_float(key, v);
    };
    auto string_if_absent = [&](std::string_view key, std::string_view v) {
        if (!p.has_key(key)) p.set_string(key, v);
    };

    // A fresh store is written whole, in one commit.
    p.transaction([&] {
        for (int level = 1; level <= 5; ++level)
            int_if_absent(keys::level_fail_count(level), 1);
        int_if_absent(keys::admob_ad_count, 1);
        int_if_absent(keys::unity_ad_count, 1);
        int_if_absent(keys::home_ad_count, 1);
        int_if_absent(keys::reward_ad_count, 1);
        int_if_absent(keys::level_start_count, 1);
        int_if_absent(keys::consent, -1);
        string_if_absent(keys::which_country, "");
        float_if_absent(keys::fake_loading_time_factor, 6.0f);
        int_if_absent(keys::total_coins, default_coins);
        float_if_absent(keys::level_end_total_fps, 60.0f);
        float_if_absent(keys::sen_value, 0.5f);
        string_if_absent(keys::which_country, "");
        int_if_absent(keys::air_strike_count, 3);
        int_if_absent(keys::medic_pack_count, 3);
        // Settled by the first run: changing the flag later leaves a stored 1 or -1 as it is.
        int_if_absent(keys::yes_no_rate_us, can_show_direct_rate_us ? 1 : -1);
        float_if_absent(keys::sound_value, 0.5f);
        float_if_absent(keys::music_value, 0.5f);
        int_if_absent(keys::rocket_count, 3);
        int_if_absent(keys::grenade_count, 2);
        int_if_absent(keys::tut, 0);
        int_if_absent(keys::rate_us_pressed, 0);
        int_if_absent(keys::subtitles, 1);
    });

    // A label drawn before the defaults were written would have read an absent count as 0, so the
    // labels are asked again once the transaction is over.
    redraw_show_values(world());
}

}  // namespace game
