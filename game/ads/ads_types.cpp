#include "game/ads/advertisements.h"
#include "game/core/core_types.h"
#include "platform/scene/type_info.h"

namespace game {

void register_ads_types() {
    engine::register_types<Advertisements>();
}

}  // namespace game
