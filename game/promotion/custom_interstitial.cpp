/*
 * Shows the full-screen promotion, closes it and runs its countdown. An Advertisements event,
 * subscribed to while the component is enabled, leads to Show_Custom_Interstitial, which picks a
 * slot, refreshes it from the downloader on the ads object, hides the banner and turns the picture
 * on. The slot number stays in random_number_for_links, so open_game follows the link of the
 * picture on show. The close button, the back key and both links end in UI_Close_btn, which brings
 * the banner back. timer_counter works by itself, starting whenever its object is enabled.
 */
#include "game/promotion/custom_interstitial.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/ads/advertisements.h"
#include "game/ads/banner_manager.h"
#include "game/core/names.h"
#include "game/menus/back_key.h"
#include "game/promotion/get_data_from_server.h"
#include "game/promotion/links.h"
#include "game/promotion/promo_config.h"
#include "game/promotion/promo_text.h"
#include "platform/net/http.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

namespace game {
namespace {

constexpr std::size_t kSlots = 5;  // slots 0 to 4; 0 is the scene's own

void show(engine::ObjectRef r, bool on) {
    if (engine::GameObject* o = r.get()) o->set_active(on);
}

}  // namespace

void Custom_Interstitial::reflect(engine::Reflect<Custom_Interstitial>& r) {
    r.field("TimerImageObj", &Custom_Interstitial::TimerImageObj);
    r.field("inst_bg", &Custom_Interstitial::inst_bg);
    r.field("fallback_images", &Custom_Interstitial::fallback_images);
    r.field("links", &Custom_Interstitial::links);
    r.field("close_button", &Custom_Interstitial::close_button);
    r.on<&Custom_Interstitial::Show_Custom_Interstitial>("Show_Custom_Interstitial");
    r.on<&Custom_Interstitial::UI_Close_btn>("UI_Close_btn");
    r.on<&Custom_Interstitial::open_game>("open_game");
    r.on<&Custom_Interstitial::open_privacy>("open_privacy");
}

engine::GameObject* Custom_Interstitial::close_button_on_screen(engine::World& world) {
    auto* c = world.find_object_of_type<Custom_Interstitial>();
    engine::GameObject* bg = c != nullptr ? c->inst_bg.get() : nullptr;
    // Tested through the hierarchy, so a picture under a switched-off parent counts as not on
    // screen.
    if (bg == nullptr || !bg->active_in_hierarchy()) return nullptr;
    return c->close_button.get();
}

bool Custom_Interstitial::on_screen(engine::World& world) {
    auto* c = world.find_object_of_type<Custom_Interstitial>();
    engine::GameObject* bg = c != nullptr ? c->inst_bg.get() : nullptr;
    return bg != nullptr && bg->active_in_hierarchy();
}

// The back key is looked at only while the picture is up, and left alone otherwise. It is taken
// before closing so that one press does one thing.
void Custom_Interstitial::update() {
    engine::GameObject* bg = inst_bg.get();
    if (bg == nullptr || !bg->active_in_hierarchy()) return;
    if (!back_key::pending(world(), back_key::Layer::Ad)) return;
    back_key::take();
    UI_Close_btn();
}

// The flag is static and outlives the scene, so it is cleared here. The lists are only ever
// lengthened, which keeps longer scene lists whole and makes slots 0 to 4 valid indexes later.
void Custom_Interstitial::awake() {
    custom_ins_started = false;
    show(inst_bg, false);
    if (engine::GameObject* ads = world().find_with_tag(tag::ads_obj)) ads_obj = ads->ref();
    inst_images.resize(std::max(inst_images.size(), kSlots));
    fallback_images.resize(std::max(fallback_images.size(), kSlots));
    links.resize(std::max(links.size(), kSlots));
}

void Custom_Interstitial::start() {
    random_number_for_links = Get_Data_From_Server::inst_random_no;
}

void Custom_Interstitial::on_enable() {
    // The callback holds `this`, so on_disable must give the token back before the object can go
    // away.
    token_ = Advertisements::On_Show_Custom_Interstitial.subscribe(
        [this] { Show_Custom_Interstitial(); });
}

void Custom_Interstitial::on_disable() {
    Advertisements::On_Show_Custom_Interstitial.unsubscribe(token_);
}

void Custom_Interstitial::Show_Custom_Interstitial() {
    // Offline, the picture is hidden and the banner, slot and countdown are left as they are.
    if (!engine::net::Http::instance().online()) {
        show(inst_bg, false);
        return;
    }
    // Shown again while it still counts: the countdown starts over.
    show(TimerImageObj, false);
    // Switching off and on makes the timer's on_disable and on_enable run, which an already active
    // object would not do.
    show(TimerImageObj, true);
    int n = Get_Data_From_Server::inst_counter;
    // Counter values 0 to 4 name the slot directly. From 5 on a slot is drawn starting at 1, so
    // the draw leaves out the scene's own slot 0.
    if (n >= static_cast<int>(kSlots)) n = world().random().range(1, static_cast<int>(kSlots));
    // A negative number would turn into a huge index in the cast below.
    n = std::max(n, 0);
    random_number_for_links = n;
    const auto s = static_cast<std::size_t>(n);
    engine::GameObject* ads = ads_obj.get();
    // Looks again in case the ads object did not exist yet when awake() ran.
    if (ads == nullptr) {
        if (engine::GameObject* a = world().find_with_tag(tag::ads_obj)) ads_obj = a->ref();
        ads = ads_obj.get();
    }
    if (Get_Data_From_Server* d = ads ? ads->get_component<Get_Data_From_Server>() : nullptr) {
        const std::string link = d->get_inst_link(n);
        promo::Picture picture = d->get_inst_image(n);
        // Link and picture are replaced together or not at all, so a tap can't open another game's
        // page. If either is missing, or the link is this game's own, the slot keeps what it had.
        if (!link.empty() && picture && !promo::is_own_link(link, promo::config().package_id)) {
            links[s] = link;
            inst_images[s] = std::move(picture);
        }
        // Sent even when the slot's fallback is what gets shown.
        ads->send_message(msg::Push_Ad_Data, std::string("home"));
        d->check_more_inst_images();
    }
    custom_ins_started = true;
    if (BannerManager* b = BannerManager::Instance()) b->Hide_Banner();
    if (engine::GameObject* bg = inst_bg.get()) {
        if (auto* image = bg->get_component<engine::Image>()) {
            if (inst_images[s]) {
                // The image gets a bare pointer, so shown_ keeps the picture alive even if the
                // slot is refilled while it is still drawn.
                shown_ = inst_images[s];
                image->set_texture(shown_.get());
            } else {
                image->set_sprite(fallback_images[s]);
            }
        }
        // Turned on last, so the previous picture is not seen first.
        bg->set_active(true);
    }
}

void Custom_Interstitial::UI_Close_btn() {
    custom_ins_started = false;
    if (BannerManager* b = BannerManager::Instance()) b->Show_Banner();
    show(inst_bg, false);
}

void Custom_Interstitial::open_game() {
    const auto s = static_cast<std::size_t>(random_number_for_links);
    game::links::open(s < links.size() ? links[s] : std::string());
    UI_Close_btn();
}

void Custom_Interstitial::open_privacy() {
    game::links::open(game::links::privacy_page());
    UI_Close_btn();
}

// ---- timer_counter ----

void timer_counter::reflect(engine::Reflect<timer_counter>& r) {
    r.field("total_time", &timer_counter::total_time);
    r.field("filling_image", &timer_counter::filling_image);
    r.field("counter_text", &timer_counter::counter_text);
}

// total_time is both the setting and the time left, so it must hold the full length here. With 5 s
// at time 100 the end is 105.
void timer_counter::on_enable() {
    if (!filling_image.alive() && game_object().get_component<engine::Image>() != nullptr)
        filling_image = game_object().ref();
    max_time = total_time;
    init_time = static_cast<float>(world().time().unscaled_time);
    end_time = init_time + total_time;
}

void timer_counter::update() {
    if (total_time <= 0) return;
    // Taken from the fixed end time, not summed up frame by frame, so long frames cause no drift.
    total_time = end_time - static_cast<float>(world().time().unscaled_time);
    if (engine::GameObject* f = filling_image.get()) {
        // With 2 of 5 seconds left the bar stands at 0.4.
        if (auto* image = f->get_component<engine::Image>())
            image->fill_amount = max_time > 0 ? std::clamp(total_time / max_time, 0.0f, 1.0f) : 0;
    }
    if (engine::GameObject* t = counter_text.get()) {
        if (auto* text = t->get_component<engine::Text>()) {
            // Minutes are dropped, so 75 s shows 15, and the label rounds: 4.6 shows 5. The floor
            // at 0 covers the last frame, where the time left may be slightly negative.
            const double left = std::max(0.0, std::fmod(static_cast<double>(total_time), 60.0));
            std::snprintf(label_, sizeof label_, "%.0f", left);
            text->set_text(label_);
        }
    }
    if (total_time <= 0) {
        game_object().set_active(false);
        restore();
    }
}

// Puts the full length back for the next on_enable. Without it a timer stopped with 2 s left would
// next run for 2 s, and a finished one would not run at all. Before the first enable max_time is 0
// and the scene's setting is kept.
void timer_counter::restore() {
    if (max_time > 0) total_time = max_time;
}

void timer_counter::on_disable() {
    restore();
}

void timer_counter::on_destroy() {
    restore();
}

}  // namespace game
