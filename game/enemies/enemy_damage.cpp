/*
 * Turns damage messages into health loss, hit reactions and death, and relays the alarm and the
 * golden-shot stop to the soldier's behaviours. The death blows all go through damage_is, which
 * lowers health_value, shows blood, updates the bar and then either runs died_actions or asks for
 * a hit reaction. is_dead closes that path after the first fatal hit, so further damage cannot
 * count the kill again. Behaviours are looked up by type name at every call, so one that is absent
 * is simply passed over.
 */
#include "game/enemies/enemy_damage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/core/game_manager.h"
#include "game/core/names.h"
#include "game/enemies/effect_pool.h"
#include "game/enemies/enemy_parts.h"
#include "game/player/in_game_gui.h"
#include "platform/anim/animator.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace game {

namespace {

// Health stays well inside int whatever the amounts, garbage included.
constexpr float kMaxDamage = 1.0e9f;

}  // namespace

engine::Component* enabled_component(engine::GameObject& obj, std::string_view type_name) {
    const engine::TypeInfo* type = engine::TypeRegistry::instance().find(type_name);
    // An unregistered type, a missing component and a disabled one all give nullptr; callers
    // cannot tell them apart.
    if (!type) return nullptr;
    engine::Component* c = obj.get_component(*type);
    return c && c->enabled() ? c : nullptr;
}

bool call_on_component(engine::GameObject& obj, std::string_view type_name, engine::NameId message,
                       bool only_enabled) {
    const engine::TypeInfo* type = engine::TypeRegistry::instance().find(type_name);
    if (!type) return false;
    engine::Component* c = obj.get_component(*type);
    if (!c || (only_enabled && !c->enabled())) return false;
    // The handler is looked up on the component's own type and gets an empty Value, so this suits
    // only messages that need no argument.
    engine::HandlerFn fn = c->type().handler(message);
    if (!fn) return false;
    fn(*c, engine::Value{}, message);
    return true;
}

// is_dead and animator are not registered: they are run-time state, not fields to set through
// reflection.
void enemy_damage::reflect(engine::Reflect<enemy_damage>& r) {
    r.field("health_value", &enemy_damage::health_value);
    r.field("blood", &enemy_damage::blood);
    r.field("air_strike_effect", &enemy_damage::air_strike_effect);
    r.field("barrel_explosion", &enemy_damage::barrel_explosion);
    r.field("health_dis_contrl", &enemy_damage::health_dis_contrl);
    r.on<&enemy_damage::damage_is>("damage_is");
    r.on<&enemy_damage::die_with_air_strike>("die_with_air_strike");
    r.on<&enemy_damage::die_with_barrel_explosion>("die_with_barrel_explosion");
    r.on<&enemy_damage::die_with_building>("die_with_building");
    r.on<&enemy_damage::start_shooting>("start_shooting");
    r.on<&enemy_damage::golden_shot_stop_navmesh_agent>("golden_shot_stop_navmesh_agent");
    r.on<&enemy_damage::my_spawn_id>("my_spawn_id");
}

void enemy_damage::awake() {
    find_animator();
}

engine::Animator* enemy_damage::find_animator() {
    // A failed search is not remembered: while animator is null each call looks again, so the
    // callers below can find one that appears after awake.
    if (!animator) animator = game_object().get_component_in_children<engine::Animator>(true);
    return animator;
}

// From the level's effect pool: a fight makes blood at every hit.
void enemy_damage::make_effect(const engine::TemplateRef& effect) {
    play_pooled_effect(effect, transform().position(), engine::Quat::identity(), kEffectSeconds);
}

// The blood shows on the soldier's first "body" part (his torso), where a shot reads from
// afar, a little toward the camera so the body does not hide it; on the soldier's own place
// when he has no body part.
engine::Vec3 enemy_damage::blood_point() const {
    const engine::GameObject* body = nullptr;
    game_object().visit([&](const engine::GameObject& o) {
        if (!body && o.compare_tag(tag::body)) body = &o;
        // The visit is told to go on only until a body is found; the !body test above keeps the
        // first match in any case.
        return body == nullptr;
    });
    if (!body) return transform().position();
    const engine::Vec3 at = body->transform().position();
    const engine::Camera* cam = engine::Camera::main();
    if (!cam) return at;
    const engine::Vec3 to_cam = cam->transform().position() - at;
    const float d = to_cam.length();
    // With the camera 10 units away the scale is 0.05, which moves the point 0.5 units. A camera
    // within 0.5 units leaves it on the body, which also avoids overshooting the camera and
    // dividing by zero.
    return d > kBloodTowardCamera ? at + to_cam * (kBloodTowardCamera / d) : at;
}

