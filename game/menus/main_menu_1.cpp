/*
 * Drives the main menu by showing and hiding panels in answer to named handlers, which reflect
 * registers, and to the back key, which update polls. On start it fills in missing preferences,
 * reads the mute flags and picks the first panel. Choosing a level combines the button's number
 * with the mission page, hands the result to GameManager and opens the store over the level list.
 * Each mute choice lives in a flag here, in the preferences and in a GameManager1 volume, and the
 * handlers change all three together.
 */
#include "game/menus/main_menu_1.h"

#include <string>

#include "game/ads/screen_ads.h"
#include "game/audio/audio_settings.h"
#include "game/core/game_data.h"
#include "game/core/game_manager.h"
#include "game/core/names.h"
#include "game/core/pref_keys.h"
#include "game/core/scene_helpers.h"
#include "game/menus/back_key.h"
#include "game/menus/menu_labels.h"
#include "game/player/hud_stand_ins.h"
#include "game/promotion/rate_us.h"
#include "game/store/store_selection.h"
#include "game/store/weapon_selection.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

namespace {
// Asks for activity in the hierarchy, so a panel that is itself switched on under a hidden parent
// counts as closed, as does an empty reference.
bool shown(const engine::ObjectRef& ref) {
    const engine::GameObject* o = ref.get();
    return o != nullptr && o->active_in_hierarchy();
}

void show_all(const std::vector<engine::ObjectRef>& refs, bool on) {
    for (const engine::ObjectRef& r : refs)
        show(r, on);
}
}  // namespace

void main_menu_1::reflect(engine::Reflect<main_menu_1>& r) {
    r.field("sound_objs", &main_menu_1::sound_objs);
    r.field("level_selection_panel", &main_menu_1::level_selection_panel);
    r.field("setting_menu_panel", &main_menu_1::setting_menu_panel);
    r.field("main_menu_panel", &main_menu_1::main_menu_panel);
    r.field("main_menu_item", &main_menu_1::main_menu_item);
    r.field("adv_panel", &main_menu_1::adv_panel);
    r.field("header_panel", &main_menu_1::header_panel);
    r.field("store_panel", &main_menu_1::store_panel);
    r.field("store_penel_play", &main_menu_1::store_penel_play);
    r.field("anim", &main_menu_1::anim);
    r.field("share_obj", &main_menu_1::share_obj);
    r.on<&main_menu_1::play_btn_presssed>("play_btn_presssed");
    r.on<&main_menu_1::setting_btn_pressed>("setting_btn_pressed");
    r.on<&main_menu_1::back_of_setting_pressed>("back_of_setting_pressed");
    r.on<&main_menu_1::level_btn_pressed>("level_btn_pressed");
    r.on<&main_menu_1::back_of_level_selection_pressed>("back_of_level_selection_pressed");
    r.on<&main_menu_1::music_clicked>("music_clicked");
    r.on<&main_menu_1::sound_clicked>("sound_clicked");
    r.on<&main_menu_1::store_open>("store_open");
    r.on<&main_menu_1::rate_us_btn_pressed>("rate_us_btn_pressed");
    r.on<&main_menu_1::more_game_pressed>("more_game_pressed");
    r.on<&main_menu_1::open_more_games1>("open_more_games1");
    r.on<&main_menu_1::share_game>("share_game");
    r.on<&main_menu_1::quit>("quit");
    r.on<&main_menu_1::exit>("exit");
    r.on<&main_menu_1::show_ads>("show_ads");
    r.on<&main_menu_1::a_sound_click>("a_sound_click");
    r.on<&main_menu_1::open_fb_link>("open_fb_link");
    r.on<&main_menu_1::privacy>("privacy");
    r.on<&main_menu_1::Show_Banner>("Show_Banner");
    r.on<&main_menu_1::Hide_Banner>("Hide_Banner");
    r.on<&main_menu_1::show_ad_with_date_checker>("show_ad_with_date_checker");
}

// The click goes as a message to the object tagged as main camera; with no such object in the
// world the call does nothing, so handlers can use it freely.
void main_menu_1::click() {
    if (engine::GameObject* cam = world().find_with_tag(tag::MainCamera))
        cam->send_message(msg::Click);
}

void main_menu_1::awake() {
    game_data::is_game_end = false;
}

