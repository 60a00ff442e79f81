/*
 * Turns presses of the info button into animator flags, and adds an animated local position to a
 * widget's layout place. The two components share no state: one keeps the direction of the next
 * press in alter, the other the resting place it reads in start.
 */
#include "game/promotion/i_button_listner_script.h"

#include "platform/anim/animator.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/ui/rect_transform.h"

namespace game {

void i_button_listner_script::reflect(engine::Reflect<i_button_listner_script>& r) {
    r.field("privacy_policy_button", &i_button_listner_script::privacy_policy_button);
    r.field("alter", &i_button_listner_script::alter);
    r.on<&i_button_listner_script::i_button_listner>("i_button_listner");
}

void i_button_listner_script::i_button_listner() {
    engine::GameObject* button = privacy_policy_button.get();
    auto* animator = button != nullptr ? button->get_component<engine::Animator>() : nullptr;
    if (animator == nullptr) {
        engine::Log::info("i_button_listner: no privacy button with an animator");
        // Leaves alter unchanged, so a press without an animator does not use up a turn.
        return;
    }
    if (alter) {
        // The opposite flag is cleared first, so the two are not set together in between.
        animator->set_bool("move_back", false);
        animator->set_bool("move_out", true);
    } else {
        animator->set_bool("move_out", false);
        animator->set_bool("move_back", true);
    }
    alter = !alter;
}

void animated_widget_offset::reflect(engine::Reflect<animated_widget_offset>&) {}

void animated_widget_offset::start() {
    if (const auto* rt = game_object().get_component<engine::RectTransform>()) {
        rest_ = rt->anchored_position;
        has_rest_ = true;
    }
}

void animated_widget_offset::late_update() {
    if (!has_rest_) return;
    auto* rt = game_object().get_component<engine::RectTransform>();
    if (rt == nullptr) return;
    const engine::Vec3 moved = transform().local_position();
    // Adds to the resting place, not the current one, so offsets do not pile up from frame to
    // frame.
    rt->anchored_position = rest_ + engine::Vec2{moved.x, moved.y};
}

}  // namespace game
