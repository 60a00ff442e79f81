/*
 * Registers the component types of the ads part with the engine: those of the test network and the
 * adapters through their own functions, the others directly, so that one call covers them.
 */
#include "game/ads/ad_adapters.h"
#include "game/ads/advertisements.h"
#include "game/ads/banner_manager.h"
#include "game/ads/fb_placements.h"
#include "game/ads/reward_video_interface.h"
#include "game/core/core_types.h"
#include "platform/scene/type_info.h"
#include "platform/services/test_ad_network.h"

namespace game {

void register_ads_types() {
    engine::register_test_ad_types();
    register_ad_adapter_types();
    engine::register_types<Advertisements, BannerManager, reward_video_interface,
                           FB_InterstitialAdScene, fb_banner_base, Fb_Rect_banner,
                           Fb_custom_banner>();
}

}  // namespace game
