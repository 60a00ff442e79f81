/*
 * Simulates an ad network inside the scene, driving each placement from create through load and
 * show to close or dispose. A placement is a slot in one vector, and its id links the caller, the
 * slot and the on-screen TestAdScreen. The per-frame update counts loads and rewarded videos down
 * and fires the listener callbacks from there, while show and close fire theirs directly.
 * Listeners may call back into the network and grow or reuse the slots, so references into the
 * vector must not be kept across a callback that is followed by more work.
 */
#include "platform/services/test_ad_network.h"

#include <cmath>
#include <string>

#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace engine {

namespace {
// One handle shared by instance() and existing(). It goes through the current world, so both check
// that a world exists before they resolve it.
ObjectRef& instance_slot() {
    static ObjectRef ref;
    return ref;
}

const char* format_name(TestAdFormat f) {
    switch (f) {
        case TestAdFormat::Banner:
            return "banner";
        case TestAdFormat::Interstitial:
            return "interstitial";
        case TestAdFormat::Rewarded:
            return "rewarded";
    }
    return "?";
}

// Listeners may leave callbacks unset, and calling an empty std::function throws, so an unset one
// is skipped here.
void fire(const std::function<void()>& fn) {
    if (fn) fn();
}
}  // namespace

// Binds the settings only; placements, the random state and the consent values are runtime state
// and stay out.
void TestAdNetwork::reflect(Reflect<TestAdNetwork>& r) {
    r.field("fill_rate", &TestAdNetwork::fill_rate);
    r.field("load_delay", &TestAdNetwork::load_delay);
    r.field("video_seconds", &TestAdNetwork::video_seconds);
    r.field("seed", &TestAdNetwork::seed);
    r.field("banner_template", &TestAdNetwork::banner_template);
    r.field("interstitial_template", &TestAdNetwork::interstitial_template);
    r.field("rewarded_template", &TestAdNetwork::rewarded_template);
}

// Tries the cached handle first, then searches the world with inactive objects included, and
// creates a network only when both fail. The search keeps a network that came with a scene from
// being doubled.
TestAdNetwork* TestAdNetwork::instance() {
    World* world = World::current_or_null();
    if (!world) return nullptr;
    if (GameObject* o = instance_slot().get()) {
        if (auto* n = o->get_component<TestAdNetwork>(); n && !o->is_destroying()) return n;
    }
    if (auto* found = world->find_object_of_type<TestAdNetwork>(true)) {
        instance_slot() = found->game_object().ref();
        return found;
    }
    GameObject& go = world->create("TestAdNetwork");
    world->dont_destroy_on_load(go);
    auto* n = go.add_component<TestAdNetwork>();
    instance_slot() = go.ref();
    return n;
}

TestAdNetwork* TestAdNetwork::existing() {
    GameObject* o = World::current_or_null() ? instance_slot().get() : nullptr;
    if (!o || o->is_destroying()) return nullptr;
    return o->get_component<TestAdNetwork>();
}

// Reuses the first free slot before growing the vector, and the id is the index plus one, so 0
// never names a placement. With ids 1, 2 and 3 in use, disposing 2 makes the next create return 2
// again; an id kept after dispose can therefore name a different placement.
TestAdId TestAdNetwork::create(TestAdFormat format, std::string placement, TestAdListener listener,
                               Vec2 size) {
    Ad ad;
    ad.used = true;
    ad.format = format;
    ad.placement = std::move(placement);
    ad.listener = std::move(listener);
    ad.size = size;
    for (std::size_t i = 0; i < ads_.size(); ++i) {
        if (!ads_[i].used) {
            ads_[i] = std::move(ad);
            return static_cast<TestAdId>(i + 1);
        }
    }
    ads_.push_back(std::move(ad));
    return static_cast<TestAdId>(ads_.size());
}

// The pointer is good only until the vector grows or the slot is disposed. Ids out of range and
// freed slots give nullptr, which lets the public calls ignore stale ids.
TestAdNetwork::Ad* TestAdNetwork::find(TestAdId id) {
    if (id < 1 || static_cast<std::size_t>(id) > ads_.size()) return nullptr;
    Ad& ad = ads_[static_cast<std::size_t>(id - 1)];
    return ad.used ? &ad : nullptr;
}

