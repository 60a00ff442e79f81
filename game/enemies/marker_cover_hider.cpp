#include "game/enemies/marker_cover_hider.h"

#include "game/core/names.h"
#include "game/weapon/gun.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

namespace {

// What the player's shots can strike: the gun's own ray skips one layer.
constexpr std::uint32_t kShotLayers = ~(1u << Gun::kIgnoredLayer);
// How far past a soldier in the way the ray starts again.
constexpr float kStepPast = 0.05f;

// The soldier (living or dead) a part belongs to, or nullptr.
engine::GameObject* soldier_of(engine::GameObject& part) {
    for (engine::GameObject* o = &part; o; o = o->parent()) {
        if (o->compare_tag(tag::enemy_soldier) || o->compare_tag(tag::dead_soldier)) return o;
    }
    return nullptr;
}

// Hands out the frames the checks run on, so soldiers made together take turns.
int next_phase() {
    static int next = 0;
    next = (next + 1) % marker_cover_hider::kCheckEvery;
    return next;
}

}  // namespace

void marker_cover_hider::reflect(engine::Reflect<marker_cover_hider>& r) {
    r.field("markers", &marker_cover_hider::markers);
}

void marker_cover_hider::find_parts() {
    if (found_) return;
    found_ = true;
    phase_ = next_phase();
    engine::GameObject* soldier = soldier_of(game_object());
    if (!soldier) soldier = game_object().root();
    soldier_ = soldier->ref();
    const engine::GameObject* body = nullptr;
    soldier->visit([&](const engine::GameObject& o) {
        if (!body && o.compare_tag(tag::body)) body = &o;
        return body == nullptr;
    });
    if (body) body_ = body->ref();
    for (const engine::ObjectRef& m : markers) {
        const engine::GameObject* marker = m.get();
        if (!marker) continue;
        marker->visit([&](const engine::GameObject& o) {
            if (mesh_count_ < kMaxMeshes) {
                if (auto* mesh = o.get_component<engine::MeshRenderer>())
                    meshes_[mesh_count_++] = mesh;
            }
            return true;
        });
    }
}

void marker_cover_hider::start() {
    find_parts();
    set_hidden(!body_in_view());
}

void marker_cover_hider::on_enable() {
    // Shown again: checked at once, not at its next turn.
    if (found_) set_hidden(!body_in_view());
}

void marker_cover_hider::update() {
    if ((world().time().frame_count + static_cast<std::uint64_t>(phase_)) % kCheckEvery != 0)
        return;
    set_hidden(!body_in_view());
}

void marker_cover_hider::set_hidden(bool on) {
    if (on == hidden) return;
    hidden = on;
    for (int i = 0; i < mesh_count_; ++i)
        meshes_[i]->set_enabled(!on);
}

bool marker_cover_hider::body_in_view() {
    find_parts();
    engine::Camera* cam = engine::Camera::main();
    engine::GameObject* soldier = soldier_.get();
    engine::GameObject* body = body_.get();
    engine::PhysicsWorld* physics = engine::PhysicsWorld::find(world());
    if (!cam || !soldier || !body || !physics) return true;
    engine::Vec3 from = cam->transform().position();
    const engine::Vec3 to = body->transform().position();
    const float length = engine::distance(from, to);
    if (length < 1e-3f) return true;
    const engine::Vec3 dir = (to - from) * (1 / length);
    float left = length;
    for (int skip = 0; skip <= kMaxSkips; ++skip) {
        engine::RaycastHit hit;
        if (!physics->raycast(from, dir, left, kShotLayers, hit, false)) return true;
        engine::GameObject* o = hit.object.get();
        if (!o || o == soldier || o->is_child_of(*soldier)) return true;
        if (!soldier_of(*o)) return false;  // cover
        // Another soldier in the way hides nothing: look on behind him.
        const float step = hit.distance + kStepPast;
        from = from + dir * step;
        left -= step;
        if (left <= 0) return true;
    }
    return false;
}

}  // namespace game
