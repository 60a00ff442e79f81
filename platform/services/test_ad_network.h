#pragma once
// A desktop ad network of our own, standing where an ad SDK sits on a phone. It loads ads
// after a delay with a configurable fill rate (its own seeded random, so it never shifts the
// game's draws), and shows them as real widgets: a labelled test banner, a full-screen test
// interstitial with a close button and a rewarded test video that counts down before it
// pays. It answers with the callbacks an SDK fires: loaded, failed, shown, closed, rewarded.
//
// Every ad is a placement made with create(); load it, wait for `loaded`, then show it.
// Loads and the video countdown run on real (unscaled) time, so they go on while the game
// is paused. The back key (Escape on a desktop) closes a full-screen ad, as a phone's back
// button closes an SDK's ad. The screens are templates (test_ad_banner, test_ad_interstitial,
// test_ad_rewarded) whose close button calls TestAdScreen::close_pressed.

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"
#include "platform/scene/random.h"
#include "platform/ui/ui_geometry.h"

namespace engine {

enum class TestAdFormat { Banner, Interstitial, Rewarded };

// Where a banner goes: along the bottom or top edge, `offset` units below the top, or at a
// rectangle given from the top-left corner.
enum class TestBannerPlace { Bottom, Top, Offset, Rect };

struct TestAdListener {
    std::function<void()> loaded;
    std::function<void(const std::string& error)> failed;
    std::function<void()> shown;
    std::function<void()> closed;
    std::function<void()> rewarded;
};

using TestAdId = int;

class TestAdNetwork : public Component {
  public:
    float fill_rate = 1;      // 0..1: the share of loads that fill
    float load_delay = 0.5f;  // real seconds from load() to loaded or failed
    float video_seconds = 5;  // the rewarded video's countdown
    int seed = 1;
    std::string banner_template = "test_ad_banner";
    std::string interstitial_template = "test_ad_interstitial";
    std::string rewarded_template = "test_ad_rewarded";

    static void reflect(Reflect<TestAdNetwork>& r);

    // The network of the current world: found, or made on an object "TestAdNetwork" that
    // survives scene loads. nullptr without a world.
    static TestAdNetwork* instance();
    // The network if one is there; never makes one (for teardown).
    static TestAdNetwork* existing();

    // A placement; `size` is a banner's size in units (width 0: the screen's width).
    TestAdId create(TestAdFormat format, std::string placement, TestAdListener listener,
                    Vec2 size = {0, 50});
    void dispose(TestAdId id);
    void load(TestAdId id);
    bool loading(TestAdId id) const;
    bool loaded(TestAdId id) const;
    // A loaded ad goes on screen (a banner at its last place); false when it is not loaded.
    bool show(TestAdId id);
    // A banner's place; shown again there when it is on screen.
    void place_banner(TestAdId id, TestBannerPlace place, Rect rect = {});
    void set_banner_size(TestAdId id, Vec2 size);
    void hide(TestAdId id);
    bool on_screen(TestAdId id) const;
    // The player closed the ad (its close button); rewarded videos pay only when finished.
    void close(TestAdId id);
    // The rewarded countdown left, in whole seconds rounded up (0 when done or not shown).
    int seconds_left(TestAdId id) const;
    // The screen object of an ad on screen, or nullptr.
    GameObject* screen(TestAdId id) const;
    // The close button of the full-screen ad on screen, or nullptr (for bots and tools).
    GameObject* open_close_button() const;

    void set_consent(int gdpr, int ccpa);
    int gdpr_consent() const { return gdpr_; }
    int ccpa_consent() const { return ccpa_; }

    void update() override;
    void on_destroy() override;

  private:
    struct Ad {
        bool used = false;
        TestAdFormat format = TestAdFormat::Banner;
        std::string placement;
        TestAdListener listener;
        Vec2 size;
        TestBannerPlace place = TestBannerPlace::Bottom;
        Rect rect;
        bool loading = false;
        bool loaded = false;
        double load_left = 0;
        double video_left = 0;
        bool paid = false;
        int shown_seconds = -1;
        ObjectRef screen;
    };
    Ad* find(TestAdId id);
    const Ad* find(TestAdId id) const;
    void finish_load(TestAdId id);
    void lay_out_banner(Ad& ad);
    void update_countdown(TestAdId id, Ad& ad);
    void drop_screen(Ad& ad);

    std::vector<Ad> ads_;
    Random random_{1};
    int seeded_ = -1;
    int gdpr_ = 0;
    int ccpa_ = 0;
};

// On the root of each test ad screen: its close button and, for a video, the countdown
// label. The close button's on-click calls close_pressed.
class TestAdScreen : public Component {
  public:
    ObjectRef close_button;
    ObjectRef countdown;
    ObjectRef content;  // the part that is moved for a banner
    TestAdId ad = 0;

    static void reflect(Reflect<TestAdScreen>& r);
    void close_pressed();
};

void register_test_ad_types();

}  // namespace engine
