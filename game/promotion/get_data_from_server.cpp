/*
 * Fetches promotion lists, pictures and the player's country over the network and keeps them in
 * arrays that other components read slot by slot. awake settles the configuration, the addresses
 * and the array sizes before it starts the downloads that rely on them. Full-screen pictures come
 * one at a time, the next one on check_more_inst_images; the other games come in two stages, a
 * list of ids and then pages and icons for those ids. Sequences that may run on another component
 * hold an ObjectRef and look the downloader up again after a wait. busy_ counts the sequences
 * still running.
 */
#include "game/promotion/get_data_from_server.h"

#include <algorithm>
#include <memory>

#include "game/core/names.h"
#include "game/core/pref_keys.h"
#include "game/promotion/promo_config.h"
#include "game/promotion/promo_text.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace game {
namespace {

using promo::Fetched;

// Stored as the country when the geo request fails, but not when it is cancelled.
constexpr const char* kCountryOnError = "Pakistan";
constexpr const char* kDefaultNativeName = "Enjoy New Game";

// account_is is a row number in the table of these, so inserting a row in the middle would change
// the account behind each later number. The array size is fixed by kAccounts: with fewer rows than
// that, the remaining codes would be null.
struct AccountRow {
    const char* code;
    account_type kind;
};
constexpr account_type L = account_type::local_account;
constexpr account_type G = account_type::global_account;
// One row per publisher account the makers publish under.
constexpr AccountRow kAccountTable[Get_Data_From_Server::kAccounts] = {
    {"sniper", G}, {"sst", G}, {"ssl", L}, {"ms", G},  {"msl", L}, {"fps", G}, {"fpl", L},
    {"ops", G},    {"opl", L}, {"tg", G},  {"tgl", L}, {"hs", G},  {"hsl", L}, {"ct", G},
    {"ctl", L},    {"ws", G},  {"wsl", L}, {"bs", G},  {"bsl", L}, {"cs", G},  {"csl", L},
    {"ds", G},     {"dsl", L}, {"es", G},  {"esl", L}, {"gs", G},  {"gsl", L}, {"ks", G},
    {"ksl", L},    {"ps", G},  {"psl", L}, {"rs", G},  {"rsl", L}, {"us", G},  {"usl", L},
    {"vs", G},     {"vsl", L}, {"zs", G},  {"zsl", L},
};

engine::Prefs& prefs() {
    return engine::Prefs::instance();
}

const promo::PromoConfig& cfg() {
    return promo::config();
}

// Counts a running download for as long as its sequence lives.
struct Busy {
    std::shared_ptr<int> count;
    explicit Busy(std::shared_ptr<int> c) : count(std::move(c)) { ++*count; }
    // A copy would lower the count a second time when it is destroyed.
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    ~Busy() { --*count; }
};

// Null when the object is gone, is being destroyed or has no downloader, so callers need just one
// test before they touch its members.
Get_Data_From_Server* downloader_of(engine::ObjectRef self) {
    engine::GameObject* o = self.get();
    return o != nullptr && !o->is_destroying() ? o->get_component<Get_Data_From_Server>() : nullptr;
}

// Neither case stops the caller, which goes on with the items it has.
void log_list(const std::string& what, const promo::ListRead& list) {
    if (list.blanked > 0) {
        engine::Log::info("promotion: " + what + ": " + std::to_string(list.blanked) +
                          " items too long or not text, left empty");
    }
    if (list.cut) engine::Log::info("promotion: " + what + ": only the first items were read");
}

bool slot_set(const std::vector<std::string>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) && !v[static_cast<std::size_t>(i)].empty();
}

}  // namespace

// A value set for account_name_is does not last: reassign_string replaces it with the code from
// the row account_is. The arrays and the built addresses are left out because awake makes them
// anew.
void Get_Data_From_Server::reflect(engine::Reflect<Get_Data_From_Server>& r) {
    r.field("screen_type_is", &Get_Data_From_Server::screen_type_is);
    r.field("account_nature_is", &Get_Data_From_Server::account_nature_is);
    r.field("account_is", &Get_Data_From_Server::account_is);
    r.field("account_name_is", &Get_Data_From_Server::account_name_is);
    r.field("my_package_id", &Get_Data_From_Server::my_package_id);
    r.field("how_many_inst_games_have_to_fetch",
            &Get_Data_From_Server::how_many_inst_games_have_to_fetch);
    r.field("total_inst_ads", &Get_Data_From_Server::total_inst_ads);
    r.field("total_native_ads", &Get_Data_From_Server::total_native_ads);
    r.field("how_many_native_games_have_to_fetch",
            &Get_Data_From_Server::how_many_native_games_have_to_fetch);
    r.on<&Get_Data_From_Server::check_more_inst_images>("check_more_inst_images");
    r.on<&Get_Data_From_Server::reassign_string>("reassign_string");
}

