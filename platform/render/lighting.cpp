/*
 * Picks the light and render settings that apply to the current world and works out how much fog
 * covers a surface. The two lookups walk the world's components afresh on each call and skip
 * disabled ones. A caller that needs settings to exist uses current(), which creates them when the
 * lookup finds none.
 */
#include "platform/render/lighting.h"

#include <cmath>

#include "platform/render/render_codecs.h"
#include "platform/scene/world.h"

namespace engine {

void Light::reflect(Reflect<Light>& r) {
    r.field("color", &Light::color);
    r.field("intensity", &Light::intensity);
    r.field("shadows", &Light::shadows);
    r.field("shadow_strength", &Light::shadow_strength);
}

Light* Light::main() {
    World* w = World::current_or_null();
    if (!w) return nullptr;
    Light* best = nullptr;
    float best_power = -1;
    w->for_each_of_type(type_of<Light>(), false, [&](Component* c) {
        if (!c->enabled()) return;
        auto* l = static_cast<Light*>(c);
        // Intensity times the sum of the channels: white at 0.5 gives 1.5 and beats pure red at 1,
        // which gives 1.
        const float power = l->intensity * (l->color.r + l->color.g + l->color.b);
        // The strict comparison keeps the first light met on a tie, and starting at -1 lets a
        // light of zero power still be chosen.
        if (power > best_power) {
            best = l;
            best_power = power;
        }
    });
    return best;
}

Vec3 Light::direction() const {
    return transform().forward();
}

void RenderSettings::reflect(Reflect<RenderSettings>& r) {
    r.field("skybox", &RenderSettings::skybox);
    r.field("ambient_light", &RenderSettings::ambient_light);
    r.field("fog", &RenderSettings::fog);
    r.field("fog_color", &RenderSettings::fog_color);
    r.field("fog_mode", &RenderSettings::fog_mode);
    r.field("fog_density", &RenderSettings::fog_density);
    r.field("fog_start_distance", &RenderSettings::fog_start_distance);
    r.field("fog_end_distance", &RenderSettings::fog_end_distance);
    r.field("shadow_distance", &RenderSettings::shadow_distance);
}

RenderSettings* RenderSettings::find() {
    World* w = World::current_or_null();
    if (!w) return nullptr;
    RenderSettings* found = nullptr;
    w->for_each_of_type(type_of<RenderSettings>(), false, [&](Component* c) {
        if (!found && c->enabled()) found = static_cast<RenderSettings*>(c);
    });
    return found;
}

RenderSettings& RenderSettings::current() {
    if (RenderSettings* s = find()) return *s;
    return *World::current().create("RenderSettings").add_component<RenderSettings>();
}

float RenderSettings::fog_factor(float d) const {
    if (!fog) return 1;
    switch (fog_mode) {
        case FogMode::Linear: {
            const float span = fog_end_distance - fog_start_distance;
            // With no usable span the division would blow up, so the fog becomes a hard step at
            // the end distance.
            if (span <= 1e-6f) return d >= fog_end_distance ? 0.0f : 1.0f;
            // From 0 to 300, a distance of 75 leaves (300 - 75) / 300 = 0.75 of the colour.
            return clamp01((fog_end_distance - d) / span);
        }
        case FogMode::ExponentialSquared: {
            // Squaring keeps near things clearer: at density 0.01 and distance 50 this leaves
            // about 0.78, the plain exponential about 0.61.
            const float x = fog_density * d;
            return clamp01(std::exp(-x * x));
        }
        case FogMode::Exponential:
        default:
            return clamp01(std::exp(-fog_density * d));
    }
}

}  // namespace engine
