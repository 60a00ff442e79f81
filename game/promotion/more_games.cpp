/*
 * Fetches a store link from a randomly chosen page of the global promotion server, opens store
 * pages for buttons and counts ad impressions. remote_more_games refreshes
 * links::more_games_link1, and Top_new_games falls back on it when the downloader offers no usable
 * link. Links are opened through links::open, which applies the link check. Impressions take a
 * separate path: the kind picks a stored counter, which is sent under the downloader's account
 * name and then raised.
 */
#include "game/promotion/more_games.h"

#include <memory>

#include "game/core/names.h"
#include "game/core/pref_keys.h"
#include "game/promotion/get_data_from_server.h"
#include "game/promotion/links.h"
#include "game/promotion/promo_config.h"
#include "game/promotion/promo_fetch.h"
#include "game/promotion/promo_text.h"
#include "platform/net/http.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/services/analytics.h"

namespace game {
namespace {

// A more-games page holds one store link; anything else is not taken.
std::string link_of(const std::string& body) {
    // No item gives an empty string, which fetch takes as no link and so keeps the old one.
    const promo::ListRead list = promo::read_list(body, "\n", {1, 2048});
    return list.items.empty() ? std::string() : list.items.front();
}

}  // namespace

// ---- remote_more_games ----

void remote_more_games::reflect(engine::Reflect<remote_more_games>& r) {
    r.on<&remote_more_games::call_from_banner>("call_from_banner");
}

void remote_more_games::start() {
    scene_ = world().scenes().active_scene();
    start_coroutine(fetch(false));
}

void remote_more_games::update() {
    // Again after every scene load.
    if (world().scenes().active_scene() == scene_) return;
    // Stored before the fetch starts, so the next frame sees the same name and one change of scene
    // starts one fetch.
    scene_ = world().scenes().active_scene();
    start_coroutine(fetch(false));
}

void remote_more_games::call_from_banner() {
    start_coroutine(fetch(true));
}

engine::Task remote_more_games::fetch(bool open) {
    account_string = promo::config().global_server;
    // Tested before the slash is added, since afterwards the text could never be empty.
    if (account_string.empty()) co_return;
    account_string += "/";
    serverUrl = account_string + std::to_string(world().random().range(1, kPages + 1)) + ".html";
    // Shared with the reply handler, which writes into it from outside this sequence, so it must
    // last until both have let go.
    auto out = std::make_shared<promo::Fetched>();
    co_await promo::fetch_text(serverUrl, out);
    if (!out->ok()) co_return;
    std::string link = link_of(out->reply.body);
    if (link.empty()) co_return;
    // Stored even when nothing is opened now: Top_new_games may use it later, and links::open
    // checks it then.
    links::more_games_link1 = link;
    if (open) links::open(link);
}

// ---- Top_new_games ----

void Top_new_games::reflect(engine::Reflect<Top_new_games>& r) {
    r.on<&Top_new_games::open_top_new_game>("open_top_new_game");
}

void Top_new_games::start() {
    if (!engine::net::Http::instance().online()) {
        game_object().set_active(false);
        return;
    }
    if (engine::GameObject* ads = world().find_with_tag(tag::ads_obj)) server_script = ads->ref();
}

void Top_new_games::open_top_new_game() {
    engine::GameObject* ads = server_script.get();
    auto* d = ads != nullptr ? ads->get_component<Get_Data_From_Server>() : nullptr;
    const std::string link = d != nullptr ? d->get_me_random_inst_link() : std::string();
    // A promotion for this very game is passed over, as is the empty text that stands for no
    // downloader.
    if (!link.empty() && !promo::is_own_link(link, promo::config().package_id)) {
        links::open(link);
    } else {
        links::open(links::more_games_link1);
    }
}

// ---- open_adv_games ----

void open_adv_games::reflect(engine::Reflect<open_adv_games>& r) {
    r.on<&open_adv_games::open_link>("open_link");
}

void open_adv_games::open_link(std::string pkg_id) {
    links::open(links::android_details(pkg_id));
}

// ---- Ads_Count_Analytics ----

void Ads_Count_Analytics::reflect(engine::Reflect<Ads_Count_Analytics>& r) {
    r.on<&Ads_Count_Analytics::Push_Ad_Data>("Push_Ad_Data");
}

void Ads_Count_Analytics::start() {
    if (Get_Data_From_Server* d = find_downloader(world())) downloader_ = d->game_object().ref();
}

void Ads_Count_Analytics::Push_Ad_Data(std::string Ad_is) {
    struct Kind {
        const char* name;
        std::string_view key;
        const char* suffix;
    };
    static const Kind kKinds[] = {{"admob", keys::admob_ad_count, "_For_Admob"},
                                  {"unity", keys::unity_ad_count, "_For_Unity"},
                                  {"home", keys::home_ad_count, "_For_Home"},
                                  {"reward", keys::reward_ad_count, "_For_Reward"}};
    // start may have run before a downloader existed, or the one it found may be gone, so each
    // impression searches again until one is held.
    if (!downloader_.alive()) {
        if (Get_Data_From_Server* d = find_downloader(world()))
            downloader_ = d->game_object().ref();
    }
    engine::GameObject* o = downloader_.get();
    auto* d = o != nullptr ? o->get_component<Get_Data_From_Server>() : nullptr;
    if (d == nullptr) return;
    for (const Kind& k : kKinds) {
        if (Ad_is != k.name) continue;
        engine::Prefs& prefs = engine::Prefs::instance();
        // Read before this impression is added: a stored 7 is sent as 7 and becomes 8. An unknown
        // kind matches no row and changes nothing.
        const int n = prefs.get_int(k.key);
        engine::Analytics::instance().send(d->account_name_is + k.suffix, {{"_Ad_count", n}});
        prefs.set_int(k.key, n + 1);
        return;
    }
}

}  // namespace game
