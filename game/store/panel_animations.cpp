/*
 * Animates panels as they open: the popup scalers ease a scale and curveMove eases a position,
 * both timed by incrementStep on its way from 0 to 1. on_enable() rewinds it, update() advances it
 * and does nothing more once it reaches 1. The curve gives the share of the remaining distance
 * covered in a frame, not a place along the path, so the last step sets the end value outright.
 * The two popup types share one update() and differ in what sound_point() does.
 */
#include "game/store/panel_animations.h"

#include <algorithm>

#include "game/audio/audio_settings.h"
#include "game/core/names.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_field.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/ui/rect_transform.h"

namespace game {

namespace {

// A share of incrementStep, not seconds: with a 2 s sound the point falls about 0.6 s in.
constexpr float kSoundPoint = 0.3f;
constexpr float kPausedScaleStep = 0.03f;

// The clamp makes a curve value above 1 land on the target instead of passing it.
engine::Vec3 ease(engine::Vec3 from, engine::Vec3 to, float t) {
    return engine::lerp(from, to, std::clamp(t, 0.0f, 1.0f));
}

}  // namespace

// ---- shared ---------------------------------------------------------------------------------

template <class T>
void panel_animation::reflect_common(engine::Reflect<T>& r) {
    r.field("curve", &panel_animation::curve);
    r.field("speed", &panel_animation::speed);
    r.field("targetToReach", &panel_animation::targetToReach);
    r.field("incrementStep", &panel_animation::incrementStep);
    r.field("QuickSlideOnEnable", &panel_animation::QuickSlideOnEnable);
    r.field("quickSlideDistance", &panel_animation::quickSlideDistance);
    r.field("next_obj", &panel_animation::next_obj);
}

float panel_animation::evaluate(float t) const {
    if (curve.empty()) return 1;
    if (t <= curve.front().x) return curve.front().y;
    for (std::size_t i = 1; i < curve.size(); ++i) {
        const engine::Vec2 a = curve[i - 1];
        const engine::Vec2 b = curve[i];
        // Where two points share an x, the earlier one answers for that exact t and the later one
        // takes over just after it.
        if (t <= b.x) return b.x > a.x ? engine::lerpf(a.y, b.y, (t - a.x) / (b.x - a.x)) : b.y;
    }
    return curve.back().y;
}

void panel_animation::show_next(bool on) {
    for (const engine::ObjectRef& r : next_obj) {
        if (engine::GameObject* o = r.get()) o->set_active(on);
    }
}

// A very slow clock counts as paused too. The update() methods then add a fixed step per frame, so
// a panel still opens when delta_time is near zero.
bool panel_animation::paused() const {
    return world().time().time_scale <= kPausedScale;
}

float panel_animation::frame_time() const {
    return world().time().delta_time;
}

// ---- the scalers ----------------------------------------------------------------------------

template <class T>
void popup_scaler::reflect_scaler(engine::Reflect<T>& r) {
    reflect_common(r);
    r.field("initial_scale_factor", &popup_scaler::initial_scale_factor);
    r.field("final_scale_factor", &popup_scaler::final_scale_factor);
    r.field("is_sound_depended", &popup_scaler::is_sound_depended);
    r.field("hit_sound", &popup_scaler::hit_sound);
    r.field("sound_player", &popup_scaler::sound_player);
    r.field("sound_end_effect", &popup_scaler::sound_end_effect);
    r.field("instantiate_z_pos", &popup_scaler::instantiate_z_pos);
}

void popup_scaler::awake() {
    // Taken once, before on_enable() changes the scale. Read later, it would take an already
    // scaled panel as the base, and the factors would build up with each opening.
    start_scale = transform().local_scale();
}

void popup_scaler::start() {
    // From here on on_enable() hides the next objects itself; until start() has run it leaves them
    // alone.
    first_time = false;
    show_next(false);
}

void popup_scaler::on_enable() {
    if (!first_time) show_next(false);
    targetToReach = transform().position();
    done_ = false;
    next_shown_ = false;
    once = false;
    // Without this flag incrementStep is not rewound, so a panel that has finished stays at its
    // size when enabled again.
    if (QuickSlideOnEnable) {
        transform().set_local_scale(start_scale * initial_scale_factor);
        incrementStep = 0;
    }
    // A working copy: popup_scaling clears it at its sound point, while is_sound_depended keeps
    // the scene's setting for the next opening.
    sound_mode_ = is_sound_depended;
    sound_time = 0;
    // When muted or without a clip, sound_time stays 0 and update() finishes the panel in its
    // first frame.
    if (sound_mode_ && !GameManager1::isSoundMute && hit_sound) {
        play_hit_sound();
        sound_time = hit_sound->length();
    }
}

void popup_scaler::play_hit_sound() {
    engine::GameObject* o = sound_player.get();
    if (o == nullptr) o = &game_object();
    if (auto* source = o->get_component<engine::AudioSource>()) {
        source->volume = 1;
        source->play_one_shot(hit_sound);
    }
}

void popup_scaler::make_effect(engine::Vec3 at) {
    if (!sound_end_effect.empty())
        world().scenes().instantiate(sound_end_effect, at, engine::Quat{});
}

void popup_scaler::update() {
    if (done_ || incrementStep >= 1) return;
    const engine::Vec3 final = start_scale * final_scale_factor;
    const float c = evaluate(incrementStep);
    engine::Vec3 scale = transform().local_scale();
    // A paused frame eases here and once more below: with c at 0.5 it covers three quarters of the
    // remaining distance.
    if (paused()) {
        incrementStep += kPausedScaleStep;
        scale = ease(scale, final, c);
    }
    scale = ease(scale, final, c);
    if (!sound_mode_) {
        incrementStep += speed * frame_time();
    } else if (sound_time > 0) {
        // Ties the progress to the clip's length: a 0.02 s frame of a 2 s sound adds 0.01.
        incrementStep += frame_time() / sound_time;
    } else {
        incrementStep = 1;  // no sound to wait for: done at once
    }
    if (sound_mode_ && !once && incrementStep >= kSoundPoint) {
        once = true;
        sound_point();
    }
    // done_ is tested again because sound_point() may have set it a moment ago; the next objects
    // are then not shown.
    if (!done_ && !next_shown_ && incrementStep >= next_at()) {
        next_shown_ = true;
        show_next(true);
    }
    // The ease only nears its end; the panel finishes exactly at its size.
    if (incrementStep >= 1) scale = final;
    transform().set_local_scale(scale);
}

void popup_scaling::reflect(engine::Reflect<popup_scaling>& r) {
    reflect_scaler(r);
}

void popup_scaling::sound_point() {
    if (hit_sound) play_hit_sound();
    const engine::Vec3 p = transform().position();
    make_effect({p.x, p.y, instantiate_z_pos});
    // Ends the sound timing, so the rest of the opening runs at `speed`.
    sound_mode_ = false;
}

void popup_scaling_disable::reflect(engine::Reflect<popup_scaling_disable>& r) {
    reflect_scaler(r);
    r.field("instantiate_x_pos", &popup_scaling_disable::instantiate_x_pos);
    r.field("instantiate_y_pos", &popup_scaling_disable::instantiate_y_pos);
}

void popup_scaling_disable::sound_point() {
    make_effect({instantiate_x_pos, instantiate_y_pos, instantiate_z_pos});
    // Makes update() return at once from the next frame on, until on_enable() clears it.
    done_ = true;
    transform().set_local_scale(start_scale * final_scale_factor);
}

// ---- curveMove ------------------------------------------------------------------------------

void curveMove::reflect(engine::Reflect<curveMove>& r) {
    reflect_common(r);
    r.field("effect_completed_msg", &curveMove::effect_completed_msg);
}

// A widget's place is its anchored position; anything else moves its local position.
engine::Vec3 curveMove::position() const {
    if (auto* rt = game_object().get_component<engine::RectTransform>())
        return {rt->anchored_position.x, rt->anchored_position.y, 0};
    return transform().local_position();
}

void curveMove::set_position(engine::Vec3 p) {
    if (auto* rt = game_object().get_component<engine::RectTransform>()) {
        rt->anchored_position = {p.x, p.y};
    } else {
        transform().set_local_position(p);
    }
}

void curveMove::awake() {
    // The place set in the scene becomes the target, replacing any value loaded for the field. It
    // is read before on_enable() moves the panel away.
    targetToReach = position();
}

void curveMove::start() {
    first_time = false;
    show_next(false);
}

void curveMove::on_enable() {
    if (!first_time) show_next(false);
    once = false;
    if (QuickSlideOnEnable) {
        // Starts from the stored target, not from the current place, so repeated openings do not
        // drift.
        set_position(targetToReach + quickSlideDistance);
        incrementStep = 0;
    }
}

void curveMove::update() {
    if (incrementStep >= 1) return;
    const float c = evaluate(incrementStep);
    engine::Vec3 p = position();
    if (paused()) {
        incrementStep += kPausedStep;
        // The paused ease uses incrementStep itself as the share, so it closes in faster as the
        // steps add up; the curve's ease follows below.
        p = ease(p, targetToReach, incrementStep);
    }
    p = ease(p, targetToReach, c);
    incrementStep += speed * frame_time();
    // Passed once per enable, since on_enable() clears `once`. The point is used up even when no
    // message is wanted or no HUD object is found.
    if (!once && incrementStep >= kEffectPoint) {
        once = true;
        if (effect_completed_msg) {
            if (engine::GameObject* hud = world().find_with_tag(tag::ingamegui))
                hud->send_message(msg::success_effect_completed);
        }
    }
    if (incrementStep >= 1) p = targetToReach;
    set_position(p);
}

}  // namespace game
