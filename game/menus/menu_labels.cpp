/*
 * Turns stored preferences into what the menu shows, and redraws when they change. A count label
 * reads all its counts again at each draw, so callers only store a value and then ask for a
 * redraw. The switches set their looks once in start and afterwards follow the redraw calls.
 * Language entries share one static language number: awake records each object's left-to-right
 * layout, and change_runtime builds the current look from that record, so awake has to run first.
 */
#include "game/menus/menu_labels.h"

#include <string>

#include "game/core/pref_keys.h"
#include "game/core/scene_helpers.h"
#include "game/menus/ui_words.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"
#include "platform/services/arabic.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace game {

namespace {
// A switch's state in the interface's language.
void caption(const engine::ObjectRef& ref, std::string_view s) {
    // Goes through set_word, so a caption that has a language_changer also follows later changes
    // of language.
    set_word(ref.get(), s);
}

// The stars string of each mission; nothing in the game writes them yet.
constexpr std::string_view kStarKeys[] = {keys::stars_value1, keys::stars_value2,
                                          keys::stars_value3};
constexpr std::size_t kLevelsPerString = 30;
}  // namespace

// ---- show_values ----------------------------------------------------------------------

void show_values::reflect(engine::Reflect<show_values>& r) {
    // A scene file's "type" names the component, so the field goes by its enumeration's name.
    r.field("value_type", &show_values::type);
    r.field("text", &show_values::text);
    r.on<&show_values::show>("show");
}

// The loop starts at 1, so the first character is never counted. For example "031x2" gives 3 + 1 -
// 1 + 2 = 5. Characters past position 30 are ignored.
int show_values::stars_of(std::string_view s) {
    int total = 0;
    for (std::size_t i = 1; i <= kLevelsPerString && i < s.size(); ++i) {
        const char c = s[i];
        total += c >= '0' && c <= '9' ? c - '0' : -1;
    }
    return total;
}

int show_values::star_total() {
    int total = 0;
    for (std::string_view key : kStarKeys)
        total += stars_of(prefs().get_string(key));
    return total;
}

// Fills every count whatever the label's type, so the fields stay in step with the store even when
// just one is shown.
void show_values::read_counts() {
    coins_count = prefs().get_int(keys::total_coins);
    medic = prefs().get_int(keys::medic_pack_count);
    airstrike = prefs().get_int(keys::air_strike_count);
    rocket = prefs().get_int(keys::rocket_count);
    total_str = star_total();
}

void show_values::awake() {
    read_counts();
    show();
}

void show_values::start() {
    show();
}

void show_values::on_enable() {
    show();
}

// An unknown type logs and returns before the label is touched, so the text it had stays. The
// counts are read first in either case.
void show_values::show() {
    read_counts();
    int value = 0;
    switch (static_cast<value_type>(type)) {
        case value_type::coins:
            value = coins_count;
            break;
        case value_type::stars:
            value = total_str;
            break;
        case value_type::medic:
            value = medic;
            break;
        case value_type::airstrike:
            value = airstrike;
            break;
        case value_type::rocket:
            value = rocket;
            break;
        default:
            engine::Log::info("select your type");
            return;
    }
    // A text reference that is unset or whose object is gone falls back to this component's own
    // object. An object without a Text is left alone.
    engine::GameObject* o = text.alive() ? text.get() : &game_object();
    if (auto* t = o->get_component<engine::Text>()) t->set_text(std::to_string(value));
}

void redraw_show_values(engine::World& world) {
    for (show_values* v : world.find_objects_of_type<show_values>())
        v->show();
}

// ---- sprite_switch --------------------------------------------------------------------

void sprite_switch::reflect(engine::Reflect<sprite_switch>& r) {
    r.field("Music_On", &sprite_switch::Music_On);
    r.field("Music_Off", &sprite_switch::Music_Off);
    r.field("Sound_on", &sprite_switch::Sound_on);
    r.field("Sound_Off", &sprite_switch::Sound_Off);
    r.field("Music_text", &sprite_switch::Music_text);
    r.field("Sound_text", &sprite_switch::Sound_text);
}

void sprite_switch::awake() {
    instance = this;
}

// The next menu's switch set may already have put itself in instance before this one is destroyed,
// so the pointer is cleared only while it still points here.
void sprite_switch::on_destroy() {
    if (instance == this) instance = nullptr;
}

void sprite_switch::start() {
    // The flag is stored along with both values, so this block runs once per store and later
    // starts keep the player's choice. The values must be written before the apply calls below,
    // which read them back and then hide the off looks too.
    if (prefs().get_int(keys::first_time_game_on) == 0) {
        prefs().set_int(keys::first_time_game_on, 1);
        prefs().set_float(keys::music_value, 1.0f);
        prefs().set_float(keys::sound_value, 1.0f);
        show(Music_On, true);
        show(Sound_on, true);
    }
    // Only the two values a switch leaves change the looks; a first-run 0.5 keeps them.
    auto apply = [](float v, const engine::ObjectRef& on, const engine::ObjectRef& off,
                    const engine::ObjectRef& label) {
        if (v != 0 && v != 1) return;
        show(off, v == 0);
        show(on, v == 1);
        caption(label, v == 1 ? "ON" : "OFF");
    };
    apply(prefs().get_float(keys::music_value), Music_On, Music_Off, Music_text);
    apply(prefs().get_float(keys::sound_value), Sound_on, Sound_Off, Sound_text);
}

