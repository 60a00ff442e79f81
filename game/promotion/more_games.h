#pragma once
// More-games links and the ad impression counter: the current more-games link fetched from
// the global promotion server (on the ads object), the top-new-games button, the store page of
// a package, and the analytics event of each ad impression.

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class remote_more_games : public engine::Component {
  public:
    static constexpr int kPages = 5;
    std::string serverUrl;
    std::string account_string;

    // Fetches a more-games page and opens the link it holds.
    void call_from_banner();

    void start() override;
    void update() override;
    static void reflect(engine::Reflect<remote_more_games>& r);

  private:
    engine::Task fetch(bool open);
    std::string scene_;
};

class Top_new_games : public engine::Component {
  public:
    engine::ObjectRef server_script;  // the ads object
    void open_top_new_game();
    void start() override;
    static void reflect(engine::Reflect<Top_new_games>& r);
};

class open_adv_games : public engine::Component {
  public:
    void open_link(std::string pkg_id);
    static void reflect(engine::Reflect<open_adv_games>& r);
};

// On the ads object: one analytics event per ad impression of the kinds "admob", "unity",
// "home" and "reward", each with its own stored counter.
class Ads_Count_Analytics : public engine::Component {
  public:
    void Push_Ad_Data(std::string Ad_is);
    void start() override;
    static void reflect(engine::Reflect<Ads_Count_Analytics>& r);

  private:
    engine::ObjectRef downloader_;
};

}  // namespace game