const TestAdNetwork::Ad* TestAdNetwork::find(TestAdId id) const {
    return const_cast<TestAdNetwork*>(this)->find(id);
}

void TestAdNetwork::dispose(TestAdId id) {
    Ad* ad = find(id);
    if (!ad) return;
    // The screen must go before the slot is reset, because the reset wipes the only handle to it.
    // No closed callback is fired.
    drop_screen(*ad);
    *ad = Ad{};
}

// A second load while one is running is ignored and does not restart the delay. Loading an already
// loaded ad gives up the loaded one until the new load finishes.
void TestAdNetwork::load(TestAdId id) {
    Ad* ad = find(id);
    if (!ad || ad->loading) return;
    ad->loading = true;
    ad->loaded = false;
    ad->load_left = load_delay;
}

bool TestAdNetwork::loading(TestAdId id) const {
    const Ad* ad = find(id);
    return ad && ad->loading;
}

bool TestAdNetwork::loaded(TestAdId id) const {
    const Ad* ad = find(id);
    return ad && ad->loaded;
}

void TestAdNetwork::finish_load(TestAdId id) {
    Ad* ad = find(id);
    if (!ad) return;
    ad->loading = false;
    // Reseeds only when the seed setting differs from the one last used, so changing it at run
    // time restarts the sequence at the next finished load.
    if (seeded_ != seed) {
        random_.seed(static_cast<std::uint32_t>(seed));
        seeded_ = seed;
    }
    // A fill rate of 1 fills without a draw, so a network that always fills draws nothing.
    const bool fills = fill_rate >= 1 || (fill_rate > 0 && random_.value() < fill_rate);
    ad->loaded = fills;
    if (fills) {
        fire(ad->listener.loaded);
    } else if (ad->listener.failed) {
        ad->listener.failed("no fill");
    }
}

bool TestAdNetwork::show(TestAdId id) {
    Ad* ad = find(id);
    if (!ad || !ad->loaded) return false;
    World& w = world();
    // A banner that was hidden still has its screen object, which is switched back on instead of
    // being instantiated again.
    if (!ad->screen.alive()) {
        const std::string& name = ad->format == TestAdFormat::Banner         ? banner_template
                                  : ad->format == TestAdFormat::Interstitial ? interstitial_template
                                                                             : rewarded_template;
        GameObject* screen = w.scenes().instantiate(name, {}, {}, &game_object());
        if (!screen) {
            Log::error(std::string("test ad network: no ") + format_name(ad->format) +
                       " screen \"" + name + "\"");
            // The ad stays loaded on this path, so show can be tried again without a new load.
            return false;
        }
        ad->screen = screen->ref();
        // Tells the screen which placement it belongs to; its close button passes this id back to
        // close().
        if (auto* s = screen->get_component<TestAdScreen>()) s->ad = id;
    } else {
        ad->screen.get()->set_active(true);
    }
    if (ad->format == TestAdFormat::Banner) {
        lay_out_banner(*ad);
    } else {
        // A full-screen ad is used up by showing it; the next one needs a new load.
        ad->loaded = false;
        ad->paid = false;
        ad->video_left = video_seconds;
        // No countdown value is negative, so -1 makes the next update_countdown write the label
        // whatever the time left.
        ad->shown_seconds = -1;
        if (ad->format == TestAdFormat::Rewarded) update_countdown(id, *ad);
    }
    Log::info(std::string("test ad network: ") + format_name(ad->format) + " \"" + ad->placement +
              "\" on screen");
    fire(ad->listener.shown);
    return true;
}

void TestAdNetwork::place_banner(TestAdId id, TestBannerPlace place, Rect rect) {
    Ad* ad = find(id);
    if (!ad) return;
    // Place and rectangle are stored even with no screen, and show() applies them later.
    ad->place = place;
    ad->rect = rect;
    if (ad->screen.alive()) lay_out_banner(*ad);
}

