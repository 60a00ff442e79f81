#pragma once
// A helicopter's health (or that of any destructible thing soldiers ride or man). Hits come
// as "damage_is"; the first hit that takes the health below 0 destroys it: the level counts
// it, the riders in `enemy_in_tower` take the same hit, the object's Destructible breaks it
// apart, the blast cue plays and the object is untagged. A helicopter under a parent takes
// the parent with it; one without is removed once its pieces are gone.

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class heli_controller : public engine::Component {
  public:
    engine::ObjectRef player;
    bool flying = false;
    int counter = 0;
    bool need_rotation = false;
    bool is_destroyed = false;
    std::vector<engine::ObjectRef> enemy_in_tower;
    int total_health = 999;
    int my_pos_id = -1;
    engine::ObjectRef temp_target;
    int enemy_count = 0;

    static constexpr int kHealth = 999;

    static void reflect(engine::Reflect<heli_controller>& r);
    void start() override;

    void damage_is(int amount);
    void my_spawn_id(int id) { my_pos_id = id; }
    void explode() {}

  private:
    void destroy_helicopter(int amount);
};

}  // namespace game
