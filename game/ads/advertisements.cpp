#include "game/ads/advertisements.h"

#include "game/core/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

namespace {
engine::ObjectRef& instance_slot() {
    static engine::ObjectRef ref;
    return ref;
}
}  // namespace

void Advertisements::reflect(engine::Reflect<Advertisements>&) {}

Advertisements* Advertisements::Instance() {
    engine::World* world = engine::World::current_or_null();
    if (!world) return nullptr;
    if (engine::GameObject* o = instance_slot().get()) {
        if (auto* ads = o->get_component<Advertisements>()) return ads;
    }
    engine::GameObject& go = world->create("MobieAdsScripts");
    world->dont_destroy_on_load(go);
    auto* ads = go.add_component<Advertisements>();
    instance_slot() = go.ref();
    return ads;
}

void Advertisements::Initialize() {
    if (initialized) return;
    initialized = true;
    engine::Log::info("ads: mediation initialised (consent " +
                      std::to_string(static_cast<int>(GetConsent(keys::user_consent))) + ")");
}

void Advertisements::SetUserConsent(bool accept) {
    engine::Prefs::instance().set_int(keys::user_consent, accept ? 1 : 2);
}

void Advertisements::SetCCPAConsent(bool accept) {
    engine::Prefs::instance().set_int(keys::ccpa_consent, accept ? 1 : 2);
}

bool Advertisements::UserConsentWasSet() const {
    const engine::Prefs& prefs = engine::Prefs::instance();
    return prefs.has_key(keys::user_consent) || prefs.has_key(keys::ccpa_consent);
}

UserConsent Advertisements::GetConsent(std::string_view key) const {
    if (!UserConsentWasSet()) return UserConsent::Unset;
    return static_cast<UserConsent>(engine::Prefs::instance().get_int(key));
}

void Advertisements::ShowInterstitial() {
    ++interstitial_requests;
}
void Advertisements::ShowInterstitial(SupportedAdvertisers) {
    ++interstitial_requests;
}
void Advertisements::ShowBanner() {
    ++banner_shows;
}
void Advertisements::HideBanner() {
    ++banner_hides;
}

}  // namespace game
