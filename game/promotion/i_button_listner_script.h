#pragma once
// The info button ("i") on a promotion and the privacy-policy tab it slides out and back.
// Each press turns the tab's animator flags over: "move_out" (the tab slides out from behind
// the promotion), then "move_back" (it slides back), and so on.
//
// `animated_widget_offset` lets an animator move a widget: widgets are placed by their
// RectTransform, which does not read the local position an animator's clip writes, so the
// component adds that position to the widget's place in the layout.

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object_ref.h"

namespace game {

class i_button_listner_script : public engine::Component {
  public:
    engine::ObjectRef privacy_policy_button;  // carries the Animator with the two flags
    bool alter = true;                        // true: the next press slides the tab out

    void i_button_listner();

    static void reflect(engine::Reflect<i_button_listner_script>& r);
};

class animated_widget_offset : public engine::Component {
  public:
    void start() override;
    void late_update() override;

    static void reflect(engine::Reflect<animated_widget_offset>& r);

  private:
    engine::Vec2 rest_;  // the widget's anchored position as laid out
    bool has_rest_ = false;
};

}  // namespace game
