#pragma once
// The audience network's own placements on the ads object (tag "ads_obj"): two interstitials
// kept loaded (the main one and a fill one), a 300 x 250 rectangle banner and a 50 high
// bottom banner with a position cycle. They follow the SDK's load-then-show pattern; on this
// desktop the SDK is the test network (platform/services/test_ad_network.h).

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"
#include "platform/services/test_ad_network.h"

namespace game {

// Where a banner view was last placed, as the SDK numbers it.
enum class AdViewPosition { CUSTOM = 0, TOP = 1, BOTTOM = 2 };
enum class ScreenOrientation { Landscape = 0, Portrait = 1 };
ScreenOrientation current_orientation();

class FB_InterstitialAdScene : public engine::Component {
  public:
    std::string fb_ins_id;
    std::string fb_fill_id;
    engine::TestAdId interstitialAd = 0;
    engine::TestAdId interstitial_fill_Ad = 0;
    bool isLoaded = false;
    bool didClose = false;
    bool fill_ad_loaded = false;

    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    void LoadInterstitial();
    void LoadInterstitial_Fill();
    void ShowInterstitial_Fb();
    void ShowFill_Fb();

    static void reflect(engine::Reflect<FB_InterstitialAdScene>& r);

  private:
    void mark_scene();
    engine::ObjectRef scene_marker_;  // gone once another scene has loaded
};

// What the two banners share: one view, its load flag, its place and the orientation.
class fb_banner_base : public engine::Component {
  public:
    engine::TestAdId adView = 0;
    AdViewPosition currentAdViewPosition = AdViewPosition::CUSTOM;
    ScreenOrientation currentScreenOrientation = ScreenOrientation::Landscape;

    void awake() override;
    void update() override;
    void on_destroy() override;

    void LoadBanner();
    void ChangePosition();
    void setAdViewPosition(int position);
    bool loaded() const { return loaded_; }

    static void reflect(engine::Reflect<fb_banner_base>& r);

  protected:
    virtual const std::string& placement() const = 0;
    virtual engine::Vec2 view_size() const = 0;
    void dispose_view();
    bool loaded_ = false;
};

class Fb_Rect_banner : public fb_banner_base {
  public:
    std::string rect_fb_id;
    bool is_loaded_fb_banner_rect() const { return loaded_; }

    void show_fb_banner_rect();
    void dispose_rect_banner();

    static void reflect(engine::Reflect<Fb_Rect_banner>& r);

  protected:
    const std::string& placement() const override { return rect_fb_id; }
    engine::Vec2 view_size() const override { return {300, 250}; }
};

class Fb_custom_banner : public fb_banner_base {
  public:
    std::string Fb_custom_banner_id;
    bool is_loaded_fb_custom_banner() const { return loaded_; }

    void show_fb_custom_banner();
    void dispose_custom_banner();

    static void reflect(engine::Reflect<Fb_custom_banner>& r);

  protected:
    const std::string& placement() const override { return Fb_custom_banner_id; }
    engine::Vec2 view_size() const override { return {320, 50}; }
};

}  // namespace game
