/*
 * Matches the name of a clip that has begun against the "name|words" entries and keeps the caption
 * box open until a deadline in unscaled time. line_started sets that deadline, update checks it
 * and hide closes the box, so showing_ and hide_at_ carry the caption from frame to frame. The
 * on/off choice is read from the preferences at each use.
 */
#include "game/audio/radio_subtitles.h"

#include "game/core/names.h"
#include "game/core/pref_keys.h"
#include "game/menus/ui_words.h"
#include "platform/audio/audio_clip.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"
#include "platform/ui/text.h"

namespace game {

void radio_subtitles::reflect(engine::Reflect<radio_subtitles>& r) {
    r.field("lines", &radio_subtitles::lines);
    r.field("caption_box", &radio_subtitles::caption_box);
    r.field("caption_text", &radio_subtitles::caption_text);
    r.field("toggle_button", &radio_subtitles::toggle_button);
    r.on<&radio_subtitles::subtitles_clicked>("subtitles_clicked");
}

bool radio_subtitles::enabled() {
    return engine::Prefs::instance().get_int(keys::subtitles, 1) != 0;
}

void radio_subtitles::awake() {
    for (const std::string& l : lines) {
        if (l.find('|') == std::string::npos)
            engine::Log::warning("radio_subtitles: line without '|': " + l.substr(0, 40));
    }
}

void radio_subtitles::start() {
    hide();
    // The switch is drawn "on"; an earlier choice of "off" turns its look over once.
    if (!enabled()) {
        if (engine::GameObject* b = toggle_button.get()) b->send_message(msg::sprite_swap2);
    }
}

// The name has to equal the whole text before the first '|', so "go|Now|run" answers to "go" with
// "Now|run". With two entries for one name the earlier wins. The result points into `lines` and
// lasts only while that list is unchanged.
std::string_view radio_subtitles::words_for(std::string_view clip_name) const {
    for (const std::string& l : lines) {
        const std::string_view line(l);
        const std::size_t bar = line.find('|');
        if (bar != std::string_view::npos && line.substr(0, bar) == clip_name)
            return line.substr(bar + 1);
    }
    return {};
}

void radio_subtitles::line_started(const engine::AudioClip& clip) {
    if (!enabled()) return;
    const std::string_view words = words_for(clip.name());
    if (words.empty()) return;
    engine::GameObject* text = caption_text.get();
    if (auto* t = text != nullptr ? text->get_component<engine::Text>() : nullptr)
        t->set_text(ui_word(world(), words));  // the captions follow the interface's language
    if (engine::GameObject* box = caption_box.get()) box->set_active(true);
    showing_ = true;
    // A later line replaces the deadline: a 3 s clip begun at 10 ends at 13, and a 2 s clip begun
    // at 12 moves that to 14.
    hide_at_ = world().time().unscaled_time + clip.length();
}

void radio_subtitles::update() {
    if (showing_ && world().time().unscaled_time >= hide_at_) hide();
}

void radio_subtitles::hide() {
    showing_ = false;
    if (engine::GameObject* box = caption_box.get()) box->set_active(false);
}

void radio_subtitles::subtitles_clicked(engine::GameObject* button) {
    if (engine::Camera* cam = engine::Camera::main()) cam->game_object().send_message(msg::Click);
    const bool on = !enabled();
    engine::Prefs::instance().set_int(keys::subtitles, on ? 1 : 0);
    // Switching off drops a caption that is up at once; switching on shows nothing until the next
    // line starts.
    if (!on) hide();
    if (button != nullptr) button->send_message(msg::sprite_swap2);
}

}  // namespace game
