#pragma once
// A development panel for scenes built to try the weapon selection on its own: it prints
// what game_data holds and offers three shortcut buttons (show the screen, load the two
// development scenes). It belongs only in development scenes, never in the shipped menu.

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class test_weapon_selection : public engine::Component {
  public:
    engine::ObjectRef weapon_sel_menu;

    void start() override;
    void update() override;

    static void reflect(engine::Reflect<test_weapon_selection>& r);
};

}  // namespace game
