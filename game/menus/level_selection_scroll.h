#pragma once
// The level list's movement:
//   LevelSelectionScroll     when the panel opens, slides the list over `frames` frames so the
//                            highest unlocked level's button comes to the reference `Com1`;
//                            a drag stops the slide, and closing the panel puts the list back;
//   ScrollRectSnap_vertical  eases a vertically dragged list back once it is let go past its
//                            first or last button.
// Positions are layout units of the list's RectTransform (anchored_position); distances
// between buttons are measured on screen and turned into layout units.

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class LevelSelectionScroll : public engine::Component {
  public:
    enum class selectType { HORIZONTAL = 0, VERTICAL = 1 };

    selectType Scroll_Type = selectType::HORIZONTAL;
    float frames = 20;
    engine::ObjectRef Com1;   // where the current level's button is brought
    engine::ObjectRef panel;  // the moving list
    engine::Vec3 OriginalPos_PanelObj;
    std::vector<engine::ObjectRef> Levels_Unlocked;
    int UnLocked_Level = 0;
    bool start = false;
    float distance = 0;
    engine::Vec3 InitalPos;
    engine::Vec3 DestPos;
    float time_Fac = 0.1f;

    void on_enable() override;
    void on_disable() override;
    void update() override;
    void StartDrag();

    static void reflect(engine::Reflect<LevelSelectionScroll>& r);

  private:
    engine::Task slide();

    int step_ = 0;                // frames of the slide done; time_Fac is step_ / frames
    bool have_original_ = false;  // this opening recorded the list's position
};

class ScrollRectSnap_vertical : public engine::Component {
  public:
    // Share of the remaining distance eased per second (times the frame time, per frame).
    static constexpr float kEaseRate = 15;

    engine::ObjectRef panel;              // the scrolled content
    std::vector<engine::ObjectRef> bttn;  // its buttons, first to last
    engine::ObjectRef center;             // the list's centre marker
    std::vector<float> distance;
    std::vector<float> distReposition;
    bool dragging = false;
    int bttnDistance = 0;
    int minButtonNum = 0;
    int bttnLength = 0;

    void awake() override;
    void start() override;
    void on_enable() override;
    void update() override;
    void StartDrag();
    void EndDrag();
    void LerpToBttn(float target);

    static void reflect(engine::Reflect<ScrollRectSnap_vertical>& r);

  private:
    void measure();
};

}  // namespace game
