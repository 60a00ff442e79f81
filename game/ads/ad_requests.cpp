// The requests of the ad mediation: interstitials, rewarded videos and banners, the hold
// while a level is in play, the first wins and the frequency cap, the sound hold and the debug
// overlay.

#include <algorithm>
#include <utility>

#include "game/ads/advertisements.h"
#include "game/core/names.h"
#include "game/core/pref_keys.h"
#include "game/player/in_game_gui.h"
#include "platform/audio/audio_system.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/ui/text.h"

namespace game {

namespace {
constexpr const char* kOverlayTemplate = "ad_debug_log";

// Runs `fn(ads)` later if the mediation still exists then.
template <class Fn>
auto later(const engine::GameObject& go, Fn fn) {
    // The callback keeps a reference to the object instead of a pointer, because a network may
    // answer after the scene has dropped the mediation. In that case nothing runs, and that
    // includes the caller's own `done`.
    const engine::ObjectRef self = go.ref();
    return [self, fn](auto&&... args) {
        engine::GameObject* o = self.get();
        if (auto* ads = o ? o->get_component<Advertisements>() : nullptr)
            fn(*ads, std::forward<decltype(args)>(args)...);
    };
}

// Finds the entry by comparing adapter pointers. `network` is written only on a match, so callers
// must give it a value first.
std::string name_of(const std::vector<Advertiser>& all, const ICustomAds* ad,
                    SupportedAdvertisers& network) {
    for (const Advertiser& a : all) {
        if (a.advertiserScript == ad) {
            network = a.advertiser;
            return advertiser_name(a.advertiser);
        }
    }
    return "none";
}
}  // namespace

// ---- held requests, the first wins, the cap and the sound
// ----------------------------------------------

bool Advertisements::level_in_play() const {
    // A missing HUD, or one without an InGameGUI, counts as not in play, so menus never hold a
    // request back.
    engine::GameObject* hud = world().find_with_tag(tag::ingamegui);
    const auto* gui = hud ? hud->get_component<InGameGUI>() : nullptr;
    return gui && gui->Mode == 0;
}

// Returns true when the request has been put away, and the caller must then return without showing
// anything. There is one slot for all types: a second request during play replaces the first,
// whose callback is then dropped.
bool Advertisements::hold_while_playing(Waiting w) {
    if (!level_in_play()) {
        // This request is the one the stop gets; one held from play is not shown as well.
        if (waiting_ && waiting_->type == w.type) waiting_.reset();
        return false;
    }
    ++ad_stats().deferred;
    engine::Log::info(std::string("ads: ") + ad_type_name(w.type) + " held until the level stops");
    // The move comes last because the log line above still reads `w.type`.
    waiting_ = std::move(w);
    return true;
}

// Keeps the saved game use fresh, then replays the held request once the level has stopped.
void Advertisements::update() {
    keep_game_use();
    if (!waiting_ || level_in_play()) return;
    Waiting w = std::move(*waiting_);
    // A moved-from optional still counts as filled, so the slot is emptied by hand. This happens
    // before the replay, which goes through hold_while_playing again and works on the same slot.
    waiting_.reset();
    if (w.type == SupportedAdTypes::Rewarded) {
        ShowRewardedVideo(std::move(w.video_done));
    } else if (w.network) {
        // A request that named a network is replayed with that name, so it still gets first try
        // before the mediated pick.
        ShowInterstitial(*w.network, std::move(w.done));
    } else {
        ShowInterstitial(std::move(w.done));
    }
}

// A stored value of 4 means 3 levels won, and a stored 0 is raised from -1 to 0.
int Advertisements::levels_won() {
    // Each level won for the first time unlocks the next; a store that never saw the main
    // menu holds no "levels_unlocked" and has level 1 open.
    return std::max(0, engine::Prefs::instance().get_int(keys::levels_unlocked, 1) - 1);
}

// Returns true when the interstitial must be skipped. A skip is final: nothing is kept for later
// and the caller's `done` is not run. The wins are tested first, so one skip raises only one of
// the two counters.
bool Advertisements::held_back() {
    if (levels_won() < adSettings.interstitialAfterLevelsWon) {
        ++ad_stats().before_wins;
        engine::Log::info("ads: interstitial skipped, the player has won fewer than " +
                          std::to_string(adSettings.interstitialAfterLevelsWon) + " levels");
        return true;
    }
    const int cap = adSettings.interstitialCapSeconds;
    const double now = game_use_now();
    // A cap of 0 switches the limit off, and a negative last time means none has been shown. With
    // a cap of 90 and the last one at 100, a request at 150 is skipped (50 < 90) and one at 190
    // passes (90 >= 90).
    if (cap <= 0 || last_interstitial_ < 0 || now - last_interstitial_ >= cap) return false;
    ++ad_stats().capped;
    engine::Log::info("ads: interstitial skipped, the last one was under " + std::to_string(cap) +
                      " s ago");
    return true;
}

// Starts the cap anew. Callers run it just before the ad or the custom interstitial goes up, so
// the time the ad stays on screen counts toward the cap.
void Advertisements::interstitial_up() {
    last_interstitial_ = game_use_now();
    ad_stats().interstitials_shown.push_back({last_interstitial_, levels_won()});
    engine::Prefs& prefs = engine::Prefs::instance();
    prefs.set_float(keys::last_interstitial_use, static_cast<float>(last_interstitial_));
    // Both keys get the same value. If the saved use lagged behind the last interstitial, the next
    // start would pull that time back to the older use.
    prefs.set_float(keys::game_use_seconds, static_cast<float>(last_interstitial_));
    use_saved_ = last_interstitial_;
}

// Game use goes on from where the store left it: a restart does not reopen the cap, and the
// time the game was not running does not count toward it.
double Advertisements::game_use_now() {
    const double clock = world().time().unscaled_time;
    if (!use_read_) {
        use_read_ = true;
        const engine::Prefs& prefs = engine::Prefs::instance();
        // The offset joins the stored use to this run's clock. With 300 stored and a clock of 2 at
        // the first call, the offset is 298, and at clock 12 the result is 310. It is read once,
        // since a second read would count the elapsed time wrongly.
        use_offset_ = double(prefs.get_float(keys::game_use_seconds)) - clock;
        // A last interstitial "later" than the clock (a damaged store) counts as just now.
        if (prefs.has_key(keys::last_interstitial_use))
            last_interstitial_ =
                std::min(double(prefs.get_float(keys::last_interstitial_use)), use_offset_ + clock);
    }
    return use_offset_ + clock;
}

// Runs on each update, but writes at most about once in five seconds.
void Advertisements::keep_game_use() {
    constexpr double kEvery = 5;  // seconds of game use a restart may lose at most
    const double now = game_use_now();
    // With a cap of 60 and the last interstitial at 100, saving goes on until 165. The extra five
    // seconds leave room for a save past 160, after which a restart finds the cap over.
    const int cap = adSettings.interstitialCapSeconds;
    // Only while the cap runs (and once past its end), so a long game does not write on.
    if (last_interstitial_ < 0 || cap <= 0 || now - last_interstitial_ > cap + kEvery) return;
    // A negative value means nothing has been saved in this run, so the first save does not wait.
    if (use_saved_ >= 0 && now - use_saved_ < kEvery) return;
    engine::Prefs::instance().set_float(keys::game_use_seconds, static_cast<float>(now));
    use_saved_ = now;
}

// Holds are counted because ads can overlap. Only the first one reads the pause state: a second
// would read the pause set here, and the last release would then leave the game silent.
void Advertisements::hold_sound() {
    if (sound_holds_++ == 0) {
        sound_was_paused_ = engine::AudioListener::pause();
        engine::AudioListener::set_pause(true);
    }
}

void Advertisements::release_sound() {
    // A release without a hold is ignored, so the count cannot go below zero.
    if (sound_holds_ == 0) return;
    // The last release restores the earlier state, so a game that was already paused before the ad
    // stays paused.
    if (--sound_holds_ == 0) engine::AudioListener::set_pause(sound_was_paused_);
}

// ---- interstitials -----------------------------------------------------------------------

void Advertisements::show_interstitial_from(ICustomAds* ad, Done done) {
    SupportedAdvertisers network = SupportedAdvertisers::Admob;
    const std::string who = name_of(allAdvertisers, ad, network);
    if (debug) log_debug("Interstitial loaded from " + who);
    ++ad_stats().at(network, SupportedAdTypes::Interstitial).shows;
    interstitial_up();
    // The hold comes before the call into the adapter, so that a callback arriving during that
    // call finds a hold to release.
    hold_sound();
    ad->ShowInterstitial(std::function<void()>(later(game_object(), [done](Advertisements& ads) {
        // The sound comes back before the caller goes on, so `done` already runs with this ad's
        // hold removed.
        ads.release_sound();
        if (done) done();
    })));
}

// The order matters: count the request, hold it during play, apply the wins and the cap, then
// choose what to show. `done` runs only after a network's ad calls back, not after a skip, a
// custom interstitial or an empty pick.
void Advertisements::ShowInterstitial(Done done) {
    ++ad_stats().requests[static_cast<int>(SupportedAdTypes::Interstitial)];
    // `done` is copied here, not moved, because it is still needed below when the request is not
    // held.
    if (hold_while_playing({SupportedAdTypes::Interstitial, std::nullopt, done, nullptr})) return;
    if (held_back()) return;
    if (!IsInterstitialAvailable() && is_internet_avail()) {
        // A custom interstitial starts the cap like a network's ad, but adds nothing to a
        // network's `shows`.
        interstitial_up();
        show_custom_inst();
        return;
    }
    // When the pick finds nothing, the cap is not started and the next request is free to try.
    if (ICustomAds* ad =
            pick(interstitialAdvertisers, interstitialMediation, SupportedAdTypes::Interstitial)) {
        show_interstitial_from(ad, std::move(done));
    }
}

// An empty `done` is passed on empty. A lambda wrapped around it would pass the later `if (done)`
// test and then throw std::bad_function_call.
void Advertisements::ShowInterstitial(DoneFrom done) {
    // The network's name goes to the caller; only the mediated pick knows it.
    ShowInterstitial(done ? Done([done] { done("mediated"); }) : Done());
}

void Advertisements::ShowInterstitial(SupportedAdvertisers network, Done done) {
    ++ad_stats().requests[static_cast<int>(SupportedAdTypes::Interstitial)];
    // The network is stored with the request so that update() can ask for the same one.
    if (hold_while_playing({SupportedAdTypes::Interstitial, network, done, nullptr})) return;
    if (held_back()) return;
    if (!IsInterstitialAvailable() && is_internet_avail()) {
        interstitial_up();
        show_custom_inst();
        return;
    }
    if (Advertiser* a = ready_interstitial(network)) {
        show_interstitial_from(a->advertiserScript, std::move(done));
        return;
    }
    // The mediated pick, without counting the request twice.
    --ad_stats().requests[static_cast<int>(SupportedAdTypes::Interstitial)];
    // The hold and the cap are tested again in there, but both have just let this request through,
    // so their counters do not move.
    ShowInterstitial(std::move(done));
}

// A level in play does not hold this request; only the first wins and the cap can stop it.
void Advertisements::ShowOnlySelectedAdvertiserAd(SupportedAdvertisers network,
                                                  bool can_show_custom_inst, Done done) {
    if (held_back()) return;
    if (can_show_custom_inst && !IsInterstitialAvailable() && is_internet_avail()) {
        interstitial_up();
        show_custom_inst();
        return;
    }
    if (Advertiser* a = ready_interstitial(network)) {
        show_interstitial_from(a->advertiserScript, std::move(done));
        return;
    }
    // The named network has nothing ready. No other network is tried here; the custom interstitial
    // takes its place.
    interstitial_up();
    show_custom_inst();
}

bool Advertisements::IsSelectedAdvertiserAdAvailable(SupportedAdvertisers network) {
    return ready_interstitial(network) != nullptr;
}

Advertiser* Advertisements::ready_interstitial(SupportedAdvertisers network) const {
    Advertiser* a = entry(interstitialAdvertisers, network);
    // Null stands for both cases, a network missing from the list and one with nothing ready, so
    // callers need a single test.
    return a && ready(*a, SupportedAdTypes::Interstitial) ? a : nullptr;
}

// ---- rewarded videos ---------------------------------------------------------------------

void Advertisements::show_video_from(ICustomAds* ad, VideoDoneFrom done) {
    SupportedAdvertisers network = SupportedAdvertisers::Admob;
    const std::string who = name_of(allAdvertisers, ad, network);
    if (debug) log_debug("Rewarded video loaded from " + who);
    ++ad_stats().at(network, SupportedAdTypes::Rewarded).shows;
    // Videos share the sound hold with interstitials but leave the interstitial cap alone.
    hold_sound();
    ad->ShowRewardVideo(VideoDoneFrom(
        later(game_object(), [done](Advertisements& ads, bool completed, std::string from) {
            ads.release_sound();
            if (done) done(completed, std::move(from));
        })));
}

// If no network is picked, nothing is shown and `done` is not called.
void Advertisements::ShowRewardedVideo(VideoDoneFrom done) {
    ++ad_stats().requests[static_cast<int>(SupportedAdTypes::Rewarded)];
    // Only the player asks for a video, from an offer on a screen where time stands still
    // (the end screen, the level's store): it is shown at once, never held for a stop.
    if (ICustomAds* ad = pick(rewardedAdvertisers, rewardedMediation, SupportedAdTypes::Rewarded))
        show_video_from(ad, std::move(done));
}

// Drops the network's name for callers that do not want it, and keeps an empty callback empty.
void Advertisements::ShowRewardedVideo(VideoDone done) {
    ShowRewardedVideo(done ? VideoDoneFrom([done](bool c, const std::string&) { done(c); })
                           : VideoDoneFrom());
}

void Advertisements::ShowRewardedVideo(SupportedAdvertisers network, VideoDone done) {
    Advertiser* a = entry(rewardedAdvertisers, network);
    if (a && a->advertiserScript->IsRewardVideoAvailable()) {
        if (debug)
            log_debug(std::string("Rewarded Video from ") + advertiser_name(network) +
                      " is available");
        // Counted only on this path, because the mediated overload below counts the request
        // itself.
        ++ad_stats().requests[static_cast<int>(SupportedAdTypes::Rewarded)];
        show_video_from(a->advertiserScript,
                        done ? VideoDoneFrom([done](bool c, const std::string&) { done(c); })
                             : VideoDoneFrom());
        return;
    }
    if (debug) log_debug(std::string(advertiser_name(network)) + " is NOT available");
    ShowRewardedVideo(std::move(done));
}

// ---- banners -----------------------------------------------------------------------------

void Advertisements::ShowBanner(BannerPosition position, BannerType type) {
    ++ad_stats().requests[static_cast<int>(SupportedAdTypes::Banner)];
    for (Advertiser* a : bannerAdvertisers)
        a->advertiserScript->ResetBannerUsage();
    // Lets a failed banner move on to another network again after HideBanner() has stopped that.
    hideBanners = false;
    // With `specific` false the network argument is not read, so Admob here is only a filler.
    LoadBanner(position, type, false, SupportedAdvertisers::Admob);
}

void Advertisements::ShowBanner(SupportedAdvertisers network, BannerPosition position,
                                BannerType type) {
    ++ad_stats().requests[static_cast<int>(SupportedAdTypes::Banner)];
    for (Advertiser* a : bannerAdvertisers)
        a->advertiserScript->ResetBannerUsage();
    LoadBanner(position, type, true, network);
}

void Advertisements::LoadBanner(BannerPosition position, BannerType type, bool specific,
                                SupportedAdvertisers network) {
    if (specific) {
        // A network without a banner entry, or banners switched off, leads to the mediated pick at
        // the end.
        Advertiser* a = entry(bannerAdvertisers, network);
        if (a && canShowAdNetworkBanner) {
            if (debug)
                log_debug(std::string("Specific banner loaded from ") + advertiser_name(network));
            // Counts the attempt, before it is known whether the banner loads. A failure followed
            // by a second network adds one show to each.
            ++ad_stats().at(network, SupportedAdTypes::Banner).shows;
            a->advertiserScript->ShowBanner(
                position, type,
                later(game_object(),
                      [network](Advertisements& ads, bool ok, BannerPosition p, BannerType t) {
                          ads.BannerDisplayedResult(ok, p, t, network);
                      }));
            return;
        }
        if (debug) log_debug(std::string(advertiser_name(network)) + " has no banner ads");
    }
    load_any_banner(position, type);
}

// Also the retry step: a failed banner comes back here through BannerDisplayedResult, and the
// chain ends when a banner loads, banners are hidden or the pick finds none.
void Advertisements::load_any_banner(BannerPosition position, BannerType type) {
    ICustomAds* ad = pick(bannerAdvertisers, bannerMediation, SupportedAdTypes::Banner);
    if (!ad || !canShowAdNetworkBanner) {
        isBannerOnScreen = false;
        if (debug) log_debug("No Banners Available");
        return;
    }
    SupportedAdvertisers network = SupportedAdvertisers::Admob;
    const std::string who = name_of(allAdvertisers, ad, network);
    if (debug) log_debug("Banner loaded from " + who);
    ++ad_stats().at(network, SupportedAdTypes::Banner).shows;
    ad->ShowBanner(position, type,
                   later(game_object(),
                         [network](Advertisements& ads, bool ok, BannerPosition p, BannerType t) {
                             ads.BannerDisplayedResult(ok, p, t, network);
                         }));
}

void Advertisements::BannerDisplayedResult(bool ok, BannerPosition position, BannerType type,
                                           SupportedAdvertisers) {
    if (ok) {
        isBannerOnScreen = true;
        if (debug) log_debug("Banner is on screen");
        return;
    }
    if (debug)
        log_debug("Banner failed to load -> trying another advertiser",
                  std::string("Banner failed to load -> trying another advertiser hideBanners=") +
                      (hideBanners ? "true" : "false"));
    // HideBanner() may have been called while the banner was loading, and a retry would then bring
    // up a banner nobody wants.
    if (hideBanners) {
        engine::Log::info("Stop Loading Banners");
        if (debug) show_overlay_line("Stop Loading Banners");
        return;
    }
    load_any_banner(position, type);
}

void Advertisements::HideBanner() {
    if (debug) log_debug("Hide Banners", "Hide banners");
    // Set before the networks are told, so that a failure reported during the loop does not start
    // another load.
    hideBanners = true;
    for (Advertiser& a : allAdvertisers)
        a.advertiserScript->HideBanner();
    isBannerOnScreen = false;
}

// ---- the debug log -----------------------------------------------------------------------

void Advertisements::log_debug(const std::string& line, const std::string& on_screen) {
    engine::Log::info("ads: " + line);
    show_overlay_line(on_screen.empty() ? line : on_screen);
}

void Advertisements::show_overlay_line(const std::string& line) {
    // The lines form a ring, and once it is full the newest overwrites the oldest. The line is
    // stored before the overlay is looked up, so it is kept even if the overlay cannot be made.
    overlay_lines_[overlay_next_ % overlay_lines_.size()] = line;
    ++overlay_next_;
    // The overlay is made on the first line, and again if it has since been destroyed.
    if (!overlay_.alive()) {
        engine::GameObject* o =
            world().scenes().instantiate(kOverlayTemplate, {}, {}, &game_object());
        if (!o) return;
        overlay_ = o->ref();
    }
    auto* text = overlay_.get()->get_component_in_children<engine::Text>(true);
    if (!text) return;
    std::string all;
    for (const std::string& l : debug_lines())
        all += l + "\n";
    text->set_text(all);
}

std::vector<std::string> Advertisements::debug_lines() const {
    std::vector<std::string> out;
    const std::size_t n = std::min(overlay_next_, overlay_lines_.size());
    for (std::size_t i = overlay_next_ - n; i < overlay_next_; ++i)
        out.push_back(overlay_lines_[i % overlay_lines_.size()]);
    return out;
}

}  // namespace game