void TestAdNetwork::set_banner_size(TestAdId id, Vec2 size) {
    Ad* ad = find(id);
    if (!ad) return;
    ad->size = size;
    if (ad->screen.alive()) lay_out_banner(*ad);
}

// A width of 0 stretches the banner: the anchors run from 0 to 1 across the parent and the size
// adds nothing. Any other width is centred on the 0.5 anchor.
void TestAdNetwork::lay_out_banner(Ad& ad) {
    GameObject* screen = ad.screen.get();
    auto* s = screen ? screen->get_component<TestAdScreen>() : nullptr;
    GameObject* content = s ? s->content.get() : nullptr;
    auto* rt = content ? content->get_component<RectTransform>() : nullptr;
    if (!rt) return;
    const bool full_width = ad.size.x <= 0;
    rt->size = {full_width ? 0.0f : ad.size.x, ad.size.y};
    const float x0 = full_width ? 0.0f : 0.5f;
    const float x1 = full_width ? 1.0f : 0.5f;
    switch (ad.place) {
        case TestBannerPlace::Bottom:
            rt->anchor_min = {x0, 0};
            rt->anchor_max = {x1, 0};
            rt->pivot = {0.5f, 0};
            rt->anchored_position = {0, 0};
            break;
        case TestBannerPlace::Top:
            rt->anchor_min = {x0, 1};
            rt->anchor_max = {x1, 1};
            rt->pivot = {0.5f, 1};
            rt->anchored_position = {0, 0};
            break;
        case TestBannerPlace::Offset:
            rt->anchor_min = {x0, 1};
            rt->anchor_max = {x1, 1};
            rt->pivot = {0.5f, 1};
            // Offsets are given downwards from the top while anchored y grows upwards, hence the
            // sign: a rect.y of 30 puts the banner's top edge 30 units below the top.
            rt->anchored_position = {0, -ad.rect.y};
            break;
        case TestBannerPlace::Rect:
            rt->anchor_min = {0, 1};
            rt->anchor_max = {0, 1};
            rt->pivot = {0, 1};
            rt->anchored_position = {ad.rect.x, -ad.rect.y};
            // Replaces the size set above, so in this mode the rectangle decides the size and
            // ad.size has no effect.
            rt->size = {ad.rect.w, ad.rect.h};
            break;
    }
}

// Keeps the screen object and the loaded state. A hidden rewarded video stops counting down, since
// update() skips ads that are not on screen.
void TestAdNetwork::hide(TestAdId id) {
    Ad* ad = find(id);
    if (!ad) return;
    if (GameObject* s = ad->screen.get()) s->set_active(false);
}

bool TestAdNetwork::on_screen(TestAdId id) const {
    const Ad* ad = find(id);
    const GameObject* s = ad ? ad->screen.get() : nullptr;
    return s && s->active_self() && !s->is_destroying();
}

GameObject* TestAdNetwork::screen(TestAdId id) const {
    return on_screen(id) ? find(id)->screen.get() : nullptr;
}

// World::destroy only takes effect at the end of the frame, so the handle is cleared as well; the
// ad then counts as off screen at once and a later show() builds a fresh screen.
void TestAdNetwork::drop_screen(Ad& ad) {
    if (GameObject* s = ad.screen.get()) world().destroy(*s);
    ad.screen = {};
}

void TestAdNetwork::close(TestAdId id) {
    Ad* ad = find(id);
    // Requiring the ad to be on screen makes a repeated close do nothing, so closed fires once per
    // showing. Banners leave without that callback.
    if (!ad || !on_screen(id)) return;
    drop_screen(*ad);
    if (ad->format == TestAdFormat::Banner) return;
    Log::info(std::string("test ad network: ") + format_name(ad->format) + " \"" + ad->placement +
              "\" closed");
    // The listener may dispose or reload this placement; copy before calling.
    const auto closed = ad->listener.closed;
    fire(closed);
}

int TestAdNetwork::seconds_left(TestAdId id) const {
    const Ad* ad = find(id);
    if (!ad || ad->format != TestAdFormat::Rewarded || !on_screen(id)) return 0;
    // Rounds up so that the label reaches 0 only when the time is really over: 4.2 seconds left
    // gives 5, and 0.1 gives 1.
    return static_cast<int>(std::ceil(std::max(0.0, ad->video_left)));
}

