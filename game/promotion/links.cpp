/*
 * Builds the store links from component fields and the promotion configuration, then publishes
 * those of the chosen platform in statics. awake fills the empty fields before choosing, and start
 * chooses again without touching the more-games link, which a reply may have replaced. Opening
 * goes through the static open, which needs no component.
 */
#include "game/promotion/links.h"

#include "game/promotion/promo_config.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/services/desktop.h"

namespace game {

void links::reflect(engine::Reflect<links>& r) {
    r.field("plate_form", &links::plate_form);
    r.field("android_app_link", &links::android_app_link);
    r.field("android_more_games", &links::android_more_games);
    r.field("ios_rate_app", &links::ios_rate_app);
    r.field("ios_more_app", &links::ios_more_app);
    r.field("amazon_app_link", &links::amazon_app_link);
    r.field("amazon_more_games", &links::amazon_more_games);
}

bool links::open(std::string_view url) {
    if (url.empty()) {
        engine::Log::info("link: none set");
        return false;
    }
    if (!promo::link_allowed(promo::config(), url)) {
        engine::Log::info("link: refused " + engine::quote_for_log(url) +
                          ": not https to a store or page the game knows");
        return false;
    }
    // A store's own scheme can pass the check through a listed prefix, yet only a web link goes on
    // to the browser; the others end here with false.
    if (url.substr(0, 8) != "https://" && url.substr(0, 8) != "HTTPS://") {
        engine::Log::info("link: no store app on this desktop for " + engine::quote_for_log(url));
        return false;
    }
    return engine::desktop::open_link(url);
}

std::string links::android_details(std::string_view package_id) {
    return "https://play.google.com/store/apps/details?id=" + std::string(package_id);
}

std::string links::privacy_page() {
    return promo::config().privacy_policy;
}

void links::fill_defaults() {
    // This may be the first config call, the one that reads the file, so it passes the content
    // folder; later calls ignore the argument.
    const promo::PromoConfig& c = promo::config(world().scenes().content_dir());
    auto fill = [](std::string& field, std::string value) {
        if (field.empty()) field = std::move(value);
    };
    fill(android_app_link, android_details(c.package_id));
    fill(android_more_games, "https://play.google.com/store/apps/developer?id=" + c.developer);
    fill(ios_rate_app, c.ios_app_id);
    fill(ios_more_app, c.ios_app_id);
    fill(amazon_app_link, "amzn://apps/android?p=" + c.package_id);
    // Built from the field filled just above, so it must come second; an app link set beforehand
    // is carried into it.
    fill(amazon_more_games, amazon_app_link + "&showAll=1");
    if (more_games_link1.empty()) more_games_link1 = android_more_games;
}

void links::apply(bool at_creation) {
    if (plate_form == game_for::amazon) {
        rate_us_link = amazon_app_link;
        more_games_link = amazon_more_games;
        return;
    }
    rate_us_link = android_app_link;
    more_games_link = android_more_games;
    // Only at creation: start runs later, and a reset then would discard a link fetched in
    // between.
    if (at_creation) more_games_link1 = android_more_games;
}

void links::awake() {
    fill_defaults();
    apply(true);
}

void links::start() {
    apply(false);
}

}  // namespace game
