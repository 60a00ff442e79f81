#pragma once
// What a soldier keeps until its movement, attack and damage behaviours arrive: the spawn id
// it was given and whether it has been alarmed. `die()` re-tags it "dead_soldier" and counts
// the kill, as a dying soldier does, so levels can be played to their end.

#include "platform/scene/component.h"

namespace game {

class enemy_soldier_stand_in : public engine::Component {
  public:
    int my_spawn_id_is = -1;
    bool is_alarmed = false;
    bool is_dead = false;

    void my_spawn_id(int id) { my_spawn_id_is = id; }
    void start_shooting() { is_alarmed = true; }
    void die();

    static void reflect(engine::Reflect<enemy_soldier_stand_in>& r);
};

}  // namespace game