const char* Get_Data_From_Server::account_code(int row) {
    return kAccountTable[row >= 0 && row < Get_Data_From_Server::kAccounts ? row : 0].code;
}

account_type Get_Data_From_Server::account_kind(int row) {
    return kAccountTable[row >= 0 && row < Get_Data_From_Server::kAccounts ? row : 0].kind;
}

std::string Get_Data_From_Server::server_of(account_type kind) {
    return kind == account_type::local_account ? cfg().local_server : cfg().global_server;
}

void Get_Data_From_Server::awake() {
    // The first call decides which directory promotion.json is read from; later cfg() calls return
    // what was loaded here.
    promo::config(world().scenes().content_dir());
    // Has to come before reassign_string, which builds the package id into the address of the
    // native list.
    if (my_package_id.empty()) my_package_id = cfg().package_id;
    game_object().set_tag(tag::ads_obj);
    reassign_string();
    world().dont_destroy_on_load(game_object());
    make_arrays();
    // The counters are the process's; there is one downloader a run.
    inst_counter = 0;
    native_counter = 0;
    native_random_no = 0;
    start_coroutine(country_lookup());
    start_coroutine(native_list());
    start_coroutine(top_new_games());
    // The number is drawn before inst_link_list starts, because that sequence lines its links up
    // with this first picture.
    inst_random_no = world().random().range(1, total_inst_ads + 1);
    inst_images_account_string += std::to_string(inst_random_no) + ".jpg";
    start_coroutine(inst_link_list());
    start_coroutine(inst_picture());
}

void Get_Data_From_Server::make_arrays() {
    // At least 1, because the picture number is taken modulo this value.
    total_inst_ads = std::clamp(total_inst_ads, 1, 64);
    how_many_inst_games_have_to_fetch = std::clamp(how_many_inst_games_have_to_fetch, 0, 64);
    total_native_ads = std::clamp(total_native_ads, 0, 64);
    // One more than the number wanted, since slot 0 stays unused: a count of 4 gives five entries,
    // of which 1 to 4 are filled.
    const auto inst = static_cast<std::size_t>(how_many_inst_games_have_to_fetch + 1);
    const auto native = static_cast<std::size_t>(total_native_ads + 1);
    top_new_games_links.assign(static_cast<std::size_t>(total_inst_ads + 1), {});
    Inst_images.assign(inst, nullptr);
    inst_links.assign(inst, {});
    native_images.assign(native, nullptr);
    for (auto* v : {&native_links, &native_names, &native_game_id, &native_game_id_part1,
                    &native_game_id_part2})
        v->assign(native, {});
}

// Leaves inst_images_account_string as a bare folder ending in a slash; whoever wants a picture
// appends its number and ".jpg" afterwards, as awake and check_more_inst_images do.
void Get_Data_From_Server::reassign_string() {
    const std::string folder = screen_type_is == screen_type::potrait ? "/potrait/inst/" : "/inst/";
    const std::string server = server_of(account_nature_is);
    inst_images_account_string = server + folder;
    inst_links_account_string = server + folder + "inst_links.html";
    account_name_is = account_code(account_is);
    account_nature_is = account_kind(account_is);
    native_links_account_string =
        server_of(account_nature_is) + "/" + my_package_id + "/links.html";
}

// Has no slash at the end when it comes from the configuration, which strips it, so callers add
// their own.
std::string Get_Data_From_Server::base() const {
    return server_of(account_nature_is);
}

std::string Get_Data_From_Server::get_inst_link(int slot) const {
    return slot_set(inst_links, slot) ? inst_links[static_cast<std::size_t>(slot)] : std::string();
}

Get_Data_From_Server::Picture Get_Data_From_Server::get_inst_image(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(Inst_images.size())) return nullptr;
    return Inst_images[static_cast<std::size_t>(slot)];
}

// Empty until top_new_games has filled the drawn slot, so a caller has to be ready for no link.
std::string Get_Data_From_Server::get_me_random_inst_link() {
    const int r = world().random().range(1, total_inst_ads + 1);
    return slot_set(top_new_games_links, r) ? top_new_games_links[static_cast<std::size_t>(r)]
                                            : std::string();
}

