/*
 * Decides whether release mode is on, with the preferences as memory between runs. Both date
 * checks consult the stored switch first and compare dates only when it is 0; supermode reaches
 * the same switch through a typed text. GeoData may write the country that read_date_starter and
 * supermode read, but its reply arrives some time after awake, so a check made earlier sees the
 * older value. can_enable looks at read_date::dev_release only when it wakes or is enabled, so the
 * flag has to be set before then for its object to stay visible.
 */
#include "game/promotion/read_date.h"

#include <ctime>
#include <memory>
#include <tuple>

#include "game/core/names.h"
#include "game/core/pref_keys.h"
#include "game/core/preloadingscene.h"
#include "game/promotion/promo_config.h"
#include "game/promotion/promo_fetch.h"
#include "game/promotion/promo_text.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"
#include "platform/ui/input_field.h"

namespace game {
namespace {

constexpr const char* kPakistan = "Pakistan";
constexpr std::size_t kMaxUnlockText = 256;

engine::Prefs& prefs() {
    return engine::Prefs::instance();
}

bool in_pakistan() {
    return prefs().get_string(keys::which_country) == kPakistan;
}

// Steps 1 and 2 of both checks: true when "dev_rel" already holds release mode.
bool stored_release() {
    // Writes the key as 0 on the first run, so it exists after either check.
    if (!prefs().has_key(keys::dev_rel)) prefs().set_int(keys::dev_rel, 0);
    return prefs().get_int(keys::dev_rel) != 0;
}

// A template because the two check classes share field names but no base class of their own. It
// also leaves today's date in the component's fields.
template <class Check>
bool date_reached(Check& c) {
    const Day d = today_utc();
    c.date = d.date;
    c.month = d.month;
    c.year = d.year;
    // The tuples compare year first, then month, then day: 1 June 2016 passes 28 May 2016 on the
    // month, and the day is not consulted. The expected day itself counts as reached.
    return std::tie(c.year, c.month, c.date) >=
           std::tie(c.expected_year, c.expected_month, c.expected_date);
}

void show(engine::ObjectRef r, bool on) {
    if (engine::GameObject* o = r.get()) o->set_active(on);
}

}  // namespace

Day today_utc() {
    if (fixed_today) return *fixed_today;
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    gmtime_r(&now, &t);
    // tm_mon counts from 0 and tm_year from 1900, so 4 and 116 become May 2016.
    return {t.tm_mday, t.tm_mon + 1, t.tm_year + 1900};
}

// ---- read_date ----

void read_date::reflect(engine::Reflect<read_date>& r) {
    r.field("expected_date", &read_date::expected_date);
    r.field("expected_month", &read_date::expected_month);
    r.field("expected_year", &read_date::expected_year);
    r.on<&read_date::Check_For_Release>("Check_For_Release");
    r.on<&read_date::set_expected_year>("set_expected_year");
}

void read_date::awake() {
    Check_For_Release();
}

void read_date::Check_For_Release() {
    if (stored_release()) {
        dev_release = true;
        return;
    }
    dev_release = date_reached(*this);
    // Once stored, the switch no longer depends on the clock: a date set back later does not turn
    // it off.
    if (dev_release) prefs().set_int(keys::dev_rel, 1);
}

// ---- read_date_starter ----

void read_date_starter::reflect(engine::Reflect<read_date_starter>& r) {
    r.field("expected_date", &read_date_starter::expected_date);
    r.field("expected_month", &read_date_starter::expected_month);
    r.field("expected_year", &read_date_starter::expected_year);
    r.on<&read_date_starter::Check_For_Release>("Check_For_Release");
}

void read_date_starter::awake() {
    Check_For_Release();
}

void read_date_starter::Check_For_Release() {
    // Both checks use the one key, so a 1 stored by read_date or by supermode passes here without
    // the country being asked.
    if (stored_release()) {
        dev_release = true;
        return;
    }
    if (!date_reached(*this)) {
        dev_release = false;
        return;
    }
    // When the date is reached but the country holds it back, neither the flag nor the preference
    // is touched, so a later call can still succeed.
    if (!in_pakistan() || preloadingscene::ignore_country) {
        dev_release = true;
        prefs().set_int(keys::dev_rel, 1);
    }
}

// ---- supermode ----

void supermode::reflect(engine::Reflect<supermode>& r) {
    r.field("serverUrl", &supermode::serverUrl);
    r.field("how_much_click", &supermode::how_much_click);
    r.field("submit_btn", &supermode::submit_btn);
    r.field("input_string_holder", &supermode::input_string_holder);
    r.on<&supermode::clicked>("clicked");
    r.on<&supermode::submit>("submit");
}

void supermode::awake() {
    if (serverUrl.empty()) {
        const promo::PromoConfig& c = promo::config();
        // With no local server configured the address stays empty, and the fetch later ends
        // without a request.
        if (!c.local_server.empty()) serverUrl = c.local_server + c.unlock_path;
    }
    if (engine::GameObject* ads = world().find_with_tag(tag::ads_obj)) ads_obj = ads->ref();
    if (!in_pakistan()) game_object().set_active(false);
}

void supermode::clicked() {
    // With how_much_click at 5, taps 1 to 4 return here and the fifth goes on. The counter is not
    // reset, so each further tap shows the field and fetches again.
    if (++counter_for_super_mode < how_much_click) return;
    show(input_string_holder, true);
    show(submit_btn, true);
    start_coroutine(fetch_unlock_text());
}

// Any failure leaves recived_string as it was, so a text from an earlier successful fetch stays
// valid for submit().
engine::Task supermode::fetch_unlock_text() {
    if (serverUrl.empty()) co_return;
    auto out = std::make_shared<promo::Fetched>();
    co_await promo::fetch_text(serverUrl, out);
    if (!out->ok()) co_return;
    // The file's own line end is not part of what the player types.
    std::string text = out->reply.body;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    // The length is measured after the line end is stripped, in bytes rather than characters.
    if (text.size() > kMaxUnlockText || !promo::printable_utf8(text)) {
        engine::Log::info("promotion: the unlock text is not a short line of text; ignored");
        co_return;
    }
    recived_string = std::move(text);
}

void supermode::submit() {
    engine::GameObject* holder = input_string_holder.get();
    auto* field = holder != nullptr ? holder->get_component<engine::InputField>() : nullptr;
    if (field == nullptr)
        field = holder ? holder->get_component_in_children<engine::InputField>(true) : nullptr;
    // The empty test matters: before the reply arrives recived_string is empty, and an untouched
    // field would otherwise match it. The comparison is exact, including case.
    if (field == nullptr || recived_string.empty() || field->text() != recived_string) return;
    read_date::dev_release = true;
    // Stored as well as set, so the date checks keep release mode on in later runs.
    prefs().set_int(keys::dev_rel, 1);
    show(input_string_holder, false);
    show(submit_btn, false);
    if (engine::GameObject* ads = ads_obj.get()) {
        ads->send_message(msg::show_fb_banner_rect);
        ads->send_message(msg::show_fb_custom_banner);
    }
}

// ---- GeoData ----

void GeoData::awake() {
    start_coroutine(lookup());
}

engine::Task GeoData::lookup() {
    const std::string server = promo::config().geo_secondary;
    if (server.empty()) co_return;
    auto out = std::make_shared<promo::Fetched>();
    co_await promo::fetch_text(server + "/json", out);
    // A cancelled request is not an error, so it leaves before the log line below.
    if (out->reply.status == engine::net::Reply::Status::Cancelled) co_return;
    if (!out->ok()) {
        engine::Log::info("Done with Error: " + out->reply.error);
        co_return;
    }
    // Index 6 is the seventh non-blank piece of the reply. Any other value leaves the stored
    // country unchanged.
    if (auto piece = promo::geo_piece(out->reply.body, 6); piece && *piece == kPakistan)
        prefs().set_string(keys::which_country, *piece);
}

// ---- can_enable ----

void can_enable::reflect(engine::Reflect<can_enable>& r) {
    r.field("is_language_changer_button", &can_enable::is_language_changer_button);
    r.field("can_show_without_date", &can_enable::can_show_without_date);
}

void can_enable::awake() {
    check();
}

void can_enable::on_enable() {
    // awake() alone would not cover an object that is turned on again later while release mode is
    // still off.
    check();
}

void can_enable::check() {
    if (can_show_without_date || is_language_changer_button) return;
    // This only hides. Nothing here turns the object back on when release mode starts, so whoever
    // shows it must enable it again.
    if (!read_date::dev_release) game_object().set_active(false);
}

// ---- infinite_object ----

void infinite_object::awake() {
    // The flag belongs to the class, so two different objects that both carry this component count
    // as copies, and the later one goes.
    if (objCreated) {
        world().destroy(game_object());
        return;
    }
    objCreated = true;
    world().dont_destroy_on_load(game_object());
}

}  // namespace game
