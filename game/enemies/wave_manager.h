#pragma once
// Waves for levels in which the player rides along a path: groups of soldiers already placed
// in the level, kept inactive and revealed one by one; and watch towers, manned by soldiers,
// placed at random tower sites when the level starts. Sits on the object tagged "env".

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/load_context.h"
#include "platform/scene/object_ref.h"

namespace game {

class Wave_manager : public engine::Component {
  public:
    std::vector<engine::ObjectRef> wave;
    std::vector<engine::TemplateRef> tower;
    std::vector<engine::ObjectRef> tower_pos = std::vector<engine::ObjectRef>(3);
    int wave_count = 0;
    bool have_wave = true;

    void start() override;
    // The towers, from site `first` on (start() draws it at random). The build's navigation
    // baker puts them up from every site in turn.
    void place_towers(int first);
    // "show_enemy" from the path movers: reveals the next wave.
    void show_enemy();
    void enable_next_wave();

    static void reflect(engine::Reflect<Wave_manager>& r);
};

}  // namespace game
