/*
 * Moves the level list in two independent ways, both by writing the panel's anchored_position. One
 * component measures its path in a coroutine after opening and then steps along it in update, with
 * the start flag as the link between the two. The other checks in every undragged update whether
 * the list has passed an end and eases it back. Each has its own StartDrag, so a drag has to be
 * reported to both for the list to follow the finger undisturbed.
 */
#include "game/menus/level_selection_scroll.h"

#include <algorithm>
#include <cmath>

#include "game/core/pref_keys.h"
#include "game/menus/level_selection_locking.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"
#include "platform/ui/rect_transform.h"

namespace game {

namespace {

engine::RectTransform* layout_of(const engine::ObjectRef& ref) {
    engine::GameObject* o = ref.get();
    return o ? o->get_component<engine::RectTransform>() : nullptr;
}

// The object's centre on screen (pixels, y up).
bool screen_centre(const engine::ObjectRef& ref, engine::Vec2& out) {
    const engine::GameObject* o = ref.get();
    engine::UiFrame f;
    if (!o || !engine::compute_ui_frame(*o, f)) return false;
    out = f.screen_center();
    return true;
}

// Screen pixels per layout unit of the list's own position (its parent's frame).
float pixels_per_unit(const engine::GameObject& list) {
    engine::UiFrame f;
    // The parent's scale is used because the list's anchored_position is expressed in the parent's
    // units. The fallback of 1 covers a missing parent or frame and keeps the caller from dividing
    // by zero.
    if (!list.parent() || !engine::compute_ui_frame(*list.parent(), f)) return 1;
    const float s = f.to_screen.uniform_scale();
    return s > 0 ? s : 1;
}

}  // namespace

// ---- the slide to the current level ----

void LevelSelectionScroll::reflect(engine::Reflect<LevelSelectionScroll>& r) {
    r.field("Scroll_Type", &LevelSelectionScroll::Scroll_Type);
    r.field("frames", &LevelSelectionScroll::frames);
    r.field("Com1", &LevelSelectionScroll::Com1);
    r.field("panel", &LevelSelectionScroll::panel);
    r.on<&LevelSelectionScroll::StartDrag>("StartDrag");
}

// Clears what the last opening left behind, so update stays idle until slide has measured a new
// path.
void LevelSelectionScroll::on_enable() {
    start = false;
    have_original_ = false;
    start_coroutine(slide());
}

engine::Task LevelSelectionScroll::slide() {
    co_await engine::next_frame();
    engine::RectTransform* rt = layout_of(panel);
    if (!rt || frames <= 0) {
        engine::Log::info(game_object().name() + ": LevelSelectionScroll has no list to slide");
        co_return;
    }
    // The first move is already one step along: with 20 frames, time_Fac starts at 0.05.
    step_ = 1;
    time_Fac = 1 / frames;
    // Recorded before the button lookup can fail, so closing the panel restores the list even when
    // no slide took place, for instance after a plain drag.
    OriginalPos_PanelObj = {rt->anchored_position.x, rt->anchored_position.y, 0};
    have_original_ = true;

    const auto* locks = game_object().get_component_in_parent<level_selection_locking>();
    Levels_Unlocked = locks ? locks->unlocked_levels : std::vector<engine::ObjectRef>{};
    UnLocked_Level = engine::Prefs::instance().get_int(keys::levels_unlocked, 1);
    // A count beyond one mission has no button of its own in a list numbered 1 to 30, so the slide
    // then aims at button 1.
    if (UnLocked_Level > mission_sel_locking::levels_in_mission) UnLocked_Level = 1;

    engine::Vec2 from, to;
    // The level number is the index itself, entry 0 being unused. A negative stored count is
    // raised to 0 before the cast, which would otherwise give a huge index.
    const auto at = static_cast<std::size_t>(std::max(UnLocked_Level, 0));
    if (at >= Levels_Unlocked.size() || !screen_centre(Com1, from) ||
        !screen_centre(Levels_Unlocked[at], to)) {
        engine::Log::info(game_object().name() +
                          ": LevelSelectionScroll finds no button for level " +
                          std::to_string(UnLocked_Level));
        co_return;
    }
    const bool vertical = Scroll_Type == selectType::VERTICAL;
    // Buttons 300 pixels apart at 1.5 pixels per unit give a distance of 200 units. The sign is
    // dropped, so the direction comes from Scroll_Type alone: up for a vertical list, left for a
    // horizontal one.
    distance = std::fabs(vertical ? to.y - from.y : to.x - from.x) / pixels_per_unit(*panel.get());
    InitalPos = OriginalPos_PanelObj;
    DestPos = vertical ? engine::Vec3{InitalPos.x, InitalPos.y + distance, 0}
                       : engine::Vec3{InitalPos.x - distance, InitalPos.y, 0};
    // Set last, as it lets update use the positions computed above.
    start = true;
}

void LevelSelectionScroll::update() {
    if (!start) return;
    engine::RectTransform* rt = layout_of(panel);
    // With 20 frames, step 20 gives a factor of exactly 1 and is still drawn; step 21 gives 1.05
    // and ends the slide here without moving the list.
    if (!rt || time_Fac > 1) {
        start = false;
        return;
    }
    const engine::Vec3 p = engine::lerp(InitalPos, DestPos, time_Fac);
    rt->anchored_position = {p.x, p.y};
    // Counted in whole frames, so the last frame lands on the destination exactly.
    ++step_;
    time_Fac = static_cast<float>(step_) / frames;
}

void LevelSelectionScroll::StartDrag() {
    start = false;
}

void LevelSelectionScroll::on_disable() {
    start = false;
    // A panel closed before its slide began keeps the list where it is.
    if (!have_original_) return;
    if (engine::RectTransform* rt = layout_of(panel))
        rt->anchored_position = {OriginalPos_PanelObj.x, OriginalPos_PanelObj.y};
    have_original_ = false;
}

// ---- the return from past either end ----

void ScrollRectSnap_vertical::reflect(engine::Reflect<ScrollRectSnap_vertical>& r) {
    r.field("panel", &ScrollRectSnap_vertical::panel);
    r.field("bttn", &ScrollRectSnap_vertical::bttn);
    r.field("center", &ScrollRectSnap_vertical::center);
    r.on<&ScrollRectSnap_vertical::StartDrag>("StartDrag");
    r.on<&ScrollRectSnap_vertical::EndDrag>("EndDrag");
}

// Sizes both distance arrays to match the button list and takes the spacing from the first two
// buttons, cut to a whole number of layout units. With fewer than two buttons, or one lacking a
// RectTransform, the spacing stays 0.
void ScrollRectSnap_vertical::measure() {
    bttnLength = static_cast<int>(bttn.size());
    distance.assign(bttn.size(), 0.0f);
    distReposition.assign(bttn.size(), 0.0f);
    bttnDistance = 0;
    if (bttn.size() >= 2) {
        const engine::RectTransform* a = layout_of(bttn[0]);
        const engine::RectTransform* b = layout_of(bttn[1]);
        if (a && b)
            bttnDistance =
                static_cast<int>(std::fabs(b->anchored_position.y - a->anchored_position.y));
    }
}

void ScrollRectSnap_vertical::awake() {
    measure();
}
void ScrollRectSnap_vertical::start() {
    measure();
}
void ScrollRectSnap_vertical::on_enable() {
    measure();
}

void ScrollRectSnap_vertical::update() {
    engine::Vec2 c;
    if (bttn.empty() || !screen_centre(center, c)) return;
    float nearest = 0;
    // Bounded by both sizes, since the button list could have grown since measure last ran.
    for (std::size_t i = 0; i < bttn.size() && i < distance.size(); ++i) {
        engine::Vec2 b;
        if (!screen_centre(bttn[i], b)) continue;
        distReposition[i] = c.y - b.y;
        distance[i] = std::fabs(distReposition[i]);
        // The <= lets the later of two equally near buttons win.
        if (i == 0 || distance[i] <= nearest) {
            nearest = distance[i];
            minButtonNum = static_cast<int>(i);
        }
    }
    // The nearest button is tracked during a drag too, but the list is pulled back only after it
    // is let go.
    if (dragging) return;
    const engine::RectTransform* list = layout_of(panel);
    const engine::RectTransform* first = layout_of(bttn.front());
    const engine::RectTransform* last = layout_of(bttn.back());
    if (!list || !first || !last) return;
    const float p = list->anchored_position.y;
    // The list may rest between the negated positions of its first and last buttons, which takes
    // the buttons to run downwards. With the first at -50 and the last at -650 the range is 50 to
    // 650, so a list at 20 eases to 50 and one at 700 to 650.
    if (p < -first->anchored_position.y) {
        LerpToBttn(-first->anchored_position.y);
    } else if (p > -last->anchored_position.y) {
        LerpToBttn(-last->anchored_position.y);
    }
}

// Covers a share of the remaining way each call: at 60 frames a second that is 15 / 60, a quarter.
// A frame longer than 1/15 s is capped at a share of 1, so the list lands on the target instead of
// overshooting.
void ScrollRectSnap_vertical::LerpToBttn(float target) {
    engine::RectTransform* list = layout_of(panel);
    if (!list) return;
    // The menu may come up with the game still paused: real frame time.
    const float t = std::min(1.0f, world().time().unscaled_delta_time * kEaseRate);
    list->anchored_position.y = engine::lerpf(list->anchored_position.y, target, t);
}

void ScrollRectSnap_vertical::StartDrag() {
    dragging = true;
}
void ScrollRectSnap_vertical::EndDrag() {
    dragging = false;
}

}  // namespace game