void Get_Data_From_Server::check_more_inst_images() {
    // Drops the number appended for the previous picture; without this the new one would be added
    // behind the old ".jpg".
    reassign_string();
    if (inst_counter >= how_many_inst_games_have_to_fetch) return;
    // Steps to the next picture and wraps after the last: with 8 pictures, 7 gives 8 and 8 gives
    // 1.
    inst_random_no = inst_random_no % total_inst_ads + 1;
    inst_images_account_string += std::to_string(inst_random_no) + ".jpg";
    start_coroutine(inst_picture());
}

engine::Task Get_Data_From_Server::country_lookup() {
    Busy busy(busy_);
    if (cfg().geo_primary.empty()) {
        engine::Log::info("promotion: no geo service configured; the country stays as it was");
        co_return;
    }
    auto out = std::make_shared<Fetched>();
    co_await promo::fetch_text(cfg().geo_primary + "/json/", out);
    // Tested before the failure branch, so that a cancelled request leaves the stored country
    // alone instead of writing the fallback.
    if (out->reply.status == engine::net::Reply::Status::Cancelled) co_return;
    if (!out->ok()) {
        prefs().set_string(keys::which_country, kCountryOnError);
        co_return;
    }
    // A reply without this piece also leaves the stored country as it was.
    if (auto country = promo::geo_piece(out->reply.body, 4))
        prefs().set_string(keys::which_country, *country);
}

engine::Task Get_Data_From_Server::native_list() {
    Busy busy(busy_);
    auto out = std::make_shared<Fetched>();
    co_await promo::fetch_text(native_links_account_string, out);
    if (!out->ok()) co_return;
    const promo::ListRead list = promo::read_list(out->reply.body, ",\n", cfg().limits);
    log_list("the native list", list);
    // All or nothing: a shorter list fills no slot, and native_run later skips slots that have no
    // id.
    if (list.items.size() < 5) {
        if (!list.items.empty())
            engine::Log::info("promotion: the native list has fewer than five games");
        co_return;
    }
    // The arrays have total_native_ads + 1 entries, so a smaller total cuts the five: with a total
    // of 3, items 0 to 2 go to slots 1 to 3.
    const int last = std::min(5, total_native_ads);
    for (int i = 1; i <= last; ++i) {
        const auto s = static_cast<std::size_t>(i);
        native_game_id[s] = list.items[s - 1];
        promo::NativeId id = promo::cut_native_id(native_game_id[s]);
        native_game_id_part1[s] = std::move(id.part1);
        native_game_id_part2[s] = std::move(id.part2);
    }
    // Started only now because native_run needs both id parts to build its addresses.
    start_coroutine(CallToDownloadNativeLinksAndNativeImages(2));
}

engine::Task Get_Data_From_Server::CallToDownloadNativeLinksAndNativeImages(int count) {
    return native_run(game_object().ref(), count);
}

// Static and given an ObjectRef, because the component that started the sequence may outlive the
// downloader; a plain this could then dangle across a wait.
engine::Task Get_Data_From_Server::native_run(engine::ObjectRef self, int count) {
    Get_Data_From_Server* d = downloader_of(self);
    if (d == nullptr) co_return;
    Busy busy(d->busy_);
    // The counter starts at 1 and grows with each icon received, so with five games wanted it
    // stands at 6 once five icons are in.
    if (d->NativeGamesDownloaded > d->how_many_native_games_have_to_fetch) co_return;
    const int from = d->NativeGamesDownloaded;
    // The end is exclusive and stays within the arrays. From slot 1 with a count of 2 the run
    // covers slots 1 and 2; if both icons arrive, the next call starts at 3. A negative count
    // gives an empty run.
    const int to = std::min({from + std::max(0, count), d->how_many_native_games_have_to_fetch + 1,
                             d->total_native_ads + 1});
    for (int i = from; i < to; ++i) {
        d = downloader_of(self);
        if (d == nullptr) co_return;
        const auto s = static_cast<std::size_t>(i);
        // The list has not come (or had no id here): nothing to ask for.
        if (d->native_game_id[s].empty()) continue;
        const std::string path =
            d->base() + "/" + d->native_game_id_part2[s] + "/" + d->native_game_id_part1[s];
        auto page = std::make_shared<Fetched>();
        co_await promo::fetch_text(path + ".html", page);
        // The downloader may have been destroyed during the fetch, so the pointer from before the
        // wait must not be used.
        d = downloader_of(self);
        if (d == nullptr) co_return;
        // A failed page costs just its own slot, while a page that arrives without items ends the
        // whole run below.
        if (!page->ok()) continue;
        const promo::ListRead list = promo::read_list(page->reply.body, ",\n", cfg().limits);
        log_list("a native page", list);
        if (list.items.empty()) co_return;
        // Link and name are set before the icon is asked for, so a reader can find a slot with
        // text but no picture yet.
        d->native_links[s] = list.items[0];
        d->native_names[s] =
            list.items.size() > 1 && !list.items[1].empty() ? list.items[1] : kDefaultNativeName;
        native_random_no = i;
        d->native_images_account_string = path + ".jpg";
        // The icon sequence runs on the downloader and takes the address by value: path ends with
        // this loop step, and the member is overwritten by the next page.
        d->start_coroutine(native_icon(self, i, path + ".jpg"));
        co_await engine::wait_realtime(1);
    }
}

