/*
 * Runs two interstitials and the banner views against the test ad network, each through the same
 * steps: dispose the old ad, create one with a listener, load it, and show it once the listener
 * has set the loaded flag. A show call that finds the flag down starts a load instead of showing,
 * so the caller has to ask again later. Closing an interstitial loads its successor, and a new
 * scene reloads both. The banner classes share one base that owns the view, while they supply its
 * placement id and size.
 */
#include "game/ads/fb_placements.h"

#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

namespace {
const engine::NameId kRotateAds("rotate_ads");

engine::TestAdNetwork* sdk() {
    return engine::TestAdNetwork::instance();
}

// A listener's way back to its component, which may have gone by the time it is called.
template <class T>
auto finder(const engine::GameObject& go) {
    // The lambda copies this ref rather than a component pointer and looks the component up on
    // each call, so a late callback gets null and does nothing.
    const engine::ObjectRef self = go.ref();
    return [self]() -> T* {
        engine::GameObject* o = self.get();
        return o ? o->get_component<T>() : nullptr;
    };
}
}  // namespace

ScreenOrientation current_orientation() {
    // A square screen counts as landscape: 1080 x 1080 passes the >= test.
    return engine::Screen::width >= engine::Screen::height ? ScreenOrientation::Landscape
                                                           : ScreenOrientation::Portrait;
}

// ---- interstitials -----------------------------------------------------------------------

void FB_InterstitialAdScene::reflect(engine::Reflect<FB_InterstitialAdScene>& r) {
    r.field("fb_ins_id", &FB_InterstitialAdScene::fb_ins_id);
    r.field("fb_fill_id", &FB_InterstitialAdScene::fb_fill_id);
    r.on<&FB_InterstitialAdScene::ShowInterstitial_Fb>("ShowInterstitial_Fb");
    r.on<&FB_InterstitialAdScene::ShowFill_Fb>("ShowFill_Fb");
    r.on<&FB_InterstitialAdScene::LoadInterstitial>("LoadInterstitial");
    r.on<&FB_InterstitialAdScene::LoadInterstitial_Fill>("LoadInterstitial_Fill");
}

// The ads object lives as long as the game does.
void FB_InterstitialAdScene::awake() {
    // Only a root object is marked to survive scene loads; under a parent the component leaves
    // that alone.
    if (game_object().parent() == nullptr) world().dont_destroy_on_load(game_object());
}

void FB_InterstitialAdScene::start() {
    LoadInterstitial();
    LoadInterstitial_Fill();
    mark_scene();
}

void FB_InterstitialAdScene::mark_scene() {
    // The marker is an ordinary object of the current scene and must not be kept across loads,
    // because its disappearance is the signal update() waits for.
    scene_marker_ = world().create("FbSceneMarker").ref();
}

// After every scene load both placements start again.
void FB_InterstitialAdScene::update() {
    if (scene_marker_.alive()) return;
    LoadInterstitial();
    LoadInterstitial_Fill();
    // A fresh marker ends the reload after one pass; without it both placements would be disposed
    // and loaded again every frame.
    mark_scene();
}

void FB_InterstitialAdScene::LoadInterstitial() {
    engine::TestAdNetwork* n = sdk();
    if (!n) return;
    // The old ad has to go before its id is overwritten below, as interstitialAd is the
    // component's only handle on it.
    n->dispose(interstitialAd);
    auto me = finder<FB_InterstitialAdScene>(game_object());
    engine::TestAdListener l;
    l.loaded = [me] {
        if (auto* s = me()) s->isLoaded = true, s->didClose = false;
    };
    l.failed = [me](const std::string&) {
        if (auto* s = me()) s->isLoaded = false;
    };
    l.closed = [me] {
        auto* s = me();
        if (!s) return;
        s->isLoaded = false;
        s->didClose = true;
        s->LoadInterstitial();  // disposes the closed one; a fresh one is always loading
    };
    interstitialAd = n->create(engine::TestAdFormat::Interstitial, fb_ins_id, l);
    n->load(interstitialAd);
}

