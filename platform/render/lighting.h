#pragma once
// The scene's light: the sun (a directional light shining along its object's forward) and
// the render settings a level sets up - the sky, the ambient light, fog and shadows.

#include <memory>

#include "platform/render/material.h"
#include "platform/scene/component.h"

namespace engine {

class Light : public Component {
  public:
    Color color{1.0f, 0.956f, 0.839f, 1};
    float intensity = 1;
    bool shadows = true;
    float shadow_strength = 1;  // 0: shadows leave the light as it is, 1: only ambient

    static void reflect(Reflect<Light>& r);
    // The brightest enabled light of the current world; nullptr when there is none.
    static Light* main();
    // Where the light travels (its object's forward).
    Vec3 direction() const;
};

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

class RenderSettings : public Component {
  public:
    std::shared_ptr<SkyMaterial> skybox;  // null: the background is the ambient gradient
    Color ambient_light{0.21f, 0.23f, 0.26f, 1};
    bool fog = false;
    Color fog_color{0.5f, 0.5f, 0.5f, 1};
    FogMode fog_mode = FogMode::Exponential;
    float fog_density = 0.01f;
    float fog_start_distance = 0;  // linear fog
    float fog_end_distance = 300;
    float shadow_distance = 80;  // shadows are drawn this far from the camera

    static void reflect(Reflect<RenderSettings>& r);
    // The first enabled settings of the current world, or nullptr.
    static RenderSettings* find();
    // The settings of the current world, made on a "RenderSettings" object when absent.
    static RenderSettings& current();
    // Share of the surface colour left at `distance` (1: no fog).
    float fog_factor(float distance) const;
};

}  // namespace engine
