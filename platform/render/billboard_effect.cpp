/*
 * Works out how a timed billboard looks at this moment. The getters ask look() for the settings in
 * force and apply the age to them, so a setting changed mid-life shows on the next call. update()
 * advances the age and picks the ending once the lifetime is reached; play() rewinds the age and
 * enables the component again.
 */
#include "platform/render/billboard_effect.h"

#include <cmath>

#include "platform/render/render_codecs.h"
#include "platform/scene/world.h"

namespace engine {

void BillboardEffect::reflect(Reflect<BillboardEffect>& r) {
    r.field("kind", &BillboardEffect::kind);
    r.field("color", &BillboardEffect::color);
    r.field("start_size", &BillboardEffect::start_size);
    r.field("end_size", &BillboardEffect::end_size);
    r.field("lifetime", &BillboardEffect::lifetime);
    r.field("fade_in", &BillboardEffect::fade_in);
    r.field("additive", &BillboardEffect::additive);
    r.field("velocity", &BillboardEffect::velocity);
    r.field("size", &BillboardEffect::size);
    r.field("tint", &BillboardEffect::tint);
    r.field("texture", &BillboardEffect::texture);
    r.field("loop", &BillboardEffect::loop);
    r.field("destroy_when_done", &BillboardEffect::destroy_when_done);
    r.on<&BillboardEffect::play>("play");
}

BillboardLook BillboardEffect::preset(BillboardKind kind) {
    BillboardLook l;
    switch (kind) {
        case BillboardKind::MuzzleFlash:
            l = {{1.0f, 0.82f, 0.45f, 1}, 0.35f, 0.6f, 0.06f, 0.0f, true, {}};
            break;
        case BillboardKind::Blood:
            l = {{0.55f, 0.02f, 0.02f, 0.9f}, 0.25f, 0.8f, 0.45f, 0.05f, false, {0, -0.4f, 0}};
            break;
        case BillboardKind::Smoke:
            l = {{0.45f, 0.45f, 0.46f, 0.8f}, 0.6f, 3.0f, 2.5f, 0.15f, false, {0, 0.7f, 0}};
            break;
        case BillboardKind::Explosion:
            l = {{1.0f, 0.55f, 0.15f, 1}, 1.0f, 6.0f, 0.8f, 0.05f, true, {0, 0.5f, 0}};
            break;
        case BillboardKind::Custom:
            break;
    }
    return l;
}

BillboardEffect& BillboardEffect::spawn(World& world, BillboardKind kind, Vec3 position,
                                        float size) {
    GameObject& o = world.create("effect");
    o.transform().set_position(position);
    auto* e = o.add_component<BillboardEffect>();
    e->kind = kind;
    e->size = size;
    return *e;
}

// Custom returns the fields as they are, so size and tint do nothing there. Otherwise size scales
// growth and drift but not time: Smoke at size 2 grows from 1.2 to 6, still over 2.5 seconds.
BillboardLook BillboardEffect::look() const {
    if (kind == BillboardKind::Custom) {
        return {color, start_size, end_size, lifetime, fade_in, additive, velocity};
    }
    BillboardLook l = preset(kind);
    l.start_size *= size;
    l.end_size *= size;
    l.velocity *= size;
    l.color = {l.color.r * tint.r, l.color.g * tint.g, l.color.b * tint.b, l.color.a * tint.a};
    return l;
}

void BillboardEffect::start() {
    // A turn of its own so neighbouring puffs differ; not from the world's random source,
    // which the game's rules draw from.
    static std::uint32_t counter = 0;
    // Keeping the fraction spreads successive turns around the circle: 0.618 of a turn, then
    // 0.236, then 0.854.
    spin_ = std::fmod(static_cast<float>(++counter) * 0.6180339f, 1.0f) * 2 * kPi;
}

void BillboardEffect::update() {
    age_ += world().time().delta_time;
    const float life = look().lifetime;
    if (age_ < life) return;
    // The overshoot carries into the next round: age 0.5 with lifetime 0.45 restarts at 0.05. A
    // lifetime near zero takes an ending below instead, as fmod by zero gives NaN.
    if (loop && life > 1e-4f) {
        age_ = std::fmod(age_, life);
    } else if (destroy_when_done) {
        world().destroy(game_object());
    } else {
        age_ = life;
        set_enabled(false);
    }
}

void BillboardEffect::play() {
    age_ = 0;
    set_enabled(true);
}

float BillboardEffect::progress() const {
    const float life = look().lifetime;
    return life > 1e-6f ? clamp01(age_ / life) : 1.0f;
}

// Half-way through, 0.75 of the growth is done: an Explosion of size 1 is at 1 + 5 * 0.75 = 4.75.
float BillboardEffect::current_size() const {
    const BillboardLook l = look();
    const float p = progress();
    // Quick at first, settling toward the end size.
    return lerpf(l.start_size, l.end_size, 1 - (1 - p) * (1 - p));
}

Color BillboardEffect::current_color() const {
    const BillboardLook l = look();
    const float p = progress();
    // The 0.99 cap keeps the divisor 1 - fi above zero. With fade_in 0.15 the factor is 0.5 at
    // progress 0.075, rising, and again at 0.575, falling.
    const float fi = std::clamp(l.fade_in, 0.0f, 0.99f);
    const float a = p < fi ? p / fi : 1 - (p - fi) / (1 - fi);
    return {l.color.r, l.color.g, l.color.b, l.color.a * clamp01(a)};
}

Vec3 BillboardEffect::current_position() const {
    return transform().position() + look().velocity * age_;
}

}  // namespace engine