// The fill placement has its own id and flag, so showing, closing or reloading it leaves the main
// interstitial as it is.
void FB_InterstitialAdScene::LoadInterstitial_Fill() {
    engine::TestAdNetwork* n = sdk();
    if (!n) return;
    n->dispose(interstitial_fill_Ad);
    auto me = finder<FB_InterstitialAdScene>(game_object());
    engine::TestAdListener l;
    l.loaded = [me] {
        if (auto* s = me()) s->fill_ad_loaded = true;
    };
    l.closed = [me] {
        auto* s = me();
        if (!s) return;
        s->fill_ad_loaded = false;
        s->LoadInterstitial_Fill();
    };
    interstitial_fill_Ad = n->create(engine::TestAdFormat::Interstitial, fb_fill_id, l);
    n->load(interstitial_fill_Ad);
}

void FB_InterstitialAdScene::ShowInterstitial_Fb() {
    if (isLoaded) {
        if (engine::TestAdNetwork* n = sdk()) n->show(interstitialAd);
        // The flag is spent at the show, not at the close, so one loaded ad is shown once. It
        // rises again when the ad loaded by the closed listener reports in.
        isLoaded = false;
        return;
    }
    // With nothing loaded, the call starts a load for a later request and sends "rotate_ads" to
    // its own object; the new ad is not shown when it arrives.
    LoadInterstitial();
    game_object().send_message(kRotateAds);
}

void FB_InterstitialAdScene::ShowFill_Fb() {
    if (fill_ad_loaded) {
        if (engine::TestAdNetwork* n = sdk()) n->show(interstitial_fill_Ad);
        fill_ad_loaded = false;
        return;
    }
    LoadInterstitial_Fill();
    game_object().send_message(kRotateAds);
}

void FB_InterstitialAdScene::on_destroy() {
    // Goes through existing() instead of sdk() and skips the disposal when there is no network.
    if (engine::TestAdNetwork* n = engine::TestAdNetwork::existing()) {
        n->dispose(interstitialAd);
        n->dispose(interstitial_fill_Ad);
    }
}

// ---- banners -----------------------------------------------------------------------------

void fb_banner_base::reflect(engine::Reflect<fb_banner_base>& r) {
    r.on<&fb_banner_base::LoadBanner>("LoadBanner");
    r.on<&fb_banner_base::ChangePosition>("ChangePosition");
    r.on<&fb_banner_base::setAdViewPosition>("setAdViewPosition");
}

// The load reads placement() and view_size() from the derived class, so the placement id must be
// filled in before awake runs.
void fb_banner_base::awake() {
    LoadBanner();
}

void fb_banner_base::dispose_view() {
    if (engine::TestAdNetwork* n = sdk(); n && adView != 0) n->dispose(adView);
    // Id 0 means there is no view, which is what setAdViewPosition and update test for. The id and
    // the flag are cleared together so that a show call cannot take the old load for a current
    // one.
    adView = 0;
    loaded_ = false;
}

void fb_banner_base::LoadBanner() {
    engine::TestAdNetwork* n = sdk();
    if (!n) return;
    dispose_view();
    // Each new view starts the position cycle over, whatever place the last one had.
    currentAdViewPosition = AdViewPosition::CUSTOM;
    const engine::ObjectRef self = game_object().ref();
    auto me = [self]() -> fb_banner_base* {
        engine::GameObject* o = self.get();
        return o ? o->get_component<fb_banner_base>() : nullptr;
    };
    engine::TestAdListener l;
    l.loaded = [me] {
        if (auto* b = me()) {
            // Taken when the load ends, so a turn of the screen during loading is not treated as
            // one that needs the view placed again.
            b->currentScreenOrientation = current_orientation();
            b->loaded_ = true;
        }
    };
    l.failed = [me](const std::string& error) {
        engine::Log::info("Banner failed to load with error: " + error);
        if (auto* b = me()) b->loaded_ = false;
    };
    adView = n->create(engine::TestAdFormat::Banner, placement(), l, view_size());
    n->load(adView);
}

void fb_banner_base::setAdViewPosition(int position) {
    engine::TestAdNetwork* n = sdk();
    if (!n || adView == 0) return;
    switch (static_cast<AdViewPosition>(position)) {
        case AdViewPosition::CUSTOM:
            n->place_banner(adView, engine::TestBannerPlace::Offset, {0, 100, 0, 0});
            break;
        case AdViewPosition::TOP:
            n->place_banner(adView, engine::TestBannerPlace::Top);
            break;
        case AdViewPosition::BOTTOM:
            n->place_banner(adView, engine::TestBannerPlace::Bottom);
            break;
        default:
            // A number outside 0 to 2 leaves here before the show, so neither the view nor the
            // recorded position changes.
            return;
    }
    n->show(adView);
    currentAdViewPosition = static_cast<AdViewPosition>(position);
}

