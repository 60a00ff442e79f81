/*
 * Edits one line of text from the frame's typed characters and mirrors it into a Text object. A
 * click or activate gives focus, update applies input while focused, and deactivate ends the edit
 * from Enter, an outside touch or disabling. Each change to text_ or the focus is followed by
 * refresh, before the events fire, so handlers find the display up to date.
 */
#include "platform/ui/input_field.h"

#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_codecs.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/utf8.h"

namespace engine {
namespace {
Input& ui_input() {
    UiSystem* ui = UiSystem::current();
    return ui ? ui->input() : Input::instance();
}
}  // namespace

void InputField::reflect(Reflect<InputField>& r) {
    r.field("text", &InputField::text_);
    r.field("text_component", &InputField::text_component);
    r.field("placeholder", &InputField::placeholder);
    r.field("character_limit", &InputField::character_limit);
    r.field("interactable", &InputField::interactable);
    r.field("on_value_changed", &InputField::on_value_changed);
    r.field("on_end_edit", &InputField::on_end_edit);
}

// Setting the current text returns early, so a handler that sets the same text again does not
// loop.
void InputField::set_text(std::string_view s) {
    if (s == text_) return;
    text_.assign(s);
    if (character_limit > 0) {
        while (utf8::length(text_) > static_cast<std::size_t>(character_limit))
            utf8::pop_back(text_);
    }
    refresh();
    on_value_changed.invoke(text_);
}

void InputField::activate() {
    if (!interactable || focused_) return;
    focused_ = true;
    // Remembered so that update does not take a touch from this same frame as one that ends the
    // edit.
    focus_frame_ = ui_input().frame();
    if (UiSystem* ui = UiSystem::current()) ui->set_focused_field(this);
    refresh();
}

void InputField::deactivate() {
    if (!focused_) return;
    // Cleared before anything is called, so a nested deactivate returns at once and on_end_edit
    // fires once per edit.
    focused_ = false;
    if (UiSystem* ui = UiSystem::current()) ui->set_focused_field(nullptr);
    refresh();
    on_end_edit.invoke(text_);
}

void InputField::on_pointer_click(const PointerEvent&) {
    activate();
}

void InputField::on_disable() {
    deactivate();
}

void InputField::update() {
    if (!focused_) return;
    const Input& in = ui_input();
    // A touch that begins elsewhere (after the tap that focused us) ends the edit.
    if (in.frame() != focus_frame_) {
        for (int i = 0; i < in.touch_count(); ++i) {
            const Touch& t = in.touch(i);
            auto* rt = game_object().get_component<RectTransform>();
            // Without a RectTransform, any new touch ends the edit. Returning here also drops the
            // text typed in that frame.
            if (t.phase == TouchPhase::Began && !(rt && rt->contains_screen_point(t.position))) {
                deactivate();
                return;
            }
        }
    }
    bool changed = false;
    for (std::size_t i = 0; i < in.frame_text().size();) {
        std::size_t at = i;
        char32_t c = utf8::next(in.frame_text(), i);
        if (c < 0x20 || c == 0x7F) continue;  // control characters are keys, not text
        // At the limit the rest of the frame's text is dropped, but Backspace below still works.
        if (character_limit > 0 && utf8::length(text_) >= static_cast<std::size_t>(character_limit))
            break;
        if (c == 0xFFFD) {
            text_ += "\xEF\xBF\xBD";  // a broken byte shows as the replacement character
        } else {
            // Copies the character's original bytes, from where it began to where utf8::next
            // stopped.
            text_.append(in.frame_text(), at, i - at);
        }
        changed = true;
    }
    // Runs after the typed text, so "ab" and Backspace in one frame append only "a".
    if (in.key_pressed(Key::Backspace) && !text_.empty()) {
        utf8::pop_back(text_);
        changed = true;
    }
    // One event covers the whole frame's edits, and it comes before the on_end_edit that Enter may
    // cause.
    if (changed) {
        refresh();
        on_value_changed.invoke(text_);
    }
    if (in.key_pressed(Key::Enter)) deactivate();
}

void InputField::refresh() {
    if (GameObject* o = text_component.get()) {
        if (auto* t = o->get_component<Text>()) {
            // The caret goes into a separate string, so text_ and the events never contain it.
            shown_.assign(text_);
            if (focused_) shown_ += '|';
            t->set_text(shown_);
        }
    }
    // Focus hides the placeholder even while the text is empty.
    if (GameObject* p = placeholder.get()) p->set_active(text_.empty() && !focused_);
}

}  // namespace engine
