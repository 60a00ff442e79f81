/*
 * Works out from the gun's state and ammunition whether a bolt or a reload is under way, and shows
 * that as a caption and a ring fill. Once a frame late_update finds the player's gun and the HUD,
 * asks phase_of for the phase and the share done, and passes both to show. show keeps the last
 * phase, so objects are switched on a change of phase while the ring is refilled on each call.
 */
#include "game/player/reload_sign.h"

#include <algorithm>

#include "game/core/names.h"
#include "game/player/in_game_gui.h"
#include "game/weapon/gun.h"
#include "game/weapon/gun_handdle.h"
#include "platform/anim/animation.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"
#include "platform/ui/graphic.h"

namespace game {

namespace {

float share_done(const Gun& gun, const std::string& clip) {
    const auto* a = gun.game_object().get_component<engine::Animation>();
    const engine::AnimationState* st = a ? a->find(clip) : nullptr;
    // A missing or disabled clip leaves the ring empty. Otherwise a normalized time of 0.45 gives
    // 0.45 / 0.9 = 0.5, and past 0.9 the ring stays full.
    if (!st || !st->enabled) return 0;
    return std::clamp(st->normalized_time() / reload_sign::kClipDone, 0.0f, 1.0f);
}

void set_shown(const engine::ObjectRef& ref, bool on) {
    engine::GameObject* o = ref.get();
    if (o && o->active_self() != on) o->set_active(on);
}

}  // namespace

void reload_sign::reflect(engine::Reflect<reload_sign>& r) {
    r.field("shown", &reload_sign::shown);
    r.field("ring", &reload_sign::ring);
    r.field("bolt_caption", &reload_sign::bolt_caption);
    r.field("reload_caption", &reload_sign::reload_caption);
}

reload_sign::Phase reload_sign::phase_of(const Gun& gun, float& done) {
    // The waiting states below set no share, so the ring is empty until a clip runs.
    done = 0;
    switch (gun.gunState) {
        case Gun::kBolt:
            done = share_done(gun, gun.BoltPose);
            return kBolt;
        case Gun::kReloading:
            done = share_done(gun, gun.ReloadPose);
            return kReload;
        case Gun::kStartReload:
            // An empty launcher waits here with its buttons shown: nothing runs.
            return gun.AmmoPack > 0 ? kReload : kNone;
        case Gun::kReady:
            // Spent and about to bolt or reload, on the next frame of the cycle.
            if (gun.AmmoIn >= 1) return kNone;
            // The clip is checked before the pack: with AmmoIn 0 and Clip 4 a bolt is next, with
            // Clip 0 and AmmoPack 10 a reload, and with all three at 0 no sign shows.
            if (gun.Clip >= 1) return kBolt;
            return gun.AmmoPack > 0 ? kReload : kNone;
        default:
            return kNone;
    }
}

void reload_sign::late_update() {
    engine::World& w = world();
    // The reference is kept between frames, and the tag search runs again once its object is gone.
    if (!player_.alive()) {
        if (engine::GameObject* p = w.find_with_tag(tag::Player)) player_ = p->ref();
    }
    if (!hud_.alive()) {
        if (engine::GameObject* h = w.find_with_tag(tag::ingamegui)) hud_ = h->ref();
    }
    const engine::GameObject* p = player_.get();
    const auto* holder = p ? p->get_component<GunHanddle>() : nullptr;
    const Gun* gun = holder ? holder->CurrentGun : nullptr;
    const engine::GameObject* h = hud_.get();
    const auto* gui = h ? h->get_component<InGameGUI>() : nullptr;
    float done = 0;
    // A missing HUD counts as play, so the sign still works in a scene without one.
    const Phase phase =
        gun && gun->Active && (!gui || gui->Mode == 0) ? phase_of(*gun, done) : kNone;
    show(phase, done);
}

void reload_sign::show(Phase phase, float done) {
    // The ring is looked up on the first call alone, so it has to be set before then.
    if (!found_ring_) {
        found_ring_ = true;
        if (engine::GameObject* o = ring.get()) ring_image_ = o->get_component<engine::Image>();
    }
    fill_ = phase == kNone ? 0 : done;
    if (ring_image_) ring_image_->fill_amount = fill_;
    // The fill is written before this return because it moves while the phase stays the same.
    // phase_ starts as kNone, so until a first bolt or reload the objects keep the state the scene
    // gave them.
    if (phase == phase_) return;
    phase_ = phase;
    set_shown(shown, phase != kNone);
    set_shown(bolt_caption, phase == kBolt);
    set_shown(reload_caption, phase == kReload);
}

}  // namespace game