void main_menu_1::start() {
    show(main_menu_panel, true);
    // The has_key tests here and below make these first-run defaults only: without them each visit
    // to the menu would overwrite stored progress, putting levels_unlocked back to 1.
    if (!prefs().has_key(keys::playing_first_time)) prefs().set_int(keys::playing_first_time, 1);
    // Only the exact text "yes" counts as muted; "no" or anything else leaves the sound on.
    isMusicMute = prefs().get_string(keys::music_muted) == "yes";
    isSoundMute = prefs().get_string(keys::sound_muted) == "yes";
    click();
    if (!prefs().has_key(keys::levels_unlocked)) prefs().set_int(keys::levels_unlocked, 1);
    if (!prefs().has_key(keys::yes_no_rate_us)) prefs().set_int(keys::yes_no_rate_us, 1);
    // Read after the default is written, so a first run gets 1 here.
    levels_unlocked = prefs().get_int(keys::levels_unlocked);
    // A one-shot request to open straight on the level list. It is cleared as it is used, so the
    // next start shows the main panel again, and the main panel switched on above has to be hidden
    // here.
    if (GameManager1::make_weapon_selection) {
        GameManager1::make_weapon_selection = false;
        show(main_menu_panel, false);
        show(main_menu_item, false);
        show(level_selection_panel, true);
    } else {
        show(adv_panel, true);
    }
    ads_obj = engine::ObjectRef(world().find_with_tag(tag::ads_obj));
    engine::Screen::sleep_allowed = false;
    redraw_show_values(world());
    Show_Banner();
}

void main_menu_1::update() {
    // Under an ad or the rating prompt the back key is theirs.
    if (back_key::pending(world(), back_key::Layer::Screen) && back_pressed()) back_key::take();
}

// Closes one thing and returns true, or returns false when nothing here could use the press. The
// tests run from the topmost panel down: level_btn_pressed opens the store without hiding the
// level list, so testing the list first would close the panel underneath and leave the store
// standing.
bool main_menu_1::back_pressed() {
    if (shown(store_panel)) {
        // A store that carries store_selection handles its own step back, which may be less than
        // closing; a plain panel is just hidden.
        if (auto* store = store_panel.get()->get_component<store_selection>()) {
            store->back_pressed();
        } else {
            show(store_panel, false);
        }
        return true;
    }
    // The weapon selection under the store: its notice, then its upgrade page, then itself.
    auto* weapons = world().find_object_of_type<weapon_selection>();
    if (weapons && weapons->game_object().active_in_hierarchy()) {
        if (shown(weapons->not_enough_coinobj)) {
            weapons->hide_not_enough_coins();
        } else if (shown(weapons->upgrade_panel)) {
            weapons->back_of_upgrade();
        } else {
            weapons->back_pressed();
        }
        return true;
    }
    if (shown(setting_menu_panel)) {
        back_of_setting_pressed();
        return true;
    }
    if (shown(level_selection_panel)) {
        back_of_level_selection_pressed();
        return true;
    }
    // On the main panel it leaves the game as QUIT does: through the rating prompt.
    if (shown(main_menu_panel)) {
        // Without a rating prompt in the world this falls through to false, and the press is not
        // taken.
        if (auto* prompt = world().find_object_of_type<rate_us_panel>()) {
            prompt->open_panel();
            return true;
        }
    }
    return false;
}

void main_menu_1::play_btn_presssed() {
    show(main_menu_panel, false);
    show(main_menu_item, false);
    show(adv_panel, false);
    show(level_selection_panel, true);
    show(header_panel, true);
    mission_no = 0;
    click();
    show_all(anim, false);
}

void main_menu_1::setting_btn_pressed() {
    click();
    show_ad_with_date_checker("");
    show(main_menu_item, false);
    show(main_menu_panel, false);
    show(setting_menu_panel, true);
    show_all(anim, false);
}

void main_menu_1::back_of_setting_pressed() {
    show(setting_menu_panel, false);
    show(main_menu_item, true);
    show(main_menu_panel, true);
    click();
}

void main_menu_1::level_btn_pressed(int level_no_pressed) {
    // Buttons are numbered within the page and pages count from 0: with 30 levels a mission,
    // button 5 on page 0 is level 5 and on page 1 is 5 + 1 * 30 = 35.
    level_no = level_no_pressed + mission_no * kLevelsPerMission;
    GameManager::level_no = level_no;
    show(store_panel, true);
    click();
}