void enemy_damage::damage_is(float amount) {
    if (is_dead) return;
    // NaN passes through std::clamp unchanged, and converting it to an integer is undefined, so it
    // has to be stopped before the cast.
    if (std::isnan(amount)) {
        engine::Log::warning("enemy_damage: damage that is not a number ignored");
        return;
    }
    // An amount of 0.9 drops 0: health stays the same, yet the blood and the hit reaction still
    // follow. The subtraction below is done in 64 bits so that it cannot overflow before the
    // clamp.
    const auto dropped = static_cast<std::int64_t>(std::clamp(amount, -kMaxDamage, kMaxDamage));
    health_value = static_cast<int>(
        std::clamp<std::int64_t>(health_value - dropped, -static_cast<std::int64_t>(kMaxDamage),
                                 static_cast<std::int64_t>(kMaxDamage)));
    play_pooled_effect(blood, blood_point(), engine::Quat::identity(), kEffectSeconds);
    // The bar is told before the death check, so it also gets the fatal value, which can be
    // negative: 100 less a blow of 1000 sends -900.
    if (engine::GameObject* bar = health_dis_contrl.get()) {
        bar->send_message(msg::change_health, health_value);
    }
    if (health_value <= 0) {
        // Set before died_actions, so damage arriving while the death is handled returns at the
        // top.
        is_dead = true;
        disable_arrow();
        died_actions();
        return;
    }
    engine::GameObject& me = game_object();
    call_on_component(me, "enemy_movement2", msg::hit_play_2, true);
    call_on_component(me, "enemy_attacking_1", msg::play_hit_2, true);
}

void enemy_damage::disable_arrow() {
    // The marker may sit anywhere under the soldier, and may already be hidden.
    std::vector<Arrow_disable*> arrows;
    game_object().get_components_in_children(arrows, true);
    for (Arrow_disable* a : arrows)
        a->disable_arrow();
}

void enemy_damage::died_actions() {
    engine::GameObject& me = game_object();
    me.set_tag(tag::dead_soldier);
    if (engine::Animator* a = find_animator()) a->set_bool("dead", true);
    // Counted before the HUD is told, so a HUD that reads the counter in that call sees this kill
    // included.
    ++GameManager::soldier_killed;
    if (engine::GameObject* hud = world().find_with_tag(tag::ingamegui)) {
        if (auto* gui = hud->get_component<InGameGUI>()) gui->update_soldier_killed();
    }
    if (engine::GameObject* sound = world().find_with_tag(tag::interactive_sound)) {
        sound->send_message(msg::play_you_spotted);
    }
    // Once disabled, these two no longer get the messages sent with only_enabled, such as hit
    // reactions or the golden-shot stop.
    for (const char* type : {"enemy_movement2", "enemy_attacking_1"}) {
        if (engine::Component* c = enabled_component(me, type)) c->set_enabled(false);
    }
    // The removal is delayed, so the object still has a position when a death blow places its
    // blast effect after damage_is returns.
    world().destroy(me, kBodyRemovalDelay);
}

// A dead soldier takes no more damage, but the blast still shows where it stands.
void enemy_damage::die_with_air_strike() {
    damage_is(kDeathBlowDamage);
    make_effect(air_strike_effect);
}

void enemy_damage::die_with_barrel_explosion() {
    damage_is(kDeathBlowDamage);
    make_effect(barrel_explosion);
}

void enemy_damage::die_with_building() {
    damage_is(kDeathBlowDamage);
}

void enemy_damage::start_shooting() {
    engine::GameObject& me = game_object();
    // The three behaviours are tried independently, not as alternatives. enemy_movement1 gets its
    // message even while disabled, and "scared_run" is set whenever that component exists, whether
    // or not a handler ran; the other two must be enabled.
    if (const engine::TypeInfo* t = engine::TypeRegistry::instance().find("enemy_movement1");
        t && me.get_component(*t)) {
        call_on_component(me, "enemy_movement1", msg::start_firing, false);
        if (engine::Animator* a = find_animator()) a->set_bool("scared_run", true);
    }
    call_on_component(me, "enemy_movement2", msg::start_action, true);
    call_on_component(me, "enemy_movement_tower", msg::start_action, true);
}

void enemy_damage::golden_shot_stop_navmesh_agent() {
    engine::GameObject& me = game_object();
    call_on_component(me, "enemy_movement2", msg::stop_movement, true);
    call_on_component(me, "enemy_attacking_1", msg::stop_running, true);
}

}  // namespace game
