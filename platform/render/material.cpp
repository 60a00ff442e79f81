/*
 * Maps shader property names onto the plain fields of the two material types. Setters that return
 * bool change nothing and give false for a name they do not know, whereas sky floats with unknown
 * names are stored in a side list and can be read back.
 */
#include "platform/render/material.h"

namespace engine {

bool Material::set_texture(std::string_view property, const Texture* t) {
    if (property != "_MainTex") return false;
    main_texture = t;
    return true;
}

bool Material::set_color(std::string_view property, Color c) {
    if (property == "_Color") {
        color = c;
    } else if (property == "_EmissionColor") {
        emission = c;
    } else {
        return false;
    }
    return true;
}

Color Material::get_color(std::string_view property) const {
    if (property == "_EmissionColor") return emission;
    // Any name other than "_EmissionColor" reads the base colour, even one that set_color would
    // refuse.
    return color;
}

void SkyMaterial::set_float(std::string_view property, float v) {
    if (property == "_Rotation") {
        rotation = v;
    } else if (property == "_Exposure") {
        exposure = v;
    } else {
        for (auto& [name, value] : other_floats_) {
            // An existing entry is overwritten, so a name appears once in the list and the latest
            // value is the one read.
            if (name == property) {
                value = v;
                return;
            }
        }
        other_floats_.emplace_back(std::string(property), v);
    }
}

float SkyMaterial::get_float(std::string_view property) const {
    if (property == "_Rotation") return rotation;
    if (property == "_Exposure") return exposure;
    for (const auto& [name, value] : other_floats_) {
        if (name == property) return value;
    }
    // A float that was never set reads as 0.
    return 0;
}

bool SkyMaterial::set_color(std::string_view property, Color c) {
    if (property == "_Tint") {
        tint = c;
    } else if (property == "_SkyTint") {
        // "_SkyTint" sets the gradient's top colour; the `tint` field is reached through "_Tint".
        top_color = c;
    } else if (property == "_HorizonColor") {
        horizon_color = c;
    } else if (property == "_GroundColor") {
        ground_color = c;
    } else {
        return false;
    }
    return true;
}

}  // namespace engine
