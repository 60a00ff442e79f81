/*
 * Hands the component classes of the promotion folder to the engine's type registry, in four calls
 * made by one function. The lists are written out by hand, so a new component is registered here
 * only once its header is included and its class is added to one of them.
 */
#include "game/promotion/promotion_types.h"

#include "game/promotion/custom_banner.h"
#include "game/promotion/custom_interstitial.h"
#include "game/promotion/get_data_from_server.h"
#include "game/promotion/i_button_listner_script.h"
#include "game/promotion/level_analytics.h"
#include "game/promotion/links.h"
#include "game/promotion/more_games.h"
#include "game/promotion/rate_us.h"
#include "game/promotion/read_date.h"
#include "game/promotion/share.h"
#include "platform/scene/type_info.h"

namespace game {

void register_promotion_types() {
    engine::register_types<Get_Data_From_Server, level_Start_analytics, level_complete_analytics,
                           Level_Fail_Analytics, Share, rate_us_check, rate_us_panel>();
    // links is registered like the rest, although the rating and sharing code uses its addresses
    // through the class, without an instance.
    engine::register_types<read_date, read_date_starter, supermode, GeoData, can_enable,
                           infinite_object, links>();
    engine::register_types<custom_banner_timer, native_icon_ad, custom_banner, Custom_Interstitial,
                           timer_counter, remote_more_games, Top_new_games, open_adv_games,
                           Ads_Count_Analytics>();
    engine::register_types<i_button_listner_script, animated_widget_offset>();
}

}  // namespace game
