#include "game/promotion/promotion_types.h"

#include "game/promotion/level_analytics.h"
#include "game/promotion/promotion_stand_ins.h"
#include "game/promotion/rate_us.h"
#include "game/promotion/share.h"
#include "platform/scene/type_info.h"

namespace game {

void register_promotion_types() {
    engine::register_types<Get_Data_From_Server, level_Start_analytics, level_complete_analytics,
                           Level_Fail_Analytics, Share, rate_us_check, rate_us_panel>();
}

}  // namespace game
