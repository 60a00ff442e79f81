/*
 * Turns damage, kill and power-up messages into HUD labels, panels and a health bar, and carries
 * the level from play through pause to its end screens. Buttons and other components reach the
 * handlers by the names bound in reflect, and Mode decides which of pause, resume and the back key
 * may act. Item use is passed to the store controller, and sounds go out as messages to the main
 * camera. When the level ends, game_is_ended schedules the switch to Mode 2 and, later, the
 * scoring; the reward and share bonuses then build on the total_coins that scoring left. The ways
 * out to another scene put time_scale back to 1, because pausing sets it to 0.
 */
#include "game/player/in_game_gui.h"

#include <algorithm>
#include <utility>

#include "game/ads/screen_ads.h"
#include "game/audio/audio_settings.h"
#include "game/core/game_data.h"
#include "game/core/game_manager.h"
#include "game/core/names.h"
#include "game/core/pref_keys.h"
#include "game/core/purchases.h"
#include "game/enemies/enemy_spawner.h"
#include "game/menus/back_key.h"
#include "game/player/hud_stand_ins.h"
#include "game/player/store_item_controller.h"
#include "game/player/success_animator.h"
#include "game/promotion/share.h"
#include "game/weapon/gun.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/ui/graphic.h"

namespace game {

namespace {

// A reference that is unset or whose object is gone is skipped, so a scene may leave out panels
// and labels without the callers having to check.
void show(const engine::ObjectRef& ref, bool on) {
    if (engine::GameObject* o = ref.get()) o->set_active(on);
}

engine::Prefs& prefs() {
    return engine::Prefs::instance();
}

}  // namespace

// The strings are the lookup names for scene fields and messages, so they keep the members' odd
// spelling. Renaming a member here without its string keeps old scenes working; changing the
// string does not.
void InGameGUI::reflect(engine::Reflect<InGameGUI>& r) {
    // Registered so that a scene can begin in another state than the default 0, such as -1 for the
    // start panel.
    r.field("Mode", &InGameGUI::Mode);
    r.field("adv_obj", &InGameGUI::adv_obj);
    r.field("rocket_launcher_obj", &InGameGUI::rocket_launcher_obj);
    r.field("loading_obj", &InGameGUI::loading_obj);
    r.field("more_game_panal", &InGameGUI::more_game_panal);
    r.field("zoom_btn", &InGameGUI::zoom_btn);
    r.field("store_panel", &InGameGUI::store_panel);
    r.field("ingame_penel", &InGameGUI::ingame_penel);
    r.field("pause_panel", &InGameGUI::pause_panel);
    r.field("level_success_panel", &InGameGUI::level_success_panel);
    r.field("level_fail_panel", &InGameGUI::level_fail_panel);
    r.field("scrath_panel", &InGameGUI::scrath_panel);
    r.field("doubled_panel", &InGameGUI::doubled_panel);
    r.field("air_strike_count", &InGameGUI::air_strike_count);
    r.field("medi_kit_count", &InGameGUI::medi_kit_count);
    r.field("health_value_count", &InGameGUI::health_value_count);
    r.field("enemies_killed_count", &InGameGUI::enemies_killed_count);
    r.field("armour_value_count", &InGameGUI::armour_value_count);
    r.field("rocket_count", &InGameGUI::rocket_count);
    r.field("armour_label", &InGameGUI::armour_label);
    r.field("double_coins_text", &InGameGUI::double_coins_text);
    r.field("game_end_total_coins", &InGameGUI::game_end_total_coins);
    r.field("game_end_enimies_killed_count", &InGameGUI::game_end_enimies_killed_count);
    r.field("game_end_headshot_count", &InGameGUI::game_end_headshot_count);
    r.field("ss", &InGameGUI::ss);
    r.field("but", &InGameGUI::but);
    r.field("rocket_sprite", &InGameGUI::rocket_sprite);
    r.field("rocket_count_left", &InGameGUI::rocket_count_left);
    r.field("out_of_rockets", &InGameGUI::out_of_rockets);
    r.field("cross", &InGameGUI::cross);
    r.field("health_img", &InGameGUI::health_img);
    r.field("red_health", &InGameGUI::red_health);
    r.field("blue_health", &InGameGUI::blue_health);
    r.field("sound_toggle", &InGameGUI::sound_toggle);
    r.field("music_toggle", &InGameGUI::music_toggle);

    // These handlers are reached by name as well as by direct call. Their parameters differ (a
    // number, a flag, a string, the pressed button or nothing), so a sender has to pass the kind
    // of value the handler takes.
    r.on<&InGameGUI::health_changes>("health_changes");
    r.on<&InGameGUI::update_soldier_killed>("update_soldier_killed");
    r.on<&InGameGUI::refresh_values>("refresh_values");
    r.on<&InGameGUI::update_rocket_value>("update_rocket_value");
    r.on<&InGameGUI::rocket_finished>("rocket_finished");
    r.on<&InGameGUI::rocket_used>("rocket_used");
    r.on<&InGameGUI::air_strike_pressed>("air_strike_pressed");
    r.on<&InGameGUI::medi_kit_pressed>("medi_kit_pressed");
    r.on<&InGameGUI::rocket_kit_pressed>("rocket_kit_pressed");
    r.on<&InGameGUI::switch_gun>("switch_gun");
    r.on<&InGameGUI::paused_btn_pressed>("paused_btn_pressed");
    r.on<&InGameGUI::resume_pressed>("resume_pressed");
    r.on<&InGameGUI::sound_clicked>("sound_clicked");
    r.on<&InGameGUI::music_clicked>("music_clicked");
    r.on<&InGameGUI::a_sound_click>("a_sound_click");
    r.on<&InGameGUI::fb_pressed>("fb_pressed");
    r.on<&InGameGUI::rate_us_pressed>("rate_us_pressed");
    r.on<&InGameGUI::open_more_games>("open_more_games");
    r.on<&InGameGUI::show_ads>("show_ads");
    r.on<&InGameGUI::Show_Banner>("Show_Banner");
    r.on<&InGameGUI::Hide_Banner>("Hide_Banner");
    r.on<&InGameGUI::show_ad_without_date_checker>("show_ad_without_date_checker");
    r.on<&InGameGUI::show_ad_with_date_checker>("show_ad_with_date_checker");
    r.on<&InGameGUI::start_play>("start_play");
    r.on<&InGameGUI::game_is_ended>("game_is_ended");
    r.on<&InGameGUI::make_game_end_mode>("make_game_end_mode");
    r.on<&InGameGUI::calculate_scores>("calculate_scores");
    r.on<&InGameGUI::next_button_pressed>("next_button_pressed");
    r.on<&InGameGUI::restart_btn_pressed>("restart_btn_pressed");
    r.on<&InGameGUI::home_btn_pressed>("home_btn_pressed");
    r.on<&InGameGUI::buy_button_pressed>("buy_button_pressed");
    r.on<&InGameGUI::reward_video_add_coins>("reward_video_add_coins");
    r.on<&InGameGUI::share_game>("share_game");
    r.on<&InGameGUI::share_add_coins>("share_add_coins");
    r.on<&InGameGUI::ok_pressed_doubled>("ok_pressed_doubled");
}

// ---- creation and start ------------------------------------------------------------------

void InGameGUI::awake() {
    // Health is set before the lookups so that a component reading it before start() sees a full
    // bar. Player and ads objects are kept as references, which go empty when the object dies, and
    // not as raw pointers.
    player_health = kFullHealth;
    player_health_Per = kFullHealth;
    if (engine::GameObject* p = world().find_with_tag(tag::Player)) player = p->ref();
    if (engine::GameObject* a = world().find_with_tag(tag::ads_obj)) ads_obj = a->ref();
    // Keeps the screen from going dark while the player aims without touching anything.
    engine::Screen::sleep_allowed = false;
}

void InGameGUI::start() {
    if (const engine::TypeInfo* t = engine::TypeRegistry::instance().find("store"))
        store_script = game_object().get_component(*t);
    manager_script = game_object().get_component<GameManager>();
    if (engine::GameObject* s = world().find_with_tag(tag::store_item_controller))
        store_controller = s->ref();
    // Second attempt for an ads object that did not exist yet, or was gone again, after awake().
    if (!ads_obj.alive()) {
        if (engine::GameObject* a = world().find_with_tag(tag::ads_obj)) ads_obj = a->ref();
    }
    // A working copy of the static level number. Scoring compares it with the unlocked count, and
    // next_button_pressed raises it and writes it back for the next scene.
    level_no = GameManager::level_no;
    // The spawner fixed the budget at its creation; saved rockets are included by now.
    total_level_rockets = enemy_spawner::max_rockets;
    last_saved_missile_count = prefs().get_int(keys::saved_missiles, 0);
    // Writes the default only when the key is absent, so a stored value survives each new level.
    if (!prefs().has_key(keys::video_watched)) prefs().set_int(keys::video_watched, 0);
    update_soldier_killed();
    // Zero damage gives health 100 and no armour, which fills the bar, writes the label and hides
    // the armour display in one call.
    health_changes(0);
    show_stored_sound_state();
}

// Resolves the controller on each call and returns null when the object is gone or lacks the
// component, so callers test the result before using it.
store_item_controller* InGameGUI::store() const {
    engine::GameObject* o = store_controller.get();
    return o != nullptr ? o->get_component<store_item_controller>() : nullptr;
}

// Without a main camera the message is dropped, which costs a sound but leaves the rest of the
// button's work intact.
void InGameGUI::to_main_camera(const engine::NameId& message) const {
    if (engine::Camera* cam = engine::Camera::main()) cam->game_object().send_message(message);
}

// ---- health, kills and counts -----------------------------------------------------------

void InGameGUI::health_changes(int overall_damage) {
    // The argument is the total damage so far, not the latest hit, so repeating a call changes
    // nothing. Armour arrives as negative damage: -40 gives 140, shown as health 100 and armour
    // 40. A total of 130 gives -30, shown as 0.
    player_health = kFullHealth - overall_damage;
    // Clamped because the raw health can lie above 100 with armour or below 0 after a heavy hit. A
    // damage of 80 gives 20 / 100 = 0.2, which already counts as low and turns the bar red.
    const float fill = std::clamp(static_cast<float>(player_health) / kFullHealth, 0.0f, 1.0f);
    // Whole percent of the bar, straight from the whole health so no rounding creeps in.
    player_health_Per = std::clamp(player_health, 0, kFullHealth);
    if (engine::GameObject* o = health_img.get()) {
        if (auto* img = o->get_component<engine::Image>()) {
            img->fill_amount = fill;
            copy_look(*img, fill <= kLowHealth ? red_health : blue_health);
        }
    }
    // Splits the raw value only after the bar has been computed from it. From here on
    // player_health stays within 0 to 100, and whatever was above 100 lives in shield_value.
    if (player_health > kFullHealth) {
        shield_value = player_health - kFullHealth;
        player_health = kFullHealth;
        show(armour_label, true);
        set_label(armour_value_count, shield_value);
    } else {
        shield_value = 0;
        show(armour_label, false);
        player_health = std::max(player_health, 0);
    }
    set_label(health_value_count, player_health);
}

// Copies the static kill count to both the play HUD and the end screen, so the end screen needs no
// update of its own when it opens.
void InGameGUI::update_soldier_killed() {
    soldier_killed_shown = GameManager::soldier_killed;
    set_label(enemies_killed_count, soldier_killed_shown);
    set_label(game_end_enimies_killed_count, soldier_killed_shown);
}

// The four totals decide what the power-up buttons do: use an item or open the store. Only air
// strikes and med kits have their labels written here; the rocket label is written by
// update_rocket_value.
void InGameGUI::set_items_gui_values(int air_strike_value, int medic_pack_value,
                                     int shield_count_value, int rocket) {
    total_air_strikes = air_strike_value;
    total_medic_packs = medic_pack_value;
    total_shields = shield_count_value;
    total_rocket_pack = rocket;
    set_label(air_strike_count, total_air_strikes);
    set_label(medi_kit_count, total_medic_packs);
}

void InGameGUI::refresh_values() {
    if (store_item_controller* s = store()) s->calculate_variable_values();
}

// Clears the out-of-rockets notice once there is something to fire. A count of 0 does not raise
// it; that is left to rocket_finished.
void InGameGUI::update_rocket_value(int rocket) {
    set_label(rocket_count, rocket);
    if (rocket > 0) show(out_of_rockets, false);
}

void InGameGUI::rocket_finished() {
    show(out_of_rockets, true);
}

void InGameGUI::rocket_used() {
    // With no bought rockets in stock there is nothing to take from the store. The total is not
    // lowered here; it changes through set_items_gui_values.
    if (total_rocket_pack <= 0) return;
    if (store_item_controller* s = store()) s->consume_rocket();
}

// ---- power-up buttons -------------------------------------------------------------------

void InGameGUI::open_store(int page) {
    // Without a panel the method returns before hiding the play HUD, so the player is not left
    // with an empty screen.
    engine::GameObject* panel = store_panel.get();
    if (panel == nullptr) {
        engine::Log::warning("HUD: no store panel to open");
        return;
    }
    panel->set_active(true);
    // Sent twice, as the store expects: the first shows the page, the second settles it.
    panel->send_message(msg::open_store_panel_no, page);
    panel->send_message(msg::open_store_panel_no, page);
    // Tells the store which panel it was opened from. From play that is the HUD panel, while
    // buy_button_pressed passes the failure panel instead.
    panel->send_message(msg::set_prev_panel, engine::Value(ingame_penel));
    show(ingame_penel, false);
}

void InGameGUI::air_strike_pressed() {
    // With stock the press spends a strike through the store controller; with none it opens the
    // store on the air strike page.
    if (total_air_strikes > 0) {
        if (store_item_controller* s = store()) s->bombard_enemies();
        to_main_camera(msg::play_request_air_strike);
    } else {
        open_store(kAirStrikePage);
    }
}

// Has three outcomes. With no kits the store opens; with kits and health at 74 or less one is
// used; with kits and health at 75 or more the press does nothing, so a kit is not wasted on a
// light wound.
void InGameGUI::medi_kit_pressed() {
    if (total_medic_packs <= 0) {
        open_store(kMedKitPage);
    } else if (player_health_Per <= kMedKitHealth) {
        if (store_item_controller* s = store()) s->use_medic_kit();
    }
}

void InGameGUI::rocket_kit_pressed() {
    open_store(kRocketPage);
}

void InGameGUI::switch_gun() {
    engine::GameObject* b = but.get();
    const auto* img = b != nullptr ? b->get_component<engine::Image>() : nullptr;
    // The button shows what a press switches to, so the rocket look means the rocket launcher is
    // coming up and its count must appear. Any other look means the rifle is coming up, and both
    // rocket displays go away. The look is read before SwitchGun is sent, while it still describes
    // this press.
    if (img != nullptr && has_look(*img, rocket_sprite)) {
        show(rocket_count_left, true);
    } else {
        show(rocket_count_left, false);
        show(out_of_rockets, false);
    }
    if (engine::GameObject* p = player.get()) p->send_message(msg::SwitchGun);
    show(cross, true);
}

// ---- pause, sound, links and ads --------------------------------------------------------

void InGameGUI::update() {
    // A game left for another window pauses, as a phone's game does when it goes behind.
    const bool focused = engine::Screen::focused;
    // The store stops time itself while it is open and takes the back key.
    engine::GameObject* store_open = store_panel.get();
    // From here on a non-null store_open means the store is on screen, not merely present in the
    // scene. Both the focus check and the back key rely on that.
    if (store_open != nullptr && !store_open->active_in_hierarchy()) store_open = nullptr;
    // Fires on the frame focus is lost, not on each frame without it. An open store is left alone,
    // since resuming a pause laid over it would set time running again while the store is still
    // up.
    if (was_focused_ && !focused && Mode == 0 && store_open == nullptr) paused_btn_pressed();
    was_focused_ = focused;
    // The back key closes the store, then pauses and resumes; an ad over the pause panel
    // takes the press first (game/menus/back_key.h). On the start panel it goes back to level
    // selection; on an end screen it closes the doubled-coins notice, then leaves as HOME does.
    if (!back_key::pending(world(), back_key::Layer::Screen)) return;
    // Checked before Mode because the store can be open both during play and over the failure
    // screen, and in either case it has to close first.
    if (store_open != nullptr) {
        back_key::take();
        store_open->send_message(msg::back_pressed);
        return;
    }
    switch (Mode) {
        case -1:
            back_key::take();
            back_to_level_selection();
            break;
        case 0:
            if (is_game_ended) break;  // the end screen is on its way: nothing to pause
            back_key::take();
            paused_btn_pressed();
            break;
        case 1:
            back_key::take();
            resume_pressed();
            break;
        case 2:
            // Mode becomes 2 before the scores are made. Until a result panel shows, neither
            // branch matches and the press is not taken, so the player cannot leave before the
            // coins are paid.
            if (engine::GameObject* notice = doubled_panel.get();
                notice != nullptr && notice->active_in_hierarchy()) {
                back_key::take();
                ok_pressed_doubled();
            } else if (end_screen_shown()) {  // not before the coins are counted
                back_key::take();
                home_btn_pressed();
            }
            break;
        default:
            break;
    }
}

// The start panel's way back: the level was never begun, so nothing about it is kept.
void InGameGUI::back_to_level_selection() {
    // Does not go through leave_level, so is_game_end and the first-time flag stay as they were.
    world().time().time_scale = 1;
    GameManager1::make_weapon_selection = true;  // the menu opens on level selection
    show_loading_panel();
    if (engine::GameObject* l = loading_obj.get())
        l->send_message(msg::start_loading, std::string("main_menu"));
    to_main_camera(msg::Click);
}

// Only from play: the pause button must not skip the start panel or reopen a finished level.
void InGameGUI::paused_btn_pressed() {
    // Mode is the guard against double presses: a second call finds 1 and returns, so the ad and
    // the banner are requested once per pause.
    if (Mode != 0) return;
    show_ad_without_date_checker("");
    show(ingame_penel, false);
    show(pause_panel, true);
    show(adv_obj, true);
    show_stored_sound_state();
    // Stops scaled time for the whole world. resume_pressed and the ways out of the level have to
    // undo it, or the next scene would begin frozen.
    world().time().time_scale = 0;
    Mode = 1;
    Show_Banner();
    to_main_camera(msg::play_click_sound);
}

void InGameGUI::resume_pressed() {
    // Ignores calls from outside a pause, which could otherwise restart time under the store or
    // put the play HUD over an end screen.
    if (Mode != 1) return;
    Hide_Banner();
    world().time().time_scale = 1;
    Mode = 0;
    show(adv_obj, false);
    show(ingame_penel, true);
    show(pause_panel, false);
    to_main_camera(msg::Click);
}

// The switches start from the stored settings (the main menu's switches write them), so a
// press always turns over what the switch shows.
void InGameGUI::show_stored_sound_state() {
    // Anything other than "yes" counts as not muted, so sound and music are on until a switch has
    // stored something. Runs at start and again at each pause.
    isSoundMute = prefs().get_string(keys::sound_muted) == "yes";
    isMusicMute = prefs().get_string(keys::music_muted) == "yes";
    for (const auto& [toggle, muted] :
         {std::pair{sound_toggle, isSoundMute}, std::pair{music_toggle, isMusicMute}}) {
        engine::GameObject* o = toggle.get();
        auto* img = o != nullptr ? o->get_component<engine::Image>() : nullptr;
        const auto* swap = o != nullptr ? o->get_component<sprite_swap>() : nullptr;
        // Sets the look outright instead of flipping it, so repeated calls cannot put the switch
        // out of step with the setting. A toggle without an image or a sprite_swap is skipped.
        if (img != nullptr && swap != nullptr) copy_look(*img, muted ? swap->look_b : swap->look_a);
    }
}

// The stored value follows the flag, as the main menu's switches leave it, and every
// source that follows the settings takes it at once.
void InGameGUI::sound_clicked(engine::GameObject* button) {
    to_main_camera(msg::Click);
    isSoundMute = !isSoundMute;
    // The setting lives in two places: the preferences, which outlast the run, and the
    // GameManager1 statics used while it runs. Both are written before update_audio_pauses, so the
    // sources are updated from the new value.
    prefs().set_string(keys::sound_muted, isSoundMute ? "yes" : "no");
    prefs().set_float(keys::sound_value, isSoundMute ? 0.0f : 1.0f);
    GameManager1::isSoundMute = isSoundMute;
    GameManager1::sound_volume = isSoundMute ? 0.0f : 1.0f;
    update_audio_pauses(world());
    // Flips the button's picture to match. This relies on the picture having agreed with the flag
    // before the press, which show_stored_sound_state sees to.
    if (button != nullptr) button->send_message(msg::sprite_swap2);
}

// Same steps as sound_clicked with the music keys and statics; a change to one usually belongs in
// both.
void InGameGUI::music_clicked(engine::GameObject* button) {
    to_main_camera(msg::Click);
    isMusicMute = !isMusicMute;
    prefs().set_string(keys::music_muted, isMusicMute ? "yes" : "no");
    prefs().set_float(keys::music_value, isMusicMute ? 0.0f : 1.0f);
    GameManager1::isMusicMute = isMusicMute;
    GameManager1::music_volume = isMusicMute ? 0.0f : 1.0f;
    update_audio_pauses(world());
    if (button != nullptr) button->send_message(msg::sprite_swap2);
}

void InGameGUI::a_sound_click() {
    to_main_camera(msg::Click);
}

void InGameGUI::fb_pressed() {
    to_main_camera(msg::Click);
}

void InGameGUI::rate_us_pressed() {
    links::open(links::rate_us_link);
    to_main_camera(msg::play_click_sound);
}

void InGameGUI::open_more_games() {
    links::open(links::more_games_link1);
}

void InGameGUI::show_ads() {
    // Counts the request even when no ads object is there to receive it.
    ++ads_counter;
    if (engine::GameObject* a = ads_obj.get()) a->send_message(msg::start_ad);
}

void InGameGUI::Show_Banner() {
    screen_ads::Show_Banner();
}

void InGameGUI::Hide_Banner() {
    screen_ads::Hide_Banner();
}

void InGameGUI::show_ad_without_date_checker(const std::string& ad_is) {
    screen_ads::show_ad_without_date_checker(ad_is);
}

void InGameGUI::show_ad_with_date_checker(const std::string& ad_is) {
    screen_ads::show_ad_with_date_checker(ad_is);
}

// Reloads the current scene at normal speed, without the loading panel that the end screen buttons
// use.
void InGameGUI::start_play() {
    world().time().time_scale = 1;
    world().scenes().reload_scene();
}

// ---- end of the level -------------------------------------------------------------------

void InGameGUI::game_is_ended(bool status) {
    prefs().set_int(keys::playing_first_time, 0);
    // Set ahead of the repeat check, so a second call renews these two values but starts no second
    // scoring, which would pay the coins twice. The first result stands: a loss reported after a
    // win is ignored.
    game_data::is_game_end = true;
    if (is_game_ended) return;
    is_game_ended = true;
    game_status = status;
    engine::Log::info(status ? "level ended: won" : "level ended: lost");
    show(ingame_penel, false);
    // The mode changes after 1 second and the scores follow at 3, although they are scheduled in
    // the opposite order. In the first second Mode is still 0, which is why update() also looks at
    // is_game_ended.
    invoke([this] { calculate_scores(); }, kScoresDelay);
    invoke([this] { make_game_end_mode(); }, kEndModeDelay);
    // The player's weapon holder hands "Reload" to the gun in hand; the first object tagged
    // "gun" may be a weapon that is put away.
    engine::GameObject* holder = player.get();
    if (!holder) holder = world().find_with_tag(tag::gun);
    if (holder) holder->send_message(msg::Reload);
}

void InGameGUI::make_game_end_mode() {
    Mode = 2;
}

// Meant to run once per level, from the timer in game_is_ended, because each winning run pays
// coins and can unlock a level. The ad, the banner and the ad area appear for a loss as well as a
// win.
void InGameGUI::calculate_scores() {
    show_ad_without_date_checker("");
    Show_Banner();
    show(adv_obj, true);

    soldier_killed = GameManager::soldier_killed;
    infantry_units_killed = GameManager::humvee_destroyed;
    heli_destroyed = GameManager::heli_destroyed;
    // The upper bound is exclusive, so the rate is 3, 4 or 5. Zero means not drawn yet; a rate
    // already set is kept.
    if (coins_per_kill == 0) coins_per_kill = world().random().range(3, 6);
    // With a rate of 4, six soldiers, one humvee and one helicopter give 5 + 24 + 10 = 39 coins.
    int coins = 5 * infantry_units_killed + coins_per_kill * soldier_killed + 10 * heli_destroyed;

    if (!game_status) {
        // A lost level pays nothing.
        total_coins = 0;
        show(ingame_penel, false);
        show(pause_panel, false);
        show(level_fail_panel, true);
        return;
    }

    // The unlock, its bonus and the coins of a first win are kept together or not at all.
    prefs().transaction([&] {
        // A store that never saw the main menu holds no "levels_unlocked": level 1 is open.
        int unlocked = prefs().get_int(keys::levels_unlocked, 1);
        // True for a first win of the newest open level; replaying an older one skips the block.
        // The 39 coins above become 78, and the next level opens.
        if (level_no >= unlocked) {
            coins *= 2;
            // Compares the count from before the increment, so the air strikes come with the win
            // that raises it from 9 to 10. Later wins find a higher count and do not give them
            // again.
            if (unlocked == kAirStrikeBonusLevel) {
                prefs().set_int(keys::air_strike_count,
                                prefs().get_int(keys::air_strike_count) + kAirStrikeBonus);
            }
            ++unlocked;
            prefs().set_int(keys::levels_unlocked, unlocked);
        }
        // Uses the count after the increment, so winning level 3 for the first time, which raises
        // it from 3 to 4, is enough. It also holds on replays, which set the flag again without
        // effect.
        if (unlocked >= kReleaseLevels) {
            read_date::dev_release = true;
            prefs().set_int(keys::dev_rel, 1);
        }
        // Added after the doubling, so head shots pay the same 5 coins on a first win as on a
        // replay. Two of them bring 78 to 88.
        coins += 5 * Gun::head_shot_count;
        total_coins = coins;
        add_coins(coins);
    });

    to_main_camera(msg::play_mission_accomplish_sound);
    show(ingame_penel, false);
    show(pause_panel, false);
    show(level_success_panel, true);
    // The labels are written after the transaction, from the total_coins it set, so the screen
    // shows the sum that was paid.
    set_label(game_end_total_coins, total_coins);
    set_label(game_end_headshot_count, Gun::head_shot_count);
}

void InGameGUI::show_loading_panel() {
    show(loading_obj, true);
}

// What every way out of the level shares.
void InGameGUI::leave_level() {
    // Undoes a pause before another scene loads. is_game_end is static and outlives this
    // component, so it has to be cleared here or the next level would start as already ended.
    world().time().time_scale = 1;
    game_data::is_game_end = false;
    prefs().set_int(keys::playing_first_time, 0);
    show_loading_panel();
}

void InGameGUI::next_button_pressed() {
    leave_level();
    // Raised and copied to the static before loading starts, because this component goes away with
    // the scene and the static carries the number on.
    ++level_no;
    GameManager::level_no = level_no;
    GameManager1::make_weapon_selection = true;
    if (engine::GameObject* l = loading_obj.get())
        l->send_message(msg::start_loading, std::string("main_menu"));
    to_main_camera(msg::Click);
}

void InGameGUI::restart_btn_pressed() {
    leave_level();
    // Leaves level_no alone, so the same level is played again.
    if (engine::GameObject* l = loading_obj.get()) l->send_message(msg::start_loading_loaded);
    to_main_camera(msg::play_click_sound);
    to_main_camera(msg::Click);
}

void InGameGUI::home_btn_pressed() {
    leave_level();
    if (engine::GameObject* l = loading_obj.get())
        l->send_message(msg::start_loading, std::string("main_menu"));
    to_main_camera(msg::play_click_sound);
    to_main_camera(msg::Click);
}

void InGameGUI::buy_button_pressed() {
    show(adv_obj, false);
    if (engine::GameObject* panel = store_panel.get()) {
        // Opens the store without choosing a page, unlike open_store, and names the failure panel
        // as the one it was opened from.
        panel->set_active(true);
        panel->send_message(msg::set_prev_panel, engine::Value(level_fail_panel));
    }
    show(level_fail_panel, false);
    to_main_camera(msg::play_click_sound);
}

void InGameGUI::reward_video_add_coins() {
    // Scoring has already paid total_coins once, so paying it again makes the double. The payment
    // has to come before the multiplication: with 88 coins the player receives another 88 and the
    // screen shows 176, whereas the other order would pay 264 in all.
    add_coins(total_coins);
    show(doubled_panel, true);
    total_coins *= 2;
    set_label(double_coins_text, total_coins);
    set_label(game_end_total_coins, total_coins);
}

void InGameGUI::share_game() {
    prefs().set_int(keys::share_us_propmt, 1);
    if (Share* s = world().find_object_of_type<Share>()) s->share_game();
    share_add_coins();
}

// Raises the level's total along with the player's coins so that the end screen agrees with what
// was paid. A reward video watched afterwards doubles a sum that includes these 100 coins.
void InGameGUI::share_add_coins() {
    add_coins(kShareBonus);
    total_coins += kShareBonus;
    set_label(game_end_total_coins, total_coins);
}

// Both panels stay hidden until calculate_scores has run, which lets update() use their visibility
// as the sign that scoring is done. While the store covers a lost level this is false again, but
// update() handles the store first.
bool InGameGUI::end_screen_shown() const {
    for (const engine::ObjectRef& panel : {level_success_panel, level_fail_panel}) {
        if (engine::GameObject* o = panel.get(); o && o->active_in_hierarchy()) return true;
    }
    return false;
}

void InGameGUI::ok_pressed_doubled() {
    show(doubled_panel, false);
}

}  // namespace game
