#include "game/bot/shooting_bot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/bot/bot_targets.h"
#include "game/core/game_manager.h"
#include "game/core/names.h"
#include "game/player/in_game_gui.h"
#include "game/player/mouse_look.h"
#include "game/promotion/custom_interstitial.h"
#include "game/vehicles/heli_controller.h"
#include "game/vehicles/humvee_controller.h"
#include "game/weapon/fps_controller.h"
#include "game/weapon/golden_effect_controller.h"
#include "game/weapon/gun.h"
#include "game/weapon/gun_handdle.h"
#include "platform/input/input.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/world.h"

namespace game {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kDeg = 57.2957795f;
const Vec2 kLookHome{320, 400};

float yaw_of(Vec3 v) {
    return std::atan2(v.x, v.z) * kDeg;
}
float pitch_of(Vec3 v) {
    return std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)) * kDeg;
}
float angle_between_dirs(Vec3 a, Vec3 b) {
    const float d = engine::dot(a.normalized(), b.normalized());
    return std::acos(std::clamp(d, -1.0f, 1.0f)) * kDeg;
}

// A soldier still standing, or a humvee or helicopter not yet destroyed.
bool target_alive(GameObject& part) {
    if (part.root()->compare_tag(tag::enemy_soldier)) return true;
    if (is_standing_explosive(part)) return true;
    for (GameObject* o = &part; o; o = o->parent()) {
        if (auto* h = o->get_component<humvee_controller>()) return !h->is_destroyed;
        if (auto* c = o->get_component<heli_controller>()) return !c->is_destroyed;
    }
    return false;
}

GameObject* tagged_child(GameObject& root, engine::NameId tag) {
    GameObject* found = nullptr;
    root.visit([&](const GameObject& o) {
        if (found) return false;
        if (o.compare_tag(tag)) found = const_cast<GameObject*>(&o);
        return true;
    });
    return found;
}

// The player's own hit box sits on this layer; the look ray passes through it.
constexpr int kPlayerLayer = 2;

// Whether a ray from the eye reaches the part before anything else: a soldier crouched
// behind a wall or a pillar is not worth a shot.
bool in_sight(const engine::World& world, Vec3 eye, GameObject& part) {
    auto* physics = engine::PhysicsWorld::find(world);
    if (!physics) return true;
    const Vec3 to = part.transform().position() - eye;
    const float d = to.length();
    if (d < 1e-3f) return true;
    engine::RaycastHit hit;
    if (!physics->raycast(eye, to * (1 / d), d + 0.5f, ~engine::layer_bit(kPlayerLayer), hit)) {
        return false;
    }
    GameObject* o = hit.object.get();
    return o && o->root() == part.root();
}

}  // namespace

ShootingBot::ShootingBot(Mode mode, std::uint32_t seed) : mode_(mode), rng_(seed ? seed : 1) {
    // Which way the look's angles turn the view, read off the engine's own rotation.
    const Vec3 up_look = engine::Quat::euler(-10, 0, 0) * Vec3::forward();
    pitch_sign_ = up_look.y > 0 ? 1.0f : -1.0f;
    const Vec3 right_look = engine::Quat::euler(0, 10, 0) * Vec3::forward();
    yaw_sign_ = right_look.x > 0 ? 1.0f : -1.0f;
}

