#pragma once
// The player's health, kept as damage taken out of 100. Sits on the player object (tagged
// "Player"): every hit opens a short invulnerability window whose length shrinks with the
// level, flashes the red overlay and reports the damage to the HUD; at 100 damage the player
// is dead and the level's end decision hears "player_dead".

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/load_context.h"
#include "platform/scene/object_ref.h"

namespace engine {
class Image;
}

namespace game {

class player_damage_controller : public engine::Component {
  public:
    static constexpr float kMaxHealth = 100;
    // A hit this heavy ends a running window before it is counted.
    static constexpr float kHeavyHit = 12;
    static constexpr float kOverlayFade = 0.05f;  // of the way to 0 each frame
    static constexpr double kRagdollDelay = 0.25;
    static constexpr double kFinalBlowDelay = 1.2;

    float overall_damage = 0;
    bool can_damage = true;
    bool is_player_dead = false;
    float r = 1, g = 0, b = 0;
    engine::ObjectRef gui_obj;
    int level_no = 1;
    float healed_time = 1.2f;

    engine::ObjectRef damage_shower_texture;
    engine::ObjectRef scraths;
    engine::ObjectRef ingame_panel;
    engine::TemplateRef ragdol_player;
    std::vector<engine::ObjectRef> pos_to_shoot_heli;

    // The window's length on a level: 1.2 s less 0.05 s a level, never under 0.3 s.
    static float healed_time_for_level(int level);

    void start() override;
    void update() override;

    void make_damage(float current_damage);
    // "damage_from": where the projectile whose "make_damage" follows was fired from; a hit
    // that takes health then shows a direction mark toward it.
    void damage_from(engine::Vec3 shooter);
    // The health the last "make_damage" took (0 when a window or death kept it off).
    float last_health_taken = 0;
    // Every "make_damage" amount the player has received, windows and death included, since
    // the run began; read by the run's summary.
    static inline double damage_received = 0;
    // The health those hits took (a window's hits take none, the last blow only what was
    // left), and the med kits used; since the run began, for the run's summary.
    static inline double health_lost = 0;
    static inline int med_kits_used = 0;
    void use_medic_kit();
    void show_damage();
    void kill_the_player();

    static void reflect(engine::Reflect<player_damage_controller>& r);

  private:
    engine::Image* overlay() const;
    void show_overlay(bool on);
    void end_window();

    engine::InvokeHandle heal_timer_;
    engine::Vec3 shooter_;
    bool shooter_known_ = false;
};

}  // namespace game
