/*
 * Picks one index at scene start and uses it for both the skybox and the ambient colour, so the
 * two lists must run in parallel. The chosen mode decides where the index comes from and whether
 * fog and the directional light take the same colour; the results go into the current
 * RenderSettings. Two further components turn the sky over time and strip shadows and mesh
 * colliders from the scene.
 */
#include "game/scenery/env_start_meta.h"

#include <string>

#include "game/core/array_start_pos.h"
#include "game/core/game_manager.h"
#include "game/core/names.h"
#include "platform/physics/mesh_collider.h"
#include "platform/render/lighting.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_codecs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

namespace {

// Signed, because the indices compared with it can be -1, which an unsigned comparison would turn
// into a huge value.
int count(const auto& list) {
    return static_cast<int>(list.size());
}

}  // namespace

void env_start_meta::reflect(engine::Reflect<env_start_meta>& r) {
    r.field("skyboxes", &env_start_meta::skyboxes);
    r.field("ambient_color", &env_start_meta::ambient_color);
    r.field("public_seq_array", &env_start_meta::public_seq_array);
    r.field("seq_array", &env_start_meta::seq_array);
    r.field("random_after_no", &env_start_meta::random_after_no);
    r.field("start_effects_type", &env_start_meta::start_effects_type);
    r.field("fog_intial_value", &env_start_meta::fog_intial_value);
    r.field("fog_final_value", &env_start_meta::fog_final_value);
    r.field("fog_value", &env_start_meta::fog_value);
    r.field("dir_light", &env_start_meta::dir_light);
    r.on<&env_start_meta::fog_settings>("fog_settings");
}

void env_start_meta::start() {
    if (skyboxes.empty()) {
        engine::Log::info("env_start_meta has no skyboxes: the scene keeps its sky");
        return;
    }
    const int level_no = GameManager::level_no;
    // The draw is the default; a case below keeps it or replaces it from the level table.
    int a = world().random().range(0, count(skyboxes));
    switch (start_effects_type) {
        case start_effects::public_seq: {
            // With a table of {2, -1}, level 0 takes sky 2, while level 1 and levels beyond the
            // table keep the random draw.
            if (level_no >= 0 && level_no < count(public_seq_array) &&
                public_seq_array[static_cast<std::size_t>(level_no)] != -1) {
                a = public_seq_array[static_cast<std::size_t>(level_no)];
            }
            if (!apply_sky(a)) return;
            engine::Color c;
            if (fog_value == fog_checker::use_fog && colour_at(a, c)) {
                engine::RenderSettings& rs = engine::RenderSettings::current();
                rs.fog_color = c;
                rs.fog_density = world().random().range(fog_intial_value, fog_final_value);
            }
            return;
        }
        case start_effects::random_after: {
            // Unlike public_seq, a -1 here is not "random": the table must hold a sky.
            if (random_after_no >= level_no && level_no >= 0 &&
                level_no < count(public_seq_array)) {
                a = public_seq_array[static_cast<std::size_t>(level_no)];
            }
            // A refused index, such as a -1 from the table, leaves the light and the fog as they
            // were too.
            if (!apply_sky(a)) return;
            engine::Color c;
            if (engine::GameObject* sun = dir_light.get(); sun && colour_at(a, c)) {
                if (auto* light = sun->get_component<engine::Light>()) light->color = c;
            }
            fog_tail(a);
            return;
        }
        case start_effects::random:
            if (!apply_sky(a)) return;
            fog_tail(a);
            return;
        // This mode changes nothing in the scene.
        case start_effects::seq:
            return;
    }
}

// On false, `out` keeps its former value.
bool env_start_meta::colour_at(int a, engine::Color& out) const {
    if (a < 0 || a >= count(ambient_color)) return false;
    out = ambient_color[static_cast<std::size_t>(a)];
    return true;
}

bool env_start_meta::apply_sky(int a) {
    // Checked against both lists because the one index reads from each; a missing colour refuses
    // the sky as well.
    if (a < 0 || a >= count(skyboxes) || a >= count(ambient_color)) {
        engine::Log::info("env_start_meta: sky " + std::to_string(a) +
                          " is beyond the skyboxes or colours: the scene keeps its sky");
        return false;
    }
    chosen_ = a;
    engine::RenderSettings& rs = engine::RenderSettings::current();
    // An empty slot keeps the present skybox, but the ambient colour below still changes.
    if (const auto& sky = skyboxes[static_cast<std::size_t>(a)]) rs.skybox = sky;
    rs.ambient_light = ambient_color[static_cast<std::size_t>(a)];
    return true;
}

// Reads the colour without a range check, so it may be called only after apply_sky(a) has returned
// true.
void env_start_meta::fog_tail(int a) {
    if (fog_value == fog_checker::no_fog) return;
    engine::RenderSettings& rs = engine::RenderSettings::current();
    rs.fog_color = ambient_color[static_cast<std::size_t>(a)];
    rs.fog_density = world().random().range(fog_intial_value, fog_final_value);
    if (engine::GameObject* env = world().find_with_tag(tag::env)) {
        const auto* record = env->get_component<array_start_pos>();
        // Such an environment gets the starting density in place of the random one, not zero fog;
        // the fog colour set above stays.
        if (record && record->should_not_fog) rs.fog_density = fog_intial_value;
    }
}

// Draws a new density only; the fog colour is not touched.
void env_start_meta::fog_settings() {
    if (fog_value != fog_checker::use_fog) return;
    engine::RenderSettings::current().fog_density =
        world().random().range(fog_intial_value, fog_final_value);
}

void sky_box_rotation::reflect(engine::Reflect<sky_box_rotation>& r) {
    r.field("speed", &sky_box_rotation::speed);
}

void sky_box_rotation::start() {
    // Takes the sky in force at this moment. If another component replaces the skybox later,
    // update() goes on turning the one held here.
    if (const engine::RenderSettings* rs = engine::RenderSettings::find()) skybox = rs->skybox;
    // Overwrites whatever speed the scene data gave. A negative value turns the sky the other way.
    speed = world().random().range(-3.5f, 3.5f);
}

void sky_box_rotation::update() {
    // The angle comes from total time, not from added steps, so uneven frames cause no drift: at
    // speed 2 it is 20 after 10 seconds.
    if (skybox) skybox->set_float("_Rotation", static_cast<float>(world().time().time) * speed);
}

void env_component_toner::reflect(engine::Reflect<env_component_toner>&) {}

// Works on the whole world, not just this object's children, and only once: renderers and
// colliders created later keep their settings.
void env_component_toner::start() {
    for (engine::MeshRenderer* m : world().find_objects_of_type<engine::MeshRenderer>()) {
        m->cast_shadows = false;
        m->receive_shadows = false;
        if (auto* c = m->game_object().get_component<engine::MeshCollider>()) world().destroy(*c);
    }
    // Then the colliders of objects without a renderer (one already queued stays queued once).
    for (engine::MeshCollider* c : world().find_objects_of_type<engine::MeshCollider>())
        world().destroy(*c);
}

}  // namespace game
