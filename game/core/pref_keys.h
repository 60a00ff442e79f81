#pragma once
// Every key the game keeps in the preference store, in one place: its name, its type and the
// value it gets on a first run (and who writes it). Code names keys through these constants;
// keys built from a number go through the builders at the end.
//
// The store is the only persisted state. Nothing in the game deletes a key; write-if-absent
// components never overwrite an existing value.

#include <array>
#include <string>
#include <string_view>

namespace game::keys {

// ---- economy and power-ups ----
inline constexpr std::string_view total_coins = "total_coins";
inline constexpr std::string_view air_strike_count = "air_strike_count";
inline constexpr std::string_view medic_pack_count = "medic_pack_count";
inline constexpr std::string_view rocket_count = "rocket_count";
inline constexpr std::string_view shield_count = "shield_count";
inline constexpr std::string_view saved_missiles = "saved_missiles";
inline constexpr std::string_view grenade_count = "grenade_count";

// ---- progress ----
inline constexpr std::string_view levels_unlocked = "levels_unlocked";
inline constexpr std::string_view stars_value1 = "stars_value1";
inline constexpr std::string_view stars_value2 = "stars_value2";
inline constexpr std::string_view stars_value3 = "stars_value3";
inline constexpr std::string_view playing_first_time = "Playing_first_time";
inline constexpr std::string_view dev_rel = "dev_rel";

// ---- weapons ----
inline constexpr std::string_view weapon_sel_1 = "weapon_sel_1";
inline constexpr std::string_view current_weapon = "current_weapon";

// ---- settings ----
inline constexpr std::string_view sen_value = "sen_value";
inline constexpr std::string_view sound_value = "sound_value";
inline constexpr std::string_view music_value = "music_value";
inline constexpr std::string_view sound_muted = "Sound";
inline constexpr std::string_view music_muted = "Music";
// 1 when radio lines show their words as a caption, 0 when not.
inline constexpr std::string_view subtitles = "subtitles";
// 1: the window is held to 30 frames a second to save the battery.
inline constexpr std::string_view battery_saver = "battery_saver";
inline constexpr std::string_view language_selected = "language_selected";
inline constexpr std::string_view first_time_game_on = "firstTimeGmaeOn";

// ---- tutorial ----
inline constexpr std::string_view tut = "tut";

// ---- advertising, analytics, rating and sharing ----
inline constexpr std::string_view user_consent = "UserConsent";
inline constexpr std::string_view ccpa_consent = "CcpaConsent";
inline constexpr std::string_view consent = "consent";
inline constexpr std::string_view admob_ad_count = "Admob_ad_count";
inline constexpr std::string_view unity_ad_count = "Unity_ad_count";
inline constexpr std::string_view home_ad_count = "Home_ad_count";
inline constexpr std::string_view reward_ad_count = "Reward_ad_count";
// The interstitial cap's clock, kept over restarts: seconds of game use so far (the running
// game's clock, added up over its runs) and that clock when the last interstitial went up.
inline constexpr std::string_view game_use_seconds = "game_use_seconds";
inline constexpr std::string_view last_interstitial_use = "last_interstitial_use";
inline constexpr std::string_view level_start_count = "level_start_count";
inline constexpr std::string_view which_country = "which_country";
inline constexpr std::string_view yes_no_rate_us = "yes_no_rate_us";
inline constexpr std::string_view rate_us_pressed = "rate_us_pressed";
inline constexpr std::string_view share_us_propmt = "share_us_propmt";
inline constexpr std::string_view video_watched = "video_watched";

// ---- written at first run, never read ----
inline constexpr std::string_view fake_loading_time_factor = "fake_loading_time_factor";
inline constexpr std::string_view level_end_total_fps = "level_end_total_fps";

// ---- keys built from a number ----
// "level_no_" + N + "_fail_count", for levels 1 to 5.
std::string level_fail_count(int level);
// "weapons_unlocked_" + N.
std::string weapons_unlocked(int weapon);
// "weapon_" + N + "_clipsize", "_damage", "_stability".
std::string weapon_clipsize(int weapon);
std::string weapon_damage(int weapon);
std::string weapon_stability(int weapon);

// ---- the table ----
enum class KeyType { Int, Float, String };

struct KeyInfo {
    std::string_view name;  // a built key is written with N in place of the number
    KeyType type;
    bool first_run;  // written when absent on a first run (by `written_by`)
    // The first-run value in the key's type; an absent key reads as 0, 0.0 or "".
    int int_value;
    float float_value;
    std::string_view string_value;
    std::string_view written_by;
};

namespace detail {
constexpr KeyInfo i(std::string_view n, int v, std::string_view by) {
    return {n, KeyType::Int, !by.empty(), v, 0, "", by};
}
constexpr KeyInfo f(std::string_view n, float v, std::string_view by) {
    return {n, KeyType::Float, !by.empty(), 0, v, "", by};
}
constexpr KeyInfo s(std::string_view n, std::string_view v, std::string_view by) {
    return {n, KeyType::String, !by.empty(), 0, 0, v, by};
}
}  // namespace detail

// "total_coins" is 10 in a release build (999999, or 20, in a development build);
// "yes_no_rate_us" is 1 or -1 by the start-up's `can_show_direct_rate_us`.
inline constexpr std::array kAllKeys = {
    detail::i(total_coins, 10, "preloadingscene"),
    detail::i(air_strike_count, 3, "preloadingscene"),
    detail::i(medic_pack_count, 3, "preloadingscene"),
    detail::i(rocket_count, 3, "preloadingscene"),
    detail::i(shield_count, 0, "in-game store controller"),
    detail::i(saved_missiles, 0, "enemy_spawner"),
    detail::i(grenade_count, 2, "preloadingscene"),
    detail::i(levels_unlocked, 1, "main menu"),
    detail::s(stars_value1, "", ""),
    detail::s(stars_value2, "", ""),
    detail::s(stars_value3, "", ""),
    detail::i(playing_first_time, 1, "main menu"),
    detail::i(dev_rel, 0, ""),
    detail::i(weapon_sel_1, 1, "game_data"),
    detail::i(current_weapon, 0, ""),
    detail::i("weapons_unlocked_N", 0, "weapon list entry"),
    detail::i("weapon_N_clipsize", 1, "upgrade widgets"),
    detail::i("weapon_N_damage", 1, "upgrade widgets"),
    detail::i("weapon_N_stability", 1, "upgrade widgets"),
    detail::f(sen_value, 0.5f, "preloadingscene"),
    detail::f(sound_value, 0.5f, "preloadingscene"),
    detail::f(music_value, 0.5f, "preloadingscene"),
    detail::s(sound_muted, "", ""),
    detail::s(music_muted, "", ""),
    detail::i(subtitles, 1, "preloadingscene"),
    detail::i(battery_saver, 0, "battery saver switch (absent: off)"),
    detail::i(language_selected, 1, "language switcher"),
    detail::i(first_time_game_on, 0, ""),
    detail::i(tut, 0, "preloadingscene"),
    detail::i(user_consent, 1, "Advertisements, when the start-up records consent"),
    detail::i(ccpa_consent, 0, ""),
    detail::i(consent, -1, "preloadingscene"),
    detail::i(admob_ad_count, 1, "preloadingscene"),
    detail::i(unity_ad_count, 1, "preloadingscene"),
    detail::i(home_ad_count, 1, "preloadingscene"),
    detail::i(reward_ad_count, 1, "preloadingscene"),
    detail::f(game_use_seconds, 0.0f, ""),
    detail::f(last_interstitial_use, 0.0f, ""),
    detail::i(level_start_count, 1, "preloadingscene"),
    detail::i("level_no_N_fail_count", 1, "preloadingscene"),
    detail::s(which_country, "", "preloadingscene"),
    detail::i(yes_no_rate_us, 1, "preloadingscene"),
    detail::i(rate_us_pressed, 0, "preloadingscene"),
    detail::i(share_us_propmt, 0, ""),
    detail::i(video_watched, 0, "in-game HUD"),
    detail::f(fake_loading_time_factor, 6.0f, "preloadingscene"),
    detail::f(level_end_total_fps, 60.0f, "preloadingscene"),
};

// The entry of a key; a built key ("weapon_3_damage") finds its "weapon_N_damage" entry.
const KeyInfo* find_key(std::string_view name);

}  // namespace game::keys