void TestAdNetwork::update_countdown(TestAdId id, Ad& ad) {
    const int left = seconds_left(id);
    // Called every frame of a video, but the text is touched only when the whole second changes.
    if (left == ad.shown_seconds) return;
    ad.shown_seconds = left;
    GameObject* screen = ad.screen.get();
    auto* s = screen ? screen->get_component<TestAdScreen>() : nullptr;
    GameObject* label = s ? s->countdown.get() : nullptr;
    auto* text = label ? label->get_component<Text>() : nullptr;
    if (!text) return;
    text->set_text(left > 0 ? "Reward in " + std::to_string(left) + " s"
                            : std::string("Reward earned - close the video"));
}

GameObject* TestAdNetwork::open_close_button() const {
    for (std::size_t i = 0; i < ads_.size(); ++i) {
        const auto id = static_cast<TestAdId>(i + 1);
        if (!ads_[i].used || ads_[i].format == TestAdFormat::Banner || !on_screen(id)) continue;
        auto* s = ads_[i].screen.get()->get_component<TestAdScreen>();
        if (GameObject* b = s ? s->close_button.get() : nullptr) return b;
    }
    return nullptr;
}

void TestAdNetwork::update() {
    // The back key closes a full-screen ad, the top layer, and nothing under it.
    if (Input::instance().key_pressed(Key::Escape)) {
        for (std::size_t i = 0; i < ads_.size(); ++i) {
            const auto id = static_cast<TestAdId>(i + 1);
            if (ads_[i].used && ads_[i].format != TestAdFormat::Banner && on_screen(id)) {
                // Taking the press consumes it, and the break limits one press to one ad. With no
                // full-screen ad up the press is left for others. As this runs before the
                // countdown, a video closed in the frame its time would have run out is not paid.
                if (Input::instance().take_key_press(Key::Escape)) close(id);
                break;
            }
        }
    }
    const double dt = world().time().unscaled_delta_time;
    for (std::size_t i = 0; i < ads_.size(); ++i) {
        const auto id = static_cast<TestAdId>(i + 1);
        if (!ads_[i].used) continue;
        if (ads_[i].loading) {
            // With a delay of 0.5 and frames of 0.2 seconds, the load finishes on the third frame,
            // when the remainder drops to about -0.1.
            ads_[i].load_left -= dt;
            if (ads_[i].load_left <= 0) finish_load(id);
        }
        // finish_load's listener may have made placements: index again.
        Ad& ad = ads_[i];
        if (!ad.used || ad.format != TestAdFormat::Rewarded || !on_screen(id) || ad.paid) continue;
        ad.video_left -= dt;
        update_countdown(id, ad);
        if (ad.video_left <= 0) {
            // Marked before the callback so a reward is paid once per showing. The callback is
            // copied because the listener may dispose the placement or add others, which would
            // destroy or move the function being run. The screen stays up until it is closed.
            ad.paid = true;
            const auto rewarded = ad.listener.rewarded;
            fire(rewarded);
        }
    }
}

// Drops all placements without firing their callbacks.
void TestAdNetwork::on_destroy() {
    ads_.clear();
}

// Only stored for the two getters; loading and showing ads do not consult them.
void TestAdNetwork::set_consent(int gdpr, int ccpa) {
    gdpr_ = gdpr;
    ccpa_ = ccpa;
}

void TestAdScreen::reflect(Reflect<TestAdScreen>& r) {
    r.field("close_button", &TestAdScreen::close_button);
    r.field("countdown", &TestAdScreen::countdown);
    r.field("content", &TestAdScreen::content);
    r.on<&TestAdScreen::close_pressed>("close_pressed");
}

void TestAdScreen::close_pressed() {
    // An id still at its default of 0 matches no placement, so a press on a screen that show() did
    // not set up does nothing.
    if (auto* n = TestAdNetwork::instance()) n->close(ad);
}

void register_test_ad_types() {
    register_types<TestAdNetwork, TestAdScreen>();
}

}  // namespace engine
