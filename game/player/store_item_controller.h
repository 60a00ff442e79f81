#pragma once
// The in-level store: owns the power-up stock ("air_strike_count", "medic_pack_count",
// "shield_count", "rocket_count"), carries the power-ups out when the HUD asks and pushes the
// counts back to the HUD after every change. Sits on the object tagged
// "store_item_controller".

#include "platform/scene/component.h"
#include "platform/scene/load_context.h"
#include "platform/scene/object_ref.h"

namespace game {

class InGameGUI;

class store_item_controller : public engine::Component {
  public:
    // The jet comes in from this far beside the player: -10 on x, -2 on y.
    static constexpr float kJetOffsetX = -10;
    static constexpr float kJetOffsetY = -2;

    int air_strike_count = 0;
    int medic_pack_count = 0;
    int shield_count = 0;
    int rocket_count = 0;
    engine::ObjectRef gui_script;  // the HUD object (tag "ingamegui")
    bool can_bombar = false;
    engine::ObjectRef player;  // tag "Player"
    engine::TemplateRef jet;   // the air strike

    void awake() override;
    void start() override;

    // Re-reads the four counts and pushes them to the HUD.
    void calculate_variable_values();
    // Calls in the jet when an air strike is in stock.
    void bombard_enemies();
    // Heals the player with a med kit from the stock.
    void use_medic_kit();
    void consume_rocket();
    void consume_air_strike();

    static void reflect(engine::Reflect<store_item_controller>& r);

  private:
    InGameGUI* gui() const;
    void push_counts();
};

}  // namespace game