float ShootingBot::random01() {
    rng_ = rng_ * 1664525u + 1013904223u;
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

bool ShootingBot::tap_widget(engine::World& world, const char* path, int finger) {
    GameObject* o = world.find(path);
    if (!o || !o->active_in_hierarchy()) return false;
    return script_.tap_object(path, finger);
}

bool ShootingBot::press_start(engine::World& world) {
    // The makers' own interstitial may cover the start panel: it is closed first.
    if (GameObject* close = Custom_Interstitial::close_button_on_screen(world))
        return tap_widget(world, close->path().c_str(), kButtonFinger);
    return tap_widget(world, kStartButton, kButtonFinger);
}

void ShootingBot::choose_target(engine::World& world) {
    target_ = {};
    GameObject* player = world.find_with_tag(tag::Player);
    if (!player) return;
    Vec3 eye = player->transform().position();
    if (auto* rig = player->get_component<FPSController>()) {
        if (GameObject* cam = rig->view_camera_object()) eye = cam->transform().position();
    }
    const Vec3 facing = player->transform().forward();
    float best = std::numeric_limits<float>::max();
    for (GameObject* s : world.objects_with_tag(tag::enemy_soldier)) {
        // Mostly the head, which kills at once; a body hit takes two shots.
        const bool head = random01() < kHeadShare;
        GameObject* part = tagged_child(*s, head ? tag::head : tag::body);
        if (!part) part = tagged_child(*s, head ? tag::body : tag::head);
        if (!part) continue;
        float turn = angle_between_dirs(facing, part->transform().position() - eye);
        // One in the open first; one in cover only when nobody else can be seen.
        if (!in_sight(world, eye, *part)) turn += 1000;
        // A soldier on the run is hard to hit; one standing to fire is easy.
        if (auto* agent = s->get_component<engine::NavMeshAgent>()) {
            if (agent->velocity().length() > 0.5f) turn += 300;
        }
        if (turn < best) {
            best = turn;
            target_ = part->ref();
        }
    }
    // Humvees and helicopters count toward the level's end too: a person shoots at the one
    // in view when no soldier is easier.
    auto consider_vehicle = [&](GameObject&, GameObject& part, float bonus = 0) {
        float turn =
            angle_between_dirs(facing, part.transform().position() - eye) + kVehicleTurn - bonus;
        if (!in_sight(world, eye, part)) turn += 1000;
        if (turn < best) {
            best = turn;
            target_ = part.ref();
        }
    };
    world.for_each_of_type(engine::type_of<humvee_controller>(), false, [&](engine::Component* hc) {
        auto* h = static_cast<humvee_controller*>(hc);
        if (h->is_destroyed) return;
        // Aimed at its body: the first part below the root that a shot can hit.
        for (GameObject* c : h->game_object().children()) {
            if (c->compare_tag(tag::Enemy)) {
                consider_vehicle(h->game_object(), *c);
                return;
            }
        }
    });
    world.for_each_of_type(engine::type_of<heli_controller>(), false, [&](engine::Component* cc) {
        auto* c = static_cast<heli_controller*>(cc);
        if (c->is_destroyed) return;
        // One getting away loses the level: it comes before anyone else in view.
        consider_vehicle(c->game_object(), c->game_object(),
                         is_fleeing(c->game_object()) ? kFleeingFirst : 0);
    });
    // A barrel among soldiers takes them all with one bullet.
    if (GameObject* barrel = barrel_among_soldiers(world, kBarrelForSoldiers, scratch_)) {
        float turn = angle_between_dirs(facing, barrel->transform().position() - eye) - kBarrelTurn;
        if (!in_sight(world, eye, *barrel)) turn += 1000;
        if (turn < best) {
            best = turn;
            target_ = barrel->ref();
        }
    }
    settled_ = 0;
    chase_x_ = chase_y_ = 0;
    settle_needed_ = 8 + static_cast<int>(random01() * 12);  // 0.13 to 0.33 s
}

// A person glances at the health bar now and then and presses the med kit when it runs low,
// or calls the air strike when the fight is being lost.
void ShootingBot::heal_if_hurt(engine::World& world, const InGameGUI& gui) {
    if (strike_wait_ > 0) --strike_wait_;
    if (heal_wait_ > 0) {
        --heal_wait_;
        return;
    }
    // Losing - hurt and outnumbered, or hurt with no med kit left: the air strike clears the
    // field.
    const std::size_t standing = world.objects_with_tag(tag::enemy_soldier).size();
    const std::size_t worth = gui.total_medic_packs > 0 ? kAirStrikeForSoldiers : 1;
    if (strike_wait_ == 0 && gui.player_health <= kAirStrikeAtHealth && gui.total_air_strikes > 0 &&
        standing >= worth) {
        if (tap_widget(world, kAirStrikeButton, kHealFinger)) {
            strike_wait_ = kAirStrikeWait;
            heal_wait_ = 30;  // the finger lifts before the next button
            return;
        }
    }
    if (gui.player_health > kHealAtHealth || gui.total_medic_packs <= 0) return;
    if (tap_widget(world, kMedKitButton, kHealFinger)) heal_wait_ = 60;
}

bool ShootingBot::pick_weapon(engine::World& world, const GunHanddle& holder, const Gun& gun) {
    GameObject* part = target_.get();
    if (!part) return false;
    const bool want_launcher = is_standing_vehicle(*part) && rockets_left(holder) > 0;
    if (gun.is_rocket_launcher == want_launcher || gun.gunState != Gun::kReady) return false;
    return tap_widget(world, kSwitchButton, kButtonFinger);
}

void ShootingBot::lift_look_finger() {
    if (!finger_down_) return;
    script_.release(finger_, kLookFinger);
    finger_down_ = false;
}

void ShootingBot::look_towards(engine::World& world, MouseLook& look, Vec3 eye, Vec3 point) {
    GameObject& player = look.game_object();
    auto* rig = player.get_component<FPSController>();
    GameObject* cam = rig ? rig->view_camera_object() : nullptr;
    // The look's angles turn the rig in its parent's frame: a rider's view turns with the ride.
    const engine::Quat frame = player.parent() ? player.parent()->transform().rotation().inverse()
                                               : engine::Quat::identity();
    const Vec3 to = frame * (point - eye);
    const Vec3 pf = frame * player.transform().forward();
    const Vec3 cf = frame * (cam ? cam->transform().forward() : player.transform().forward());
    // The rig's kick and sway turn the camera away from the look's own angles.
    const float off_yaw = engine::wrap_angle(yaw_of(cf) - yaw_of(pf));
    const float off_pitch = pitch_of(cf) - pitch_of(pf);
    const float want_x = yaw_sign_ * (yaw_of(to) - off_yaw);
    const float want_y = pitch_sign_ * (pitch_of(to) - off_pitch);
    // The view trails the finger; judged by eye, the finger goes on past the target by what
    // the crosshair still lacks, so the view closes on it (and on one who walks) sooner.
    const float lack_x = engine::wrap_angle(want_x - yaw_sign_ * yaw_of(pf));
    const float lack_y = want_y - pitch_sign_ * pitch_of(pf);
    // Close to the target, a lack that stays (he is walking) makes the finger push harder.
    if (std::fabs(lack_x) < 1 && std::fabs(lack_y) < 1) {
        chase_x_ += kChaseBuild * lack_x;
        chase_y_ += kChaseBuild * lack_y;
    }
    const float goal_x = want_x + kChaseGain * lack_x + chase_x_;
    const float goal_y = want_y + kChaseGain * lack_y + chase_y_;
    const float k = std::max(1e-4f, look.current_field_of_view() / 600 * MouseLook::sensitivity);
    float dx = std::clamp((goal_x - look.rotationXtemp) / k, -kMaxDragPerFrame, kMaxDragPerFrame);
    float dy = std::clamp((goal_y - look.rotationYtemp) / k, -kMaxDragPerFrame, kMaxDragPerFrame);
    if (!finger_down_) {
        finger_ = kLookHome;
        script_.press(finger_, kLookFinger);
        finger_down_ = true;
        return;
    }
    if (std::fabs(dx) < 0.25f && std::fabs(dy) < 0.25f) return;  // on target: the finger rests
    const Vec2 next{finger_.x + dx, finger_.y + dy};
    const float half = static_cast<float>(engine::Screen::width) / 2;
    if (next.x < 10 || next.x > half - 10 || next.y < 10 ||
        next.y > static_cast<float>(engine::Screen::height) - 10) {
        lift_look_finger();  // out of room: lift and put the finger back down
        return;
    }
    finger_ = next;
    script_.move(finger_, kLookFinger);
    (void)world;
}

Vec3 ShootingBot::eye_of(GameObject& player) {
    if (auto* rig = player.get_component<FPSController>()) {
        if (GameObject* cam = rig->view_camera_object()) return cam->transform().position();
    }
    return player.transform().position();
}

void ShootingBot::keep_aim(engine::World& world, MouseLook& look) {
    GameObject* part = target_.get();
    if (!part || !target_alive(*part) || golden_effect_controller::is_golden_bullet) {
        return;
    }
    look_towards(world, look, eye_of(look.game_object()), part->transform().position());
}

void ShootingBot::after_frame(engine::World& world) {
    if (finished_) return;
    GameObject* hud = world.find_with_tag(tag::ingamegui);
    auto* gui = hud ? hud->get_component<InGameGUI>() : nullptr;
    // The run is over once the end screen has counted the coins and shows its panel; the bot
    // stays a moment, as a person would, to read it.
    if (gui && gui->end_screen_shown() && ++end_frames_ > kFramesAfterEndScreen) {
        lift_look_finger();
        finished_ = true;
    }
    GameObject* player = world.find_with_tag(tag::Player);
    auto* look = player ? player->get_component<MouseLook>() : nullptr;
    auto* holder = player ? player->get_component<GunHanddle>() : nullptr;
    Gun* gun = holder ? holder->CurrentGun : nullptr;

    if (gui && mode_ == Mode::Play && gui->Mode == 0) heal_if_hurt(world, *gui);

    switch (phase_) {
        case Phase::Starting:
            if (gui && gui->Mode == 0) {
                phase_ = mode_ == Mode::Idle ? Phase::Waiting : Phase::Zooming;
                wait_ = mode_ == Mode::Idle ? kIdleShotWait : 20;
            } else if (world.time().frame_count >= 1 && --wait_ <= 0) {
                press_start(world);
                wait_ = 10;
            }
            break;
        case Phase::Zooming:
            if (!gun || !look) break;
            keep_aim(world, *look);  // the eye stays on the target while the scope comes up
            if (Gun::Zooming && gun->zoom_temp_bool) {
                phase_ = slider_done_ ? Phase::Aiming : Phase::Sliding;
            } else if (!Gun::Zooming && gun->gunState == Gun::kReady && --wait_ <= 0) {
                tap_widget(world, kZoomButton, kButtonFinger);
                wait_ = 20;
            }
            break;
        case Phase::Sliding: {
            GameObject* s = world.find(kZoomSlider);
            Vec2 centre;
            auto locate = engine::ScriptedInput::widget_locator();
            if (s && locate && locate(*s, centre)) {
                script_.drag(centre, Vec2{centre.x, 1}, 8, kSliderFinger);
            }
            slider_done_ = true;
            phase_ = Phase::Waiting;
            wait_ = 20;
            break;
        }
        case Phase::Aiming: {
            if (!gun || !look || !player) break;
            if (golden_effect_controller::is_golden_bullet) break;
            if (!Gun::Zooming && gun->gunState == Gun::kReady) {
                phase_ = Phase::Zooming;
                wait_ = 0;
                break;
            }
            GameObject* part = target_.get();
            if (!part || !target_alive(*part)) {
                choose_target(world);
                part = target_.get();
                if (!part) break;
            }
            if (holder && pick_weapon(world, *holder, *gun)) {
                phase_ = Phase::Waiting;
                wait_ = kSwitchWait;
                break;
            }
            GameObject* cam = nullptr;
            if (auto* rig = player->get_component<FPSController>()) cam = rig->view_camera_object();
            const Vec3 eye = cam ? cam->transform().position() : player->transform().position();
            const Vec3 point = part->transform().position();
            // A soldier crouched behind a wall rises again to fire: the bot keeps its aim on
            // him and shoots when he shows, but gives him up after a few seconds out of sight.
            hidden_ = in_sight(world, eye, *part) ? 0 : hidden_ + 1;
            // Ducked out of sight: look for someone else in the open now and then, and give
            // him up for good after a few seconds.
            if (hidden_ > kGiveUpHiddenFrames ||
                (hidden_ > 0 && hidden_ % kLookAroundHiddenFrames == 0)) {
                const GameObject* before = target_.get() ? target_.get()->root() : nullptr;
                choose_target(world);
                GameObject* now = target_.get();
                if (!now || now->root() != before || hidden_ > kGiveUpHiddenFrames) hidden_ = 0;
                break;
            }
            look_towards(world, *look, eye, point);
            const Vec3 aim = cam ? cam->transform().forward() : player->transform().forward();
            const Vec3 size = part->transform().lossy_scale();
            const float radius = 0.5f * std::min({size.x, size.y, size.z});
            // On target: the crosshair well inside the part; settled: near it for a while.
            const float tolerance = 1.1f * std::atan2(radius, engine::distance(eye, point)) * kDeg;
            const float error = angle_between_dirs(aim, point - eye);
            settled_ = error < 3 * tolerance ? settled_ + 1 : 0;
            GameObject* fire = world.find(kFireButton);
            const bool ready = gun->gunState == Gun::kReady && gun->AmmoIn > 0 &&
                               world.time().time - gun->timefire > gun->FireRate && fire &&
                               fire->active_in_hierarchy();
            if (settled_ >= settle_needed_ && error < tolerance && ready && hidden_ == 0) {
                if (tap_widget(world, kFireButton, kButtonFinger)) ++taps_;
                shots_seen_ = Gun::shots_fired;
                phase_ = Phase::Waiting;
                wait_ = 24;  // the bullet's flight, then look again
            }
            break;
        }
        case Phase::Waiting:
            if (look && mode_ == Mode::Play) keep_aim(world, *look);
            if (mode_ == Mode::Idle) {
                // One shot straight ahead, unaimed, wakes the strolling soldiers; then it
                // stands there.
                if (--wait_ <= 0 && taps_ == 0 && tap_widget(world, kFireButton, kButtonFinger))
                    ++taps_;
                if (wait_ <= 0) wait_ = std::numeric_limits<int>::max();
                break;
            }
            if (--wait_ <= 0) {
                phase_ = Phase::Aiming;
                settled_ = 0;
            }
            break;
    }
    script_.pump();
}

}  // namespace game
