#pragma once
// The start-up of the first scene: records ad consent and starts the ad mediation, writes
// the first-run defaults into the preference store and loads "main_menu" in the background.
// The menu comes in only when the loading panel calls now_start().

#include <memory>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace engine {
class AsyncLoad;
}

namespace game {

class preloadingscene : public engine::Component {
  public:
    bool can_show_direct_rate_us = false;
    static inline bool ignore_country = false;
    bool can_ignour_country = false;
    bool doNotIncreaseCoins = false;
    bool doNotAlterDateChecker = false;
    engine::ObjectRef ads_obj;
    engine::ObjectRef loading_panel;
    engine::ObjectRef dialog;
    engine::ObjectRef date_checker;
    std::shared_ptr<engine::AsyncLoad> asyncOperation;
    int default_coins = 10;

    // Whether this binary is a development build (testing mode: more coins, date check).
    static constexpr bool is_development_build() {
#if defined(SNIPER_DEV_BUILD) && SNIPER_DEV_BUILD
        return true;
#else
        return false;
#endif
    }

    void awake() override;
    void start() override;

    void yes_consent(bool temp);
    void consent_taken();
    void start_loading();
    void now_start();
    void set_player_prefs();
    void MakeTestingModeEnable();

    static void reflect(engine::Reflect<preloadingscene>& r);

  private:
    bool start_requested_ = false;  // now_start() came before the load began
};

}  // namespace game
