#pragma once
// A development panel in the immediate style: each frame, code asks for its buttons in
// order and learns whether each was tapped -
//     if (ui.dev_panel().button("Add 1000 coins")) coins += 1000;
// The buttons stack in a column from the top-left corner and draw over every canvas. A
// tap counts when it begins and ends on the same button; the panel's touches belong to the
// UI like any widget's. Works headless: scripted taps hit it as they hit widgets.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/ui_geometry.h"
#include "platform/ui/ui_painter.h"

namespace engine {

class Input;

class DevPanel {
  public:
    bool visible = true;
    Vec2 origin{16, 16};        // top-left corner, reference units from the screen's top-left
    Vec2 button_size{300, 52};  // reference units (scaled like a canvas)
    float spacing = 8;
    float font_size = 22;
    Color background{0.1f, 0.1f, 0.12f, 0.8f};
    Color pressed_background{0.35f, 0.35f, 0.4f, 0.9f};
    Color text_color = Color::white();

    // One button of the column: true on the frame a tap on it ends. Ask for the same
    // buttons in the same order each frame (a changed label at a place drops its tap).
    bool button(std::string_view label);

    // The UI system's side: taps against the rows drawn last frame, then a new column.
    void begin_frame(const Input& in);
    bool contains(Vec2 p) const { return row_at(p) >= 0; }
    void draw(UiPainter& painter, FontLibrary& fonts);

    // Rows drawn in the last frame and where (screen pixels, bottom-left origin).
    int row_count() const { return drawn_; }
    Rect row_rect(int i) const { return rows_[static_cast<std::size_t>(i)].rect; }

  private:
    struct Row {
        std::string label;
        Rect rect;
        bool clicked = false;
        bool laid = false;
        Rect laid_rect;
        std::uint32_t laid_generation = 0;
        TextLayout layout;
    };
    struct Press {
        int finger;
        int row;
    };
    int row_at(Vec2 p) const;
    std::vector<Row> rows_;
    std::vector<Press> presses_;
    int used_ = 0;   // buttons asked for this frame
    int drawn_ = 0;  // rows drawn last frame
    int font_ = -2;
};

}  // namespace engine
