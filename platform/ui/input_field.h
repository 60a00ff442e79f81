#pragma once
// A one-line text entry. A tap focuses it; while focused it takes the frame's typed text
// (Input::frame_text), Backspace removes the last character, Enter ends the edit, and so
// does a touch that begins anywhere else. The text shows on `text_component` (an object
// with a Text) with a caret while focused; `placeholder` is shown while the text is empty.
// on_value_changed gets the text on each change, on_end_edit when the edit ends.

#include <string>
#include <string_view>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui_event.h"

namespace engine {

class InputField : public Component, public PointerHandler {
  public:
    ObjectRef text_component;
    ObjectRef placeholder;
    int character_limit = 0;  // 0: none
    bool interactable = true;
    UiEvent on_value_changed;
    UiEvent on_end_edit;

    static void reflect(Reflect<InputField>& r);

    const std::string& text() const { return text_; }
    void set_text(std::string_view s);
    bool focused() const { return focused_; }
    void activate();
    void deactivate();

    unsigned pointer_events() const override { return kPointerClick; }
    void on_pointer_click(const PointerEvent& e) override;

    void start() override { refresh(); }
    void update() override;
    void on_disable() override;

  private:
    void refresh();
    std::string text_;
    std::string shown_;
    bool focused_ = false;
    std::uint64_t focus_frame_ = 0;
};

}  // namespace engine
