/*
 * Shows the game's own promotions in three widgets. The banner bar and the menu icon share
 * native_slots: copy_native takes pictures, links and names from the downloader found by tag,
 * show_random draws one slot, and current_link reads that same slot, so a tap opens the game on
 * display. BannerManager's show and hide events start and stop the bar's rotation, while the icon
 * rotates for as long as it is enabled. The fixed-picture banner uses none of this and chooses one
 * of its pictures once, in start.
 */
#include "game/promotion/custom_banner.h"

#include "game/ads/advertisements.h"
#include "game/ads/banner_manager.h"
#include "game/core/names.h"
#include "game/promotion/get_data_from_server.h"
#include "game/promotion/links.h"
#include "game/promotion/promo_config.h"
#include "game/promotion/promo_text.h"
#include "platform/net/http.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

namespace game {
namespace {

constexpr std::size_t kSlots = 6;  // slot 0 unused, native slots 1 to 5

bool online() {
    return engine::net::Http::instance().online();
}

// Grows the vector and never shrinks it, so entries written in the scene survive and any slot
// number below n can be indexed.
template <class V>
void at_least(V& v, std::size_t n) {
    if (v.size() < n) v.resize(n);
}

// A successful tag lookup refreshes `keep`; a failed one falls back on the object found earlier.
// The result is null when that object is gone or carries no downloader, so callers must test it.
Get_Data_From_Server* downloader_on(engine::World& world, engine::ObjectRef& keep) {
    if (engine::GameObject* ads = world.find_with_tag(tag::ads_obj)) keep = ads->ref();
    engine::GameObject* o = keep.get();
    return o != nullptr ? o->get_component<Get_Data_From_Server>() : nullptr;
}

}  // namespace

// ---- native_slots ----

template <class T>
void native_slots::reflect_slots(engine::Reflect<T>& r) {
    // T is the component that inherits these fields, so both widgets save them under the same
    // names. game_images is not listed because it is filled at run time from the downloader.
    r.field("icon", &T::icon);
    r.field("game_name", &T::game_name);
    r.field("fallback_images", &T::fallback_images);
    r.field("game_names", &T::game_names);
    r.field("games_links", &T::games_links);
}

void native_slots::copy_native(Get_Data_From_Server& d) {
    at_least(game_images, kSlots);
    at_least(fallback_images, kSlots);
    at_least(game_names, kSlots);
    at_least(games_links, kSlots);
    const std::string& own = promo::config().package_id;
    // The last slot present on both sides. A downloader set to 3 native ads has arrays of 4
    // entries, so this is min(5, 3, 3, 3) = 3. For an empty picture array size() - 1 wraps to a
    // huge number that the minimum cannot catch, hence the extra test in the loop.
    const std::size_t last = std::min({kSlots - 1, d.native_images.size() - 1,
                                       d.native_links.size() - 1, d.native_names.size() - 1});
    for (std::size_t i = 1; i <= last && !d.native_images.empty(); ++i) {
        // A skipped slot keeps what it held before, be it the scene's own link and name or an
        // earlier copy.
        if (!d.native_images[i] || promo::is_own_link(d.native_links[i], own)) continue;
        // Picture, link and name are taken together, so a slot never mixes two games.
        game_images[i] = d.native_images[i];
        games_links[i] = d.native_links[i];
        game_names[i] = d.native_names[i];
    }
}

void native_slots::show_random(engine::Component& owner) {
    // Sized here as well as in copy_native, because a draw can come first: awake starts the
    // rotation before anything is copied, and there may be no downloader at all.
    at_least(game_images, kSlots);
    at_least(fallback_images, kSlots);
    at_least(game_names, kSlots);
    at_least(games_links, kSlots);
    // The upper bound is exclusive, so this gives 1 to 5. The number is kept in the member because
    // current_link needs it when the person taps.
    rand = owner.world().random().range(1, static_cast<int>(kSlots));
    const auto s = static_cast<std::size_t>(rand);
    if (engine::GameObject* i = icon.get()) {
        if (auto* image = i->get_component<engine::Image>()) {
            if (game_images[s]) {
                // The Image receives a bare pointer, so `shown` shares ownership of the picture
                // even if copy_native replaces the slot during the next three seconds.
                shown = game_images[s];
                image->set_texture(shown.get());
            } else {
                image->set_sprite(fallback_images[s]);
                // Released only after the sprite has been set, so the picture is not dropped while
                // it is still the one assigned to the Image.
                shown = nullptr;
            }
            // An empty slot shows nothing until the next draw.
            i->set_active(game_images[s] != nullptr || !fallback_images[s].empty());
        }
    }
    if (engine::GameObject* n = game_name.get()) {
        if (auto* t = n->get_component<engine::Text>()) t->set_text(game_names[s]);
    }
}

// Gives an empty string while games_links is still too short for the slot, as it can be before the
// first draw.
std::string native_slots::current_link() const {
    const auto s = static_cast<std::size_t>(rand);
    return s < games_links.size() ? games_links[s] : std::string();
}

// ---- custom_banner_timer ----

void custom_banner_timer::reflect(engine::Reflect<custom_banner_timer>& r) {
    reflect_slots(r);
    r.field("banner_obj", &custom_banner_timer::banner_obj);
    r.on<&custom_banner_timer::on_btn_banner>("on_btn_banner");
    r.on<&custom_banner_timer::close_btn_banner>("close_btn_banner");
    r.on<&custom_banner_timer::open_link>("open_link");
}

void custom_banner_timer::awake() {
    game_object().set_tag(tag::custom_banner_timer);
    on_btn_banner();
}

void custom_banner_timer::on_enable() {
    // Both callbacks capture `this`, so on_disable has to unsubscribe them with the tokens kept
    // here.
    show_token_ = BannerManager::On_Show_Custom_Banner.subscribe([this] { on_btn_banner(); });
    hide_token_ = BannerManager::On_Hide_Custom_Banner.subscribe([this] { close_btn_banner(); });
    Advertisements* ads = Advertisements::Instance();
    // The show event may have fired while this object was disabled, so the bar's state is worked
    // out afresh from whether a network banner is up.
    if (ads != nullptr && ads->IsBannerOnScreen()) {
        close_btn_banner();
    } else {
        on_btn_banner();
    }
    // The bar copies the downloads only here; unlike the icon, its rotation does not look for new
    // ones, so later arrivals join at the next enable.
    if (Get_Data_From_Server* d = downloader_on(world(), server_script)) copy_native(*d);
}

void custom_banner_timer::on_disable() {
    BannerManager::On_Show_Custom_Banner.unsubscribe(show_token_);
    BannerManager::On_Hide_Custom_Banner.unsubscribe(hide_token_);
    stop_all_coroutines();
}

void custom_banner_timer::start() {
    if (!online()) close_btn_banner();
}

void custom_banner_timer::hide_bar() {
    if (engine::GameObject* b = banner_obj.get()) b->set_active(false);
}

void custom_banner_timer::on_btn_banner() {
    // Keeps a single rotation running. awake and on_enable can both come through here in a row,
    // and without the stop two loops would each change the picture every three seconds.
    stop_all_coroutines();
    if (!online()) {
        hide_bar();
        return;
    }
    start_coroutine(rotate());
}

void custom_banner_timer::close_btn_banner() {
    // The rotation must end as well, since its next pass would switch the bar back on.
    stop_all_coroutines();
    hide_bar();
}

// Has no end of its own: it runs until stop_all_coroutines, and each pass activates the bar again.
engine::Task custom_banner_timer::rotate() {
    for (;;) {
        show_random(*this);
        if (engine::GameObject* b = banner_obj.get()) {
            b->set_active(true);
        } else {
#ifdef SNIPER_DEV_BUILD
            engine::Log::error("Banner obj not assigned");
#endif
        }
        co_await engine::wait_seconds(kRotateSeconds);
    }
}

void custom_banner_timer::open_link() {
    links::open(current_link());
}

// ---- native_icon_ad ----

void native_icon_ad::reflect(engine::Reflect<native_icon_ad>& r) {
    reflect_slots(r);
    r.on<&native_icon_ad::open_link>("open_link");
    r.on<&native_icon_ad::open_sponsored_link>("open_sponsored_link");
}

void native_icon_ad::on_enable() {
    if (!online()) {
        // Offline the whole object goes dark, and nothing in this class turns it on again; that
        // takes an activation from elsewhere.
        game_object().set_active(false);
        return;
    }
    if (Get_Data_From_Server* d = downloader_on(world(), server_script)) {
        copy_native(*d);
        // Each enable asks for at most one more native slot. The sequence runs on this component
        // and stops when it is disabled, though an icon fetch already begun runs on the downloader
        // and goes on.
        start_coroutine(d->CallToDownloadNativeLinksAndNativeImages(1));
    }
    start_coroutine(rotate());
}

void native_icon_ad::on_disable() {
    stop_all_coroutines();
}

engine::Task native_icon_ad::rotate() {
    for (;;) {
#ifdef SNIPER_DEV_BUILD
        if (!icon.alive() || !game_name.alive())
            engine::Log::info("Icon or game name " + game_object().name() + " is not assigned");
#endif
        show_random(*this);
        co_await engine::wait_seconds(kRotateSeconds);
        // Icons that came in meanwhile join the rotation.
        if (Get_Data_From_Server* d = downloader_on(world(), server_script)) copy_native(*d);
    }
}

void native_icon_ad::open_link() {
    links::open(current_link());
}

void native_icon_ad::open_sponsored_link() {
    links::open(links::privacy_page());
}

// ---- custom_banner ----

void custom_banner::reflect(engine::Reflect<custom_banner>& r) {
    r.field("banners", &custom_banner::banners);
    r.field("ads_Object", &custom_banner::ads_Object);
    r.on<&custom_banner::more_game_pressed_1>("more_game_pressed_1");
    r.on<&custom_banner::close_btn_banner>("close_btn_banner");
    r.on<&custom_banner::open_link>("open_link");
}

void custom_banner::start() {
    // All pictures go off first, so whatever the scene left active, at most the drawn one is
    // visible.
    for (engine::ObjectRef& b : banners) {
        if (engine::GameObject* o = b.get()) o->set_active(false);
    }
    // With no banners there is no index to draw. The upper bound is exclusive, so 3 banners give
    // 0, 1 or 2; an unset entry, if drawn, shows nothing.
    if (!banners.empty()) {
        const int pick = world().random().range(0, static_cast<int>(banners.size()));
        if (engine::GameObject* o = banners[static_cast<std::size_t>(pick)].get())
            o->set_active(true);
    }
    if (engine::GameObject* ads = world().find_with_tag(tag::ads_obj)) ads_Object = ads->ref();
}

void custom_banner::more_game_pressed_1() {
    if (engine::GameObject* ads = ads_Object.get()) ads->send_message(msg::call_from_banner);
}

void custom_banner::close_btn_banner() {
    game_object().set_active(false);
}

void custom_banner::open_link(std::string pkg_id) {
    // A desktop opens the store's web page, as a phone opens its store app.
    links::open(links::android_details(pkg_id));
}

}  // namespace game