void main_menu_1::back_of_level_selection_pressed() {
    show(level_selection_panel, false);
    show(main_menu_panel, true);
    show(main_menu_item, true);
    click();
}

void main_menu_1::update_sound_objs() {
    // Entries that are empty or carry no AudioPause are skipped, so the list may hold other
    // objects.
    for (const engine::ObjectRef& r : sound_objs) {
        engine::GameObject* o = r.get();
        if (auto* a = o != nullptr ? o->get_component<AudioPause>() : nullptr) a->update_value();
    }
}

// Flips the flag, then stores the choice twice in the preferences, as yes/no text and as a volume
// of 1 or 0, and once in GameManager1. Keep these in step, since start reads back only the text.
// The refresh calls come last so that they run with the new values in place.
void main_menu_1::music_clicked(engine::GameObject*) {
    click();
    if (isMusicMute) {
        isMusicMute = false;
        prefs().set_float(keys::music_value, 1.0f);
        prefs().set_string(keys::music_muted, "no");
        GameManager1::music_volume = 1;
    } else {
        isMusicMute = true;
        prefs().set_string(keys::music_muted, "yes");
        prefs().set_float(keys::music_value, 0.0f);
        GameManager1::music_volume = 0;
    }
    update_sound_objs();
    // The switch picture may not exist at this moment; the choice is stored all the same and only
    // the redraw is skipped.
    if (sprite_switch::instance != nullptr) sprite_switch::instance->redraw_music();
}

// The click sounds only while sound is still on: muting plays it, unmuting does not.
void main_menu_1::sound_clicked(engine::GameObject*) {
    if (isSoundMute) {
        isSoundMute = false;
        prefs().set_float(keys::sound_value, 1.0f);
        prefs().set_string(keys::sound_muted, "no");
        GameManager1::sound_volume = 1;
    } else {
        // Has to come before the volume is set to 0, or the click would be asked for with sound
        // already off.
        click();
        isSoundMute = true;
        prefs().set_string(keys::sound_muted, "yes");
        prefs().set_float(keys::sound_value, 0.0f);
        GameManager1::sound_volume = 0;
    }
    update_sound_objs();
    if (sprite_switch::instance != nullptr) sprite_switch::instance->redraw_sound();
}

void main_menu_1::store_open() {
    // With either store panel already showing, the press is ignored altogether, click included.
    if (shown(store_penel_play) || shown(store_panel)) return;
    show(store_panel, true);
    click();
}

void main_menu_1::rate_us_btn_pressed() {
    links::open(links::rate_us_link);
    click();
}

void main_menu_1::more_game_pressed() {
    links::open(links::more_games_link);
    click();
}

void main_menu_1::open_more_games1() {
    links::open(links::more_games_link1);
}

void main_menu_1::share_game() {
    // Sharing is left to whatever component on share_obj answers the message; with no object set,
    // the press is only logged.
    if (engine::GameObject* s = share_obj.get()) {
        s->send_message(msg::share_game);
    } else {
        engine::Log::info("main menu: no sharing component");
    }
    click();
}

void main_menu_1::quit() {
    engine::Log::info("main menu: quit");
    world().quit();
    click();
}

// Differs from quit only in asking for an ad first; the request has to precede quit, which ends
// the run.
void main_menu_1::exit() {
    show_ad_with_date_checker("");
    quit();
}

void main_menu_1::show_ads() {
    // ads_obj is looked up by tag once, in start, so before that, or in a world without the tagged
    // object, nothing is sent.
    if (engine::GameObject* a = ads_obj.get()) a->send_message(msg::start_ad_dev);
}

void main_menu_1::a_sound_click() {
    click();
}

void main_menu_1::open_fb_link() {
    click();
}

void main_menu_1::privacy() {}

// This and the two methods below only pass on to screen_ads; they exist as members so that reflect
// can register them by name beside the other handlers.
void main_menu_1::Show_Banner() {
    screen_ads::Show_Banner();
}

void main_menu_1::Hide_Banner() {
    screen_ads::Hide_Banner();
}

void main_menu_1::show_ad_with_date_checker(const std::string& ad_is) {
    screen_ads::show_ad_with_date_checker(ad_is);
}

}  // namespace game