// Expects a slot that native_run has already checked against the array size; it is not tested
// again here.
engine::Task Get_Data_From_Server::native_icon(engine::ObjectRef self, int slot, std::string url) {
    Get_Data_From_Server* d = downloader_of(self);
    if (d == nullptr) co_return;
    Busy busy(d->busy_);
    auto out = std::make_shared<Fetched>();
    co_await promo::fetch_picture(std::move(url), out, promo::PictureKind::icon);
    d = downloader_of(self);
    if (d == nullptr) co_return;
    if (out->ok() && out->picture) {
        d->native_images[static_cast<std::size_t>(slot)] = out->picture;
        // Moves the starting slot of the next native_run, so icons that failed do not advance it.
        ++d->NativeGamesDownloaded;
        ++native_counter;
    }
    d->reassign_string();
}

// Reads the same address as inst_link_list but splits at commas alone. Item 0 goes to slot 1, and
// items beyond total_inst_ads are ignored.
engine::Task Get_Data_From_Server::top_new_games() {
    Busy busy(busy_);
    auto out = std::make_shared<Fetched>();
    co_await promo::fetch_text(inst_links_account_string, out);
    if (!out->ok()) co_return;
    const promo::ListRead list = promo::read_list(out->reply.body, ",", cfg().limits);
    log_list("the top new games", list);
    for (std::size_t k = 1; k < top_new_games_links.size() && k <= list.items.size(); ++k)
        top_new_games_links[k] = list.items[k - 1];
}

engine::Task Get_Data_From_Server::inst_link_list() {
    Busy busy(busy_);
    // Copied before the wait, because check_more_inst_images can move inst_random_no while the
    // list is on its way.
    const int first_picture = inst_random_no;
    auto out = std::make_shared<Fetched>();
    co_await promo::fetch_text(inst_links_account_string, out);
    if (!out->ok()) co_return;
    const promo::ListRead list = promo::read_list(out->reply.body, ",\n", cfg().limits);
    log_list("the interstitial links", list);
    const int start = dummy_inst_var;
    // Walks the list in the order in which check_more_inst_images walks the picture numbers. With
    // 8 pictures, a first picture of 7 and start at 0, slots 1 to 4 get items 6, 7, 0 and 1, the
    // links of pictures 7, 8, 1 and 2.
    for (int k = start + 1; k <= how_many_inst_games_have_to_fetch; ++k) {
        const auto index =
            static_cast<std::size_t>((first_picture - 1 + (k - 1 - start)) % total_inst_ads);
        // Stops at the first index the list does not have; slots from there on keep their empty
        // text.
        if (index >= list.items.size()) break;
        inst_links[static_cast<std::size_t>(k)] = list.items[index];
        dummy_inst_var = k;
    }
}

engine::Task Get_Data_From_Server::inst_picture() {
    Busy busy(busy_);
    auto out = std::make_shared<Fetched>();
    co_await promo::fetch_picture(inst_images_account_string, out,
                                  promo::PictureKind::interstitial);
    if (out->ok() && out->picture) {
        // Raised before use, so the first picture lands in slot 1. Slots follow the order of
        // arrival, and a failed download takes none.
        ++inst_counter;
        // Several requests can be under way at once and pass the limit together; a picture beyond
        // the last slot is counted but not kept.
        if (inst_counter < static_cast<int>(Inst_images.size()))
            Inst_images[static_cast<std::size_t>(inst_counter)] = out->picture;
    } else if (out->reply.status != engine::net::Reply::Status::Cancelled) {
        engine::Log::info("promotion: interstitial picture: " + out->reply.error);
    }
}

// Relies on the tag that awake puts on the object. The result may be null, so test it before use.
Get_Data_From_Server* find_downloader(engine::World& world) {
    engine::GameObject* ads = world.find_with_tag(tag::ads_obj);
    return ads != nullptr ? ads->get_component<Get_Data_From_Server>() : nullptr;
}

}  // namespace game
