#pragma once
// The banner front end: it shows the makers' custom banner while it asks the mediation for a
// network banner, and takes the custom banner down once a network banner is on screen.
// The custom banner subscribes to the two events while it is enabled.

#include "game/ads/ad_adapters.h"
#include "platform/scene/component.h"
#include "platform/scene/task.h"

namespace game {

class BannerManager : public engine::Component {
  public:
    static inline AdEvent On_Show_Custom_Banner;
    static inline AdEvent On_Hide_Custom_Banner;

    // Found or made on first use: an object "Banner Manager" that survives scene loads.
    static BannerManager* Instance();

    void Show_Banner();
    void Hide_Banner();
    static void TurnCustomBannerOn();
    static void TurnCustomBannerOff();

    // Watches still waiting for a network banner.
    int watches() const { return watches_; }

    static void reflect(engine::Reflect<BannerManager>&) {}

  private:
    engine::Task watch();
    int watches_ = 0;
};

}  // namespace game
