#pragma once
// What a shot did, told round the crosshair, and where the fire that hurts the player comes
// from. Sits on the HUD object tagged "hit_feedback", on a canvas drawn above the scope:
//   - a hit marker (four ticks round the screen centre): white for a hit, red for a kill,
//     gold for a head shot, fading in about a third of a second;
//   - "MISS -12" under the crosshair when a miss cost the player health;
//   - red chevrons on a ring near the screen's edge, each pointing toward a shooter whose
//     projectile hurt the player, turning with the view and fading in 1.5 s.
// Everything runs on real time, so it shows the same in the golden bullet's slow motion,
// and nothing here allocates once the level runs (the chevrons are a fixed pool).

#include <array>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/load_context.h"
#include "platform/scene/object_ref.h"

namespace engine {
class Graphic;
class Text;
class World;
}  // namespace engine

namespace game {

class hit_feedback : public engine::Component {
  public:
    enum Marker { kHit = 0, kKill = 1, kHeadShot = 2 };

    static constexpr double kMarkerSeconds = 0.35;
    static constexpr double kMissSeconds = 1.0;
    static constexpr double kDirectionSeconds = 1.5;
    // A chevron stays at full strength this long, then fades.
    static constexpr double kDirectionHold = 0.35;
    static constexpr int kDirectionMarks = 4;
    static constexpr int kMaxParts = 8;  // images a marker is drawn with
    // A new hit from within this distance of a shown chevron's shooter renews that chevron.
    static constexpr float kSameShooter = 1.5f;

    engine::ObjectRef hit_marker;  // its images are tinted
    engine::ObjectRef miss_label;  // a Text
    std::vector<engine::ObjectRef> direction_marks;
    // Half-axes of the ellipse round the screen centre the chevrons sit on, in the canvas's
    // reference units.
    float ring_x = 540;
    float ring_y = 300;

    void start() override;
    void update() override;

    void show_hit_marker(int marker);
    // The health a miss took; nothing shows for 0 or less.
    void show_miss(int health_taken);
    void show_damage_direction(engine::Vec3 shooter);

    // What shows now, for tests and tools: the marker (-1: none), the chevrons in use.
    int marker_shown() const { return marker_alive_ ? marker_ : -1; }
    int directions_shown() const;

    static void reflect(engine::Reflect<hit_feedback>& r);

  private:
    struct Direction {
        engine::Vec3 shooter;
        double since = 0;
        bool alive = false;
        std::array<engine::Graphic*, kMaxParts> parts{};
        int part_count = 0;
    };

    void find_parts();
    void place(Direction& d, engine::GameObject& mark);
    double now() const;

    std::array<engine::Graphic*, kMaxParts> marker_parts_{};
    int marker_part_count_ = 0;
    engine::Text* miss_text_ = nullptr;
    std::array<Direction, kDirectionMarks> directions_{};
    int marker_ = kHit;
    bool marker_alive_ = false;
    double marker_since_ = 0;
    bool miss_alive_ = false;
    double miss_since_ = 0;
    bool found_ = false;
};

// Tells the level's shot feedback, when there is one.
void show_hit_marker(engine::World& world, hit_feedback::Marker marker);
void show_miss(engine::World& world, int health_taken);

}  // namespace game
