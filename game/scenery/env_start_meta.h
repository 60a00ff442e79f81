#pragma once
// The level's look, chosen per level number from one scene: the sky, the ambient, fog and
// sun colour and the fog density (env_start_meta); the sky's slow turn (sky_box_rotation);
// and the shadow and mesh-collider stripping for speed (env_component_toner).

#include <memory>
#include <vector>

#include "platform/render/material.h"
#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object_ref.h"

namespace game {

// How env_start_meta picks the sky index (the scene files give the number).
enum class start_effects { random = 0, random_after = 1, public_seq = 2, seq = 3 };
enum class fog_checker { use_fog = 0, no_fog = 1 };

class env_start_meta : public engine::Component {
  public:
    // Candidate skies; the chosen index also picks the colour in ambient_color.
    std::vector<std::shared_ptr<engine::SkyMaterial>> skyboxes;
    // Per sky index: the ambient light, the fog colour and (random_after) the sun's colour.
    std::vector<engine::Color> ambient_color;
    // Sky index per level number; -1 in public_seq mode: a random sky.
    std::vector<int> public_seq_array;
    std::vector<int> seq_array;  // not read
    // random_after mode: levels up to this one follow public_seq_array, later ones are random.
    int random_after_no = 0;
    start_effects start_effects_type = start_effects::random;
    float fog_intial_value = 0.002f;
    float fog_final_value = 0.003f;
    fog_checker fog_value = fog_checker::use_fog;
    engine::ObjectRef dir_light;  // the sun's object (its Light)

    // The sky index the set-up chose; -1 before it ran or when it chose none.
    int chosen() const { return chosen_; }

    void start() override;
    // A fresh random fog density in the range (when this component sets fog at all).
    void fog_settings();

    static void reflect(engine::Reflect<env_start_meta>& r);

  private:
    bool apply_sky(int a);
    void fog_tail(int a);
    bool colour_at(int a, engine::Color& out) const;

    int chosen_ = -1;
};

// Turns the scene's sky slowly: a random speed in [-3.5, 3.5] degrees per second, drawn once.
class sky_box_rotation : public engine::Component {
  public:
    std::shared_ptr<engine::SkyMaterial> skybox;
    float speed = 0;

    void start() override;
    void update() override;

    static void reflect(engine::Reflect<sky_box_rotation>& r);
};

// At start: no mesh casts or receives shadows, and no mesh collider is left in the scene.
class env_component_toner : public engine::Component {
  public:
    void start() override;

    static void reflect(engine::Reflect<env_component_toner>& r);
};

}  // namespace game