// Here any value other than 0 counts as on, unlike in start: a stored 0.5 shows ON after this
// call, while start leaves the looks as the scene has them.
void sprite_switch::redraw_music() {
    const bool on = prefs().get_float(keys::music_value) != 0;
    show(Music_On, on);
    show(Music_Off, !on);
    caption(Music_text, on ? "ON" : "OFF");
}

void sprite_switch::redraw_sound() {
    const bool on = prefs().get_float(keys::sound_value) != 0;
    show(Sound_on, on);
    show(Sound_Off, !on);
    caption(Sound_text, on ? "ON" : "OFF");
}

// ---- language_changer -----------------------------------------------------------------

void language_changer::reflect(engine::Reflect<language_changer>& r) {
    r.field("texts", &language_changer::texts);
    r.field("textures", &language_changer::textures);
    r.field("mirror", &language_changer::mirror);
    r.field("language", &language_changer::language);
    r.field("selected_look", &language_changer::selected_look);
    r.on<&language_changer::change_runtime>("change_runtime");
    r.on<&language_changer::set_language>("set_language");
}

void language_changer::awake() {
    // The default is stored only when the key is absent, so a language chosen earlier survives.
    // Every awake reads the shared number again from the store, which agrees with select because
    // select writes both.
    if (!prefs().has_key(keys::language_selected)) prefs().set_int(keys::language_selected, 1);
    language_number = prefs().get_int(keys::language_selected);
    awoken_ = true;
    my_image = game_object().get_component<engine::Image>();
    my_text = game_object().get_component<engine::Text>();
    if (my_text != nullptr) ltr_align_ = static_cast<int>(my_text->align());
    // These are the originals that change_runtime mirrors from. They have to be taken before the
    // first mirroring, or a mirrored place would be recorded as the left-to-right one.
    if (auto* rt = game_object().get_component<engine::RectTransform>()) {
        ltr_anchor_min_ = rt->anchor_min;
        ltr_anchor_max_ = rt->anchor_max;
        ltr_pivot_ = rt->pivot;
        ltr_position_ = rt->anchored_position;
    }
}

void language_changer::start() {
    change_runtime();
}

void language_changer::on_enable() {
    change_runtime();
}

void language_changer::change_runtime() {
    // select can reach an entry whose awake has not run. Its saved layout would still be unset, so
    // it is skipped here and draws itself later from start or on_enable.
    if (!awoken_) return;
    const bool rtl = right_to_left();
    // A negative language number becomes a huge index in this cast, so the size checks below
    // reject it just like a number past the end. The label or image then keeps what it shows.
    const auto at = static_cast<std::size_t>(language_number);
    if (my_text != nullptr && at < texts.size()) {
        my_text->set_text(rtl ? engine::shape_arabic(texts[at]) : texts[at]);
        // Right to left, a label starts at its right edge.
        auto align = static_cast<engine::HAlign>(ltr_align_);
        if (rtl && align == engine::HAlign::Left)
            align = engine::HAlign::Right;
        else if (rtl && align == engine::HAlign::Right)
            align = engine::HAlign::Left;
        my_text->set_align(align);
    }
    // An empty picture name means no picture for that language, and the current one stays.
    if (my_image != nullptr && at < textures.size() && !textures[at].empty())
        my_image->set_sprite(textures[at]);
    if (engine::GameObject* look = selected_look.get())
        look->set_active(language_number == language);
    auto* rt = mirror ? game_object().get_component<engine::RectTransform>() : nullptr;
    if (rt == nullptr) return;
    // The saved place is restored first in every language, so repeated calls don't mirror twice
    // and leaving a right-to-left language brings the object back. A mirrored object moved since
    // awake loses that move here.
    rt->anchor_min = ltr_anchor_min_;
    rt->anchor_max = ltr_anchor_max_;
    rt->pivot = ltr_pivot_;
    rt->anchored_position = ltr_position_;
    if (!rtl) return;
    // The two anchors swap roles so that the minimum stays below the maximum. Anchors 0 to 0.25
    // become 0.75 to 1, a pivot of 0 becomes 1 and a position of 40 becomes -40. The vertical
    // values stay as they were.
    rt->anchor_min.x = 1 - ltr_anchor_max_.x;
    rt->anchor_max.x = 1 - ltr_anchor_min_.x;
    rt->pivot.x = 1 - ltr_pivot_.x;
    rt->anchored_position.x = -ltr_position_.x;
}

void language_changer::select(engine::World& world, int language) {
    prefs().set_int(keys::language_selected, language);
    // The shared number must change before the loop, since each change_runtime reads it. The
    // stored value covers entries created afterwards, which read it in awake.
    language_number = language;
    for (language_changer* c : world.find_objects_of_type<language_changer>(true))
        c->change_runtime();
}

void language_changer::set_language(int language) {
    select(world(), language);
}

}  // namespace game
