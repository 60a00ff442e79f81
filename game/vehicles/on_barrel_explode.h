#pragma once
// An explosive barrel or a destructible building (tag "explosion_barrel"). A barrel blows up
// on the first bullet ("explode_barrel"), a building after five; a rocket
// ("explode_barrel_rocket") brings either down at once. Each template of `destroy_prefab` is
// created where it stood and runs one strike a frame later: soldiers inside
// `min_explode_distance` die, those inside `max_explode_distance` take 50, every soldier is
// alerted, the blast cue plays, the level music moves to its second track and the object
// goes.

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/load_context.h"
#include "platform/scene/math.h"
#include "platform/scene/task.h"

namespace game {

class on_barrel_explode : public engine::Component {
  public:
    static constexpr float kBulletDamage = 100;
    static constexpr float kWoundDamage = 50;
    static constexpr int kSecondMusicTrack = 2;
    // The debris and the explosion are left to fall and fade this long.
    static constexpr double kDebrisLifetime = 6;

    // Barrels and buildings blown up since the game started.
    static inline int barrels_exploded = 0;

    std::vector<engine::TemplateRef> destroy_prefab = std::vector<engine::TemplateRef>(2);
    float max_explode_distance = 6;
    float min_explode_distance = 6;
    bool is_building = false;
    float health = 500;

    void explode_barrel();
    void explode_barrel_rocket();

    bool blown_up() const { return blown_up_; }

    static void reflect(engine::Reflect<on_barrel_explode>& r);

  private:
    void blow_up();
    engine::Task strike();

    // A second hit in the frame it blows up (two bullets, or a rocket and its blast) must not
    // throw the debris twice.
    bool blown_up_ = false;
    std::vector<engine::GameObject*> soldiers_;  // reused by each strike
};

}  // namespace game
