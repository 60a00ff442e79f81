#pragma once
// The widgets' part of the frame. begin_frame (after the input system's) lays out the
// canvases, routes the frame's touches to the widgets (pointer.h) and records which touches
// the UI owns; end_frame lays out again and fills engine::overlay_canvas() - canvases by
// sort order, each in hierarchy order (parents under children), then the development
// panel on top - for the renderer to draw after it. The overlay is cleared at the start of
// each begin_frame. Inactive objects and disabled graphics neither draw nor take touches.
//
// The game's own touch controls ask touch_owned_by_ui(finger) (the touch began over a
// widget) and is_pointer_over_widget(finger) (it is over one now) to leave those alone.

#include <cstdint>
#include <vector>

#include "platform/input/input.h"
#include "platform/scene/world.h"
#include "platform/ui/dev_panel.h"
#include "platform/ui/font.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_geometry.h"

namespace engine {

class UiCanvas;
class Graphic;
class InputField;
struct PointerEvent;
class PointerHandler;

class UiSystem : public System {
  public:
    explicit UiSystem(World& world, Input& input = Input::instance());
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The UI system of the running game (the last one made), or nullptr.
    static UiSystem* current();

    void begin_frame() override;
    void end_frame() override;

    // Off in a run with no screen: end_frame neither lays out nor paints (nobody sees the
    // overlay), while touches are still routed through a fresh layout and the widgets keep
    // every state the game and its bots read.
    void set_painting(bool on) { painting_ = on; }
    bool painting() const { return painting_; }

    bool touch_owned_by_ui(int finger) const;
    bool is_pointer_over_widget(int finger);
    bool is_point_over_widget(Vec2 screen) { return widget_at(screen) != nullptr; }
    // The object of the topmost raycast-target graphic (or the dev panel's row) under a
    // screen point; nullptr when there is none or only the dev panel.
    GameObject* widget_at(Vec2 screen);
    // Where a control drawn at `drawn` (screen pixels) takes touches: at least 48 dp each way
    // round its centre when the display's density is known (Screen::dpi), since a fingertip
    // is that big whatever the picture's size; as drawn when it is not (a desktop's mouse).
    static Rect touch_area(const Rect& drawn);
    static constexpr float kMinTouchDp = 48;
    // An input field is being edited (the window may open a screen keyboard).
    bool text_input_active() const;

    Input& input() const { return *input_; }
    FontLibrary& fonts() { return fonts_; }
    SpriteLibrary& sprites() { return sprites_; }
    DevPanel& dev_panel() { return dev_; }
    std::size_t drawn_graphic_count() const { return drawn_.size(); }

    void set_focused_field(InputField* field);

  private:
    struct Drawn {
        Graphic* graphic;
        UiFrame frame;
        Rect clip;
        bool clipped;
        bool control;  // its object takes presses, clicks or drags itself
    };
    struct Pointer {
        int finger = 0;
        ObjectRef press;
        ObjectRef drag;
        Vec2 press_position;
        bool dragging = false;
        bool drag_threshold = true;
        bool eligible_for_click = true;
        bool ended = false;
        bool dev = false;  // on the development panel
    };
    using PointerFn = void (PointerHandler::*)(const PointerEvent&);

    void sync_content_dir();
    void collect(bool for_drawing);
    void visit(GameObject& obj, const UiFrame& parent, const Rect* clip, bool root,
               bool for_drawing);
    void ensure_layout();
    GameObject* raycast(Vec2 p) const;
    static GameObject* handler_object(GameObject* from, unsigned events);
    static void send(GameObject* obj, unsigned event, PointerFn fn, const PointerEvent& e);
    Pointer* find_pointer(int finger);
    void begin_pointer(const Touch& t);
    void move_pointer(Pointer& p, const Touch& t);
    void end_pointer(Pointer& p, Vec2 position, Vec2 delta, bool cancelled);
    float drag_threshold_pixels() const;

    World* world_;
    Input* input_;
    FontLibrary fonts_;
    SpriteLibrary sprites_;
    DevPanel dev_;
    std::vector<UiCanvas*> canvases_;
    std::vector<Drawn> drawn_;
    std::vector<Pointer> pointers_;
    bool layout_valid_ = false;
    bool painting_ = true;
    ObjectRef focused_field_;
};

// Registers the widget components so scene files can name them, and lets scripted input
// find widgets on screen.
void register_ui_types();

// The screen centre (touch coordinates) of an object inside a canvas.
bool ui_widget_centre(const GameObject& obj, Vec2& centre);

}  // namespace engine
