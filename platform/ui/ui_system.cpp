/*
 * Turns touches into widget events and canvases into paint. Both jobs work from drawn_, a flat
 * list of graphics in paint order that collect rebuilds: raycast reads it backwards so that what
 * is painted last is hit first, and end_frame reads it forwards to draw. A touch that lands on a
 * widget gets a Pointer, which fixes the objects to press and drag; later phases are matched to it
 * by finger id, wherever the finger has moved. layout_valid_ tells queries made between
 * begin_frame and end_frame whether drawn_ can be reused.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/input/scripted_input.h"
#include "platform/render/canvas.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/pointer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace engine {
namespace {
UiSystem* g_current = nullptr;
// In canvas units at the 1280 x 800 reference size, not pixels; drag_threshold_pixels converts it.
constexpr float kDragThresholdUnits = 10;
}  // namespace

UiSystem::UiSystem(World& world, Input& input) : world_(&world), input_(&input) {
    // The lists are emptied with clear, which keeps their capacity, so rebuilding them allocates
    // only when a list outgrows its past size.
    canvases_.reserve(16);
    drawn_.reserve(256);
    pointers_.reserve(16);
    world_->add_system(this);
    g_current = this;
    ScriptedInput::set_widget_locator(&ui_widget_centre);
}

UiSystem::~UiSystem() {
    world_->remove_system(this);
    // Destroying an older system leaves the newer one current. Destroying the current one leaves
    // none, even if an older one still exists.
    if (g_current == this) g_current = nullptr;
}

UiSystem* UiSystem::current() {
    return g_current;
}

void UiSystem::sync_content_dir() {
    const std::string& dir = world_->scenes().content_dir();
    // Only the sprites' folder is compared, so the fonts' folder has to be changed together with
    // it.
    if (sprites_.content_dir() != dir) {
        sprites_.set_content_dir(dir);
        fonts_.set_content_dir(dir);
    }
}

// ---- layout ----------------------------------------------------------------------------

void UiSystem::collect(bool for_drawing) {
    canvases_.clear();
    world_->for_each_of_type(type_of<UiCanvas>(), false, [&](Component* c) {
        auto* canvas = static_cast<UiCanvas*>(c);
        if (!canvas->enabled()) return;
        const GameObject* parent = canvas->game_object().parent();
        if (parent && root_canvas_of(*parent)) return;  // laid out inside its outer canvas
        canvases_.push_back(canvas);
    });
    // Insertion sort: stable, and no allocation.
    for (std::size_t i = 1; i < canvases_.size(); ++i) {
        // The strict comparison keeps equal orders as they were gathered: 5a, 0, 5b becomes 0, 5a,
        // 5b, so 5b paints over 5a and is hit before it.
        for (std::size_t j = i; j > 0 && canvases_[j - 1]->sort_order > canvases_[j]->sort_order;
             --j) {
            std::swap(canvases_[j - 1], canvases_[j]);
        }
    }
    drawn_.clear();
    for (UiCanvas* c : canvases_)
        visit(c->game_object(), c->root_frame(), nullptr, true, for_drawing);
    layout_valid_ = true;
}

// Depth first, with an object's own graphics listed before its children's, which is what puts
// children on top. An object without a RectTransform hands its parent's frame on unchanged.
void UiSystem::visit(GameObject& obj, const UiFrame& parent, const Rect* clip, bool root,
                     bool for_drawing) {
    UiFrame frame = parent;
    if (auto* rt = obj.get_component<RectTransform>()) {
        // A root canvas already has its frame from root_frame, so its RectTransform only records
        // it.
        if (!root) frame = rt->layout_in(parent);
        rt->set_frame(frame);
    }
    const auto& comps = obj.components();
    bool control = false;
    // Needs its own pass before any graphic is listed, because the handler may come after the
    // graphic in component order.
    for (const auto& c : comps) {
        const auto* h = c->enabled() ? dynamic_cast<const PointerHandler*>(c.get()) : nullptr;
        if (h && h->pointer_events() != 0) control = true;
    }
    for (std::size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (!c->enabled()) continue;
        if (c->type().is_a(type_of<Graphic>())) {
            // The clip is copied because the rectangle pointed to lives on the stack of a visit
            // call, which has returned by the time drawn_ is read.
            Drawn d{static_cast<Graphic*>(c), frame, clip ? *clip : Rect{}, clip != nullptr,
                    control};
            drawn_.push_back(d);
        } else if (for_drawing && c->type().is_a(type_of<Button>())) {
            static_cast<Button*>(c)->apply_transition(*this);
        }
    }
    Rect child_clip;
    const Rect* cc = clip;
    // The mask cuts the children only; this object's own graphics are already listed with the
    // outer clip. Nested masks intersect: spans 0 to 100 and 50 to 150 leave 50 to 100.
    if (auto* mask = obj.get_component<RectMask>(); mask && mask->enabled()) {
        child_clip = frame.screen_bounds();
        if (clip) child_clip = Rect::intersect(*clip, child_clip);
        cc = &child_clip;
    }
    const auto& children = obj.children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        GameObject* child = children[i];
        if (child->active_in_hierarchy()) visit(*child, frame, cc, false, for_drawing);
    }
}

void UiSystem::ensure_layout() {
    // Passing false leaves button transitions alone, so a query does not apply them.
    if (!layout_valid_) collect(false);
}

// The first graphic that contains the point ends the search, so a plain panel blocks the controls
// beneath it. A touch just outside a small button lying on a panel remembers the button as near,
// then reaches the panel, which is no control, and returns the button.
GameObject* UiSystem::raycast(Vec2 p) const {
    // A control drawn under the point wins; the touch area round a small one above takes
    // the point from whatever lies under it, but not from a control drawn there.
    GameObject* near = nullptr;
    for (std::size_t i = drawn_.size(); i-- > 0;) {
        const Drawn& d = drawn_[i];
        if (!d.graphic->raycast_target) continue;
        // Tested before the touch area too, so a control scrolled out of its mask cannot take
        // touches through the enlarged margin.
        if (d.clipped && !d.clip.contains(p)) continue;
        if (d.frame.contains_screen_point(p)) {
            return d.control || !near ? &d.graphic->game_object() : near;
        }
        if (!near && d.control && touch_area(d.frame.screen_bounds()).contains(p)) {
            near = &d.graphic->game_object();
        }
    }
    return near;
}

Rect UiSystem::touch_area(const Rect& drawn) {
    if (Screen::dpi <= 0) return drawn;
    // A dp is one pixel at 160 dpi. At 320 dpi the least size is 96 pixels: a control 40 wide at x
    // 100 becomes 96 wide at x 72, with its centre still at 120.
    const float least = kMinTouchDp * Screen::dpi / 160;
    Rect r = drawn;
    if (r.w < least) {
        r.x -= (least - r.w) / 2;
        r.w = least;
    }
    if (r.h < least) {
        r.y -= (least - r.h) / 2;
        r.h = least;
    }
    return r;
}

GameObject* UiSystem::widget_at(Vec2 screen) {
    ensure_layout();
    return raycast(screen);
}

bool UiSystem::is_pointer_over_widget(int finger) {
    const Touch* t = input_->find_touch(finger);
    if (!t) return false;
    // The development panel is not in drawn_, so raycast would miss it.
    if (dev_.contains(t->position)) return true;
    ensure_layout();
    return raycast(t->position) != nullptr;
}

bool UiSystem::touch_owned_by_ui(int finger) const {
    return std::any_of(pointers_.begin(), pointers_.end(),
                       [finger](const Pointer& p) { return p.finger == finger; });
}

bool UiSystem::text_input_active() const {
    GameObject* o = focused_field_.get();
    auto* f = o ? o->get_component<InputField>() : nullptr;
    return f && f->focused();
}

void UiSystem::set_focused_field(InputField* field) {
    if (field) {
        GameObject* old = focused_field_.get();
        auto* prev = old ? old->get_component<InputField>() : nullptr;
        // Stored before the old field is deactivated, so code run by deactivate already finds the
        // new one in focus. Focusing the same field again deactivates nothing.
        focused_field_ = &field->game_object();
        if (prev && prev != field) prev->deactivate();
    } else {
        focused_field_.reset();
    }
}

// ---- touches ---------------------------------------------------------------------------

GameObject* UiSystem::handler_object(GameObject* from, unsigned events) {
    // Climbs from the graphic that was hit to the nearest object handling at least one of the
    // events, so a label inside a button leads to the button. The root canvas's own object is
    // still tried before the climb stops.
    const UiCanvas* canvas = from ? root_canvas_of(*from) : nullptr;
    const GameObject* top = canvas ? &canvas->game_object() : nullptr;
    for (GameObject* o = from; o; o = o->parent()) {
        for (const auto& c : o->components()) {
            if (!c->enabled()) continue;
            auto* h = dynamic_cast<PointerHandler*>(c.get());
            if (h && (h->pointer_events() & events)) return o;
        }
        if (o == top) break;
    }
    return nullptr;
}

// Reaches every enabled handler on this one object that asks for the event, and does not pass it
// up to parents. A null or inactive object is skipped, so callers can hand over a reference that
// has gone empty.
void UiSystem::send(GameObject* obj, unsigned event, PointerFn fn, const PointerEvent& e) {
    if (!obj || !obj->active_in_hierarchy()) return;
    const auto& comps = obj->components();
    for (std::size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (!c->enabled()) continue;
        auto* h = dynamic_cast<PointerHandler*>(c);
        if (!h || !(h->pointer_events() & event)) continue;
        (h->*fn)(e);
        if (!obj->active_in_hierarchy()) break;  // the handler closed its own panel
    }
}

UiSystem::Pointer* UiSystem::find_pointer(int finger) {
    for (Pointer& p : pointers_) {
        if (p.finger == finger) return &p;
    }
    return nullptr;
}

float UiSystem::drag_threshold_pixels() const {
    // Worked out on each call, so it follows a change of screen size. A scale factor of 1.5 gives
    // 15 pixels.
    return kDragThresholdUnits *
           canvas_scale_factor(Screen::width, Screen::height, {1280, 800}, kMatchByShape);
}

void UiSystem::begin_pointer(const Touch& t) {
    Pointer p;
    p.finger = t.finger_id;
    p.press_position = t.position;
    if (dev_.contains(t.position)) {
        p.dev = true;  // the panel tracks its own taps
        pointers_.push_back(p);
        return;
    }
    GameObject* hit = raycast(t.position);
    if (!hit) return;  // free for the game
    GameObject* press = handler_object(hit, kPointerDown | kPointerUp | kPointerClick);
    GameObject* drag = handler_object(hit, kPointerDrag);
    p.press = press;
    p.drag = drag;
    if (drag) {
        for (const auto& c : drag->components()) {
            auto* h = c->enabled() ? dynamic_cast<PointerHandler*>(c.get()) : nullptr;
            // One drag handler that declines the threshold waives it for the whole object.
            if (h && (h->pointer_events() & kPointerDrag) && !h->uses_drag_threshold()) {
                p.drag_threshold = false;
            }
        }
    }
    // Listed even when no handler was found, so a plain panel keeps the touch from the game. It
    // comes before the send so that a press handler asking touch_owned_by_ui gets true.
    pointers_.push_back(p);
    PointerEvent e{t.finger_id, t.position, {}, t.position};
    send(press, kPointerDown, &PointerHandler::on_pointer_down, e);
}

void UiSystem::move_pointer(Pointer& p, const Touch& t) {
    if (p.dev || t.phase != TouchPhase::Moved) return;
    PointerEvent e{t.finger_id, t.position, t.delta_position, p.press_position};
    GameObject* drag = p.drag.get();
    if (!p.dragging && drag) {
        const bool past = !p.drag_threshold ||
                          (t.position - p.press_position).length() >= drag_threshold_pixels();
        if (past) {
            p.dragging = true;
            GameObject* press = p.press.get();
            // A button inside a scroll view loses its press here. When one object takes both, it
            // keeps the press and can still be clicked on release.
            if (press && press != drag) {
                // The drag takes the touch over: the pressed object lets go, without a click.
                send(press, kPointerUp, &PointerHandler::on_pointer_up, e);
                p.press.reset();
                p.eligible_for_click = false;
            }
            send(drag, kPointerDrag, &PointerHandler::on_begin_drag, e);
        }
    }
    // Also runs in the call that began the drag. With a threshold of 15, a press at x 100 moved to
    // 110 sends nothing; moving on to 116 sends begin and drag together, with a delta of only the
    // last 6.
    if (p.dragging && drag) send(drag, kPointerDrag, &PointerHandler::on_drag, e);
}

void UiSystem::end_pointer(Pointer& p, Vec2 position, Vec2 delta, bool cancelled) {
    // Set ahead of the early return so that development panel pointers are dropped as well.
    p.ended = true;
    if (p.dev) return;
    PointerEvent e{p.finger, position, delta, p.press_position};
    GameObject* press = p.press.get();
    if (press) {
        send(press, kPointerUp, &PointerHandler::on_pointer_up, e);
        if (!cancelled && p.eligible_for_click) {
            GameObject* over = raycast(position);
            // Compares handler objects rather than graphics, so pressing a button's label and
            // releasing on its background is still a click.
            if (over && handler_object(over, kPointerDown | kPointerUp | kPointerClick) == press) {
                send(press, kPointerClick, &PointerHandler::on_pointer_click, e);
            }
        }
    }
    if (p.dragging) send(p.drag.get(), kPointerDrag, &PointerHandler::on_end_drag, e);
}

void UiSystem::begin_frame() {
    sync_content_dir();
    overlay_canvas().clear();
    layout_valid_ = false;
    // Ended pointers last until here so that touch_owned_by_ui stays true through the frame of
    // release. They must go before routing, since a Began whose finger is still listed is ignored.
    std::erase_if(pointers_, [](const Pointer& p) { return p.ended; });
    dev_.begin_frame(*input_);

    const Input& in = *input_;
    // All touches of the frame are routed through this one layout, even if a handler moves widgets
    // meanwhile. Without touches, the first query lays out instead.
    if (in.touch_count() > 0) collect(false);
    for (int i = 0; i < in.touch_count(); ++i) {
        const Touch& t = in.touch(i);
        Pointer* p = find_pointer(t.finger_id);
        switch (t.phase) {
            case TouchPhase::Began:
                if (!p) begin_pointer(t);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                // A touch that began off the widgets has no pointer, so sliding onto one later
                // sends it nothing.
                if (p && !p->ended) move_pointer(*p, t);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Cancelled:
                if (p && !p->ended) {
                    end_pointer(*p, t.position, t.delta_position, t.phase == TouchPhase::Cancelled);
                }
                break;
        }
    }
    // A finger that vanished without ending (the input was reset) lets go as cancelled.
    for (Pointer& p : pointers_) {
        // The last position is not kept, so the press position stands in for it. Cancelling also
        // skips the click's raycast, which could otherwise read a list not rebuilt this frame.
        if (!p.ended && !in.find_touch(p.finger)) end_pointer(p, p.press_position, {}, true);
    }
}

void UiSystem::end_frame() {
    if (!painting_) {
        layout_valid_ = false;
        return;
    }
    sync_content_dir();
    // Game code may have moved widgets since the touches were routed, so that layout is not reused
    // for painting.
    collect(true);
    UiPainter painter(overlay_canvas(), static_cast<float>(Screen::height));
    for (const Drawn& d : drawn_) {
        painter.set_clip(d.clipped ? &d.clip : nullptr);
        d.graphic->draw(painter, d.frame, *this);
    }
    // Otherwise the last graphic's clip would cut the development panel.
    painter.set_clip(nullptr);
    dev_.draw(painter, fonts_);
    // Game code may change the widgets before the next frame's touches are routed.
    layout_valid_ = false;
}

// ---- registration ----------------------------------------------------------------------

bool ui_widget_centre(const GameObject& obj, Vec2& centre) {
    UiFrame f;
    // On failure centre is left as the caller had it.
    if (!compute_ui_frame(obj, f)) return false;
    centre = f.screen_center();
    return true;
}

void register_ui_types() {
    register_types<UiCanvas, RectTransform, RectMask, Graphic, Image, Text, Button, EventTrigger,
                   Slider, ScrollView, InputField>();
    // The constructor installs the same function, so either one is enough and their order does not
    // matter.
    ScriptedInput::set_widget_locator(&ui_widget_centre);
}

}  // namespace engine
