#pragma once
// What the eyes bot knows of the game's look: the colours and sizes by which it tells the
// soldiers, the scope and the HUD's buttons and panels apart in the drawn picture. This is
// the one place to retune when the soldiers or the HUD change their look. Sizes in pixels
// are for a window 720 pixels high and scale with the window's height.

#include <cstdint>

namespace game::eyes {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// A colour class: bounds on the channels and on how the channels stand to each other.
struct ColourTest {
    int min_r = 0, max_r = 255;
    int min_g = 0, max_g = 255;
    int min_b = 0, max_b = 255;
    int min_r_minus_b = -255;
    int min_r_minus_g = -255;
    int min_g_minus_r = -255;
    int min_b_minus_r = -255;
    float min_g_per_r = 0, max_g_per_r = 100;

    bool operator()(int r, int g, int b) const {
        if (r < min_r || r > max_r || g < min_g || g > max_g || b < min_b || b > max_b)
            return false;
        if (r - b < min_r_minus_b || r - g < min_r_minus_g || g - r < min_g_minus_r ||
            b - r < min_b_minus_r)
            return false;
        const float gr = static_cast<float>(g) / static_cast<float>(r > 0 ? r : 1);
        return gr >= min_g_per_r && gr <= max_g_per_r;
    }
};

struct Look {
    // ---- the soldiers ----
    // The yellow arrow over each soldier's head, lit or in the evening light; not the
    // orange of sand at sunset.
    ColourTest marker{.min_r = 170,
                      .max_b = 120,
                      .min_r_minus_b = 110,
                      .min_g_per_r = 0.64f,
                      .max_g_per_r = 1.0f};
    float marker_min_area = 2;      // pixels: a far soldier's arrow is a speck of two or three
    float marker_max_side = 70;     // pixels: bigger is something else (the HUD's gold, fire)
    float marker_min_fill = 0.22f;  // share of its box an arrow fills (a triangle: about half)
    float marker_max_aspect = 3.2f;
    // The red health bar under the arrow (foreshortened when he stands side on).
    ColourTest bar{
        .min_r = 120, .max_g = 95, .max_b = 95, .min_r_minus_b = 70, .min_r_minus_g = 80};
    // The soldier's build, in scene units, measured from the arrow's lower tip.
    float marker_height_units = 0.3f;     // the arrow's own height
    float tip_to_bar_units = 0.25f;       // tip down to the health bar
    float tip_to_head_top_units = 0.5f;   // tip down to the helmet's top
    float head_top_to_aim_units = 0.55f;  // the helmet's top down to the chest
    float torso_half_width_units = 0.23f;
    float torso_half_height_units = 0.28f;
    float body_search_units = 2.3f;  // how far below the tip a standing soldier ends
    // A pixel belongs to the soldier when its colour (sum of channel differences) is this
    // far from the ground on both sides of him.
    int body_contrast = 42;
    int bar_back_luma = 40;  // the bar's back is near black; a helmet is not

    // ---- the scope ----
    // Up: the surround is dark at a fifth of the width from each edge, while the view
    // inside stays lit.
    float scope_column_share = 0.2f;
    int scope_dark_luma = 34;
    float scope_dark_share = 0.85f;
    int scope_lit_luma = 50;

    // ---- the HUD ----
    // The fire button's red disc and the zoom button's blue one, over the scene or the
    // scope's black.
    ColourTest fire_disc{
        .min_r = 90, .max_g = 110, .max_b = 110, .min_r_minus_b = 45, .min_r_minus_g = 45};
    ColourTest zoom_disc{.min_b = 90, .min_b_minus_r = 45};
    float disc_shown_share = 0.45f;
    // The health bar's fill: blue, or red when little is left.
    ColourTest health_blue{.min_b = 150, .min_b_minus_r = 80};
    ColourTest health_red{.min_r = 150, .max_g = 110, .max_b = 110, .min_r_minus_g = 70};
    // The start panel's START, and the end panels' buttons: plain green and slate.
    ColourTest go_green{.max_r = 110, .min_g = 90, .max_b = 110, .min_g_minus_r = 45};
    ColourTest slate{.min_r = 25,
                     .max_r = 70,
                     .min_g = 35,
                     .max_g = 85,
                     .min_b = 50,
                     .max_b = 110,
                     .min_b_minus_r = 10};
    float button_shown_share = 0.6f;
    // The success panel's gold stripe.
    ColourTest gold{.min_r = 200, .min_g = 160, .max_b = 120, .min_r_minus_b = 110};
    float stripe_shown_share = 0.7f;
};

inline const Look& look() {
    static const Look l;
    return l;
}

}  // namespace game::eyes