// Steps CUSTOM, TOP, BOTTOM and back to CUSTOM. A freshly loaded view is at CUSTOM (0), so the
// first call moves it to TOP (1). The step is recorded by setAdViewPosition, so without a view the
// cycle stays where it is.
void fb_banner_base::ChangePosition() {
    switch (currentAdViewPosition) {
        case AdViewPosition::CUSTOM:
            setAdViewPosition(static_cast<int>(AdViewPosition::TOP));
            break;
        case AdViewPosition::TOP:
            setAdViewPosition(static_cast<int>(AdViewPosition::BOTTOM));
            break;
        case AdViewPosition::BOTTOM:
            setAdViewPosition(static_cast<int>(AdViewPosition::CUSTOM));
            break;
    }
}

// A turned screen puts a shown view back at its place.
void fb_banner_base::update() {
    if (adView == 0 || current_orientation() == currentScreenOrientation) return;
    // Recorded even when the view is not on screen, so a turn is handled once; a hidden view is
    // not brought up by it, since setAdViewPosition also shows what it places.
    currentScreenOrientation = current_orientation();
    engine::TestAdNetwork* n = sdk();
    if (n && n->on_screen(adView)) setAdViewPosition(static_cast<int>(currentAdViewPosition));
}

void fb_banner_base::on_destroy() {
    if (engine::TestAdNetwork* n = engine::TestAdNetwork::existing(); n && adView != 0)
        n->dispose(adView);
    adView = 0;
    engine::Log::info("AdViewTest was destroyed!");
}

void Fb_Rect_banner::reflect(engine::Reflect<Fb_Rect_banner>& r) {
    r.base<fb_banner_base>();
    r.field("rect_fb_id", &Fb_Rect_banner::rect_fb_id);
    r.on<&Fb_Rect_banner::show_fb_banner_rect>("show_fb_banner_rect");
    r.on<&Fb_Rect_banner::dispose_rect_banner>("dispose_rect_banner");
}

void Fb_Rect_banner::show_fb_banner_rect() {
    engine::TestAdNetwork* n = sdk();
    if (!n || !loaded_) {
        LoadBanner();
        return;
    }
    // The top offset is 3% of the screen height: at a height of 1000 the 300 x 250 rectangle
    // starts at y = 30.
    const float y = 0.03f * static_cast<float>(engine::Screen::height);
    n->place_banner(adView, engine::TestBannerPlace::Rect, {0, y, 300, 250});
    n->show(adView);
}

void Fb_Rect_banner::dispose_rect_banner() {
    // LoadBanner disposes the current view and at once starts loading the next, so the banner goes
    // away and a later show call can find one ready.
    LoadBanner();
}

void Fb_custom_banner::reflect(engine::Reflect<Fb_custom_banner>& r) {
    r.base<fb_banner_base>();
    r.field("Fb_custom_banner_id", &Fb_custom_banner::Fb_custom_banner_id);
    r.on<&Fb_custom_banner::show_fb_custom_banner>("show_fb_custom_banner");
    r.on<&Fb_custom_banner::dispose_custom_banner>("dispose_custom_banner");
}

void Fb_custom_banner::show_fb_custom_banner() {
    engine::TestAdNetwork* n = sdk();
    if (!n || !loaded_) {
        LoadBanner();
        return;
    }
    n->place_banner(adView, engine::TestBannerPlace::Offset, {0, 100, 0, 0});
    n->show(adView);
    // Moves the view from the offset just set to the bottom and records BOTTOM, so a screen turn
    // restores that place and the next ChangePosition goes on to CUSTOM.
    setAdViewPosition(static_cast<int>(AdViewPosition::BOTTOM));
}

void Fb_custom_banner::dispose_custom_banner() {
    // The view is replaced, not just removed: loaded_ stays false until the new one reports in,
    // and a show call before that starts the load over.
    LoadBanner();
}

}  // namespace game
