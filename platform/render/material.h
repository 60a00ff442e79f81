#pragma once
// How a mesh looks: a colour, an optional picture, transparency and emitted light. Content
// names pictures (content/pictures/NAME.png); code may put any Texture in the main slot at
// run time, as the scenes' "_MainTex" does.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/canvas.h"
#include "platform/scene/math.h"

namespace engine {

struct Material {
    Color color = Color::white();
    std::string texture;  // picture name; empty: none
    Vec2 tiling{1, 1};    // texture repeats across the mesh
    Vec2 offset{0, 0};
    bool transparent = false;         // blended over what is behind, drawn after the opaque
    Color emission = Color::black();  // light of its own (rgb), unaffected by shade and shadow
    const Texture* main_texture = nullptr;  // set in code; wins over `texture`

    // Shader property names as the content uses them: "_MainTex"; "_Color",
    // "_EmissionColor". False for a property the material does not have.
    bool set_texture(std::string_view property, const Texture* t);
    bool set_color(std::string_view property, Color c);
    Color get_color(std::string_view property) const;
};

// A sky: a picture wrapped around the world (an equirectangular panorama whose centre
// column faces +Z) or, without one, a gradient from the ground through the horizon to the
// top, with a glow where the sun is.
struct SkyMaterial {
    std::string name;
    std::string texture;                    // panorama picture name; empty: gradient
    const Texture* main_texture = nullptr;  // set in code; wins over `texture`
    Color tint = Color::white();
    Color top_color{0.22f, 0.42f, 0.80f, 1};
    Color horizon_color{0.72f, 0.82f, 0.93f, 1};
    Color ground_color{0.36f, 0.34f, 0.31f, 1};
    float exposure = 1;
    float rotation = 0;  // degrees the sky is turned about the vertical ("_Rotation")

    // "_Rotation", "_Exposure"; other names are kept so get_float returns what was set.
    void set_float(std::string_view property, float v);
    float get_float(std::string_view property) const;
    // "_Tint", "_SkyTint", "_GroundColor", "_HorizonColor".
    bool set_color(std::string_view property, Color c);

  private:
    std::vector<std::pair<std::string, float>> other_floats_;
};

}  // namespace engine
