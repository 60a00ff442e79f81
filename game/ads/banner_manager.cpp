/*
 * Keeps the custom banner up until the mediation reports a network banner on screen. Show_Banner
 * raises the show event, starts a coroutine that polls the mediation's on-screen flag, and then
 * sends the request; the coroutine raises the hide event once the flag is true. Hide_Banner raises
 * the hide event itself and passes the call on.
 */
#include "game/ads/banner_manager.h"

#include "game/ads/advertisements.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace game {

namespace {
engine::ObjectRef& instance_slot() {
    static engine::ObjectRef ref;
    return ref;
}
}  // namespace

BannerManager* BannerManager::Instance() {
    engine::World* world = engine::World::current_or_null();
    if (!world) return nullptr;
    // An object that is gone, being destroyed or without the component is not reused: a new one is
    // made below and takes over the slot.
    if (engine::GameObject* o = instance_slot().get(); o && !o->is_destroying()) {
        if (auto* b = o->get_component<BannerManager>()) return b;
    }
    engine::GameObject& go = world->create("Banner Manager");
    world->dont_destroy_on_load(go);
    auto* b = go.add_component<BannerManager>();
    instance_slot() = go.ref();
    return b;
}

void BannerManager::TurnCustomBannerOn() {
    if (On_Show_Custom_Banner.has_subscribers()) On_Show_Custom_Banner.invoke();
}

void BannerManager::TurnCustomBannerOff() {
    if (On_Hide_Custom_Banner.has_subscribers()) On_Hide_Custom_Banner.invoke();
}

void BannerManager::Show_Banner() {
    Advertisements* ads = Advertisements::Instance();
    // Only these two flags hold back a repeat call, not a watch still waiting, so several watches
    // can run at once.
    if (!ads || ads->IsBannerOnScreen() || ads->IsCallSentForBanner()) return;
    TurnCustomBannerOn();
    start_coroutine(watch());
    ads->ShowBanner(BannerPosition::BOTTOM, BannerType::SmartBanner);
}

// Waits, a frame at a time, for a network banner on screen; it never times out.
engine::Task BannerManager::watch() {
    ++watches_;
    for (;;) {
        Advertisements* ads = Advertisements::Instance();
        if (ads && ads->IsBannerOnScreen()) break;
        co_await engine::next_frame();
    }
    --watches_;
    TurnCustomBannerOff();
}

// A waiting watch is not stopped here; it ends at the next network banner.
void BannerManager::Hide_Banner() {
    ++ad_stats().banner_hides;
    TurnCustomBannerOff();
    if (Advertisements* ads = Advertisements::Instance()) ads->HideBanner();
}

}  // namespace game
