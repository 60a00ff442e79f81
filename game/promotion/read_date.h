#pragma once
// Release mode and the country: the date checks that switch release mode on ("dev_rel" = 1
// keeps it on for good), the hidden unlock screen, the second country lookup, the buttons that
// wait for release mode, and the single persistent copy of an object.

#include <optional>
#include <string>

#include "game/ads/screen_ads.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

struct Day {
    int date = 1;
    int month = 1;
    int year = 2000;
};

// Today in UTC; a test may fix it.
Day today_utc();
inline std::optional<Day> fixed_today;

class read_date : public engine::Component {
  public:
    // The switch the game reads; the same one that lets the main menu's interstitials through.
    static inline bool& dev_release = screen_ads::release_mode;

    int date = 0, month = 0, year = 0;
    int expected_date = 28, expected_month = 5, expected_year = 2016;

    void Check_For_Release();
    void set_expected_year(int y) { expected_year = y; }

    void awake() override;
    static void reflect(engine::Reflect<read_date>& r);
};

// The same check, which also wants a country other than "Pakistan" (or the start-up's
// ignore_country) before it stores "dev_rel". Its own flag is read by nothing.
class read_date_starter : public engine::Component {
  public:
    static inline bool dev_release = false;

    int date = 0, month = 0, year = 0;
    int expected_date = 28, expected_month = 5, expected_year = 2016;

    void Check_For_Release();
    void awake() override;
    static void reflect(engine::Reflect<read_date_starter>& r);
};

// The hidden unlock: five taps on an invisible button show a text field; the text the local
// promotion server gives, typed in, switches release mode on. Only a player in Pakistan sees it.
class supermode : public engine::Component {
  public:
    std::string serverUrl;  // empty: the local promotion server's unlock text
    int how_much_click = 5;
    int counter_for_super_mode = 0;
    engine::ObjectRef submit_btn;
    engine::ObjectRef input_string_holder;  // has the InputField
    std::string recived_string;
    engine::ObjectRef ads_obj;

    void clicked();
    void submit();

    void awake() override;
    static void reflect(engine::Reflect<supermode>& r);

  private:
    engine::Task fetch_unlock_text();
};

// The second country lookup: it only ever stores "Pakistan".
class GeoData : public engine::Component {
  public:
    void awake() override;
    static void reflect(engine::Reflect<GeoData>&) {}

  private:
    engine::Task lookup();
};

// Hides its button until release mode, unless told it may show without it.
class can_enable : public engine::Component {
  public:
    bool is_language_changer_button = false;
    bool can_show_without_date = false;

    void awake() override;
    void on_enable() override;
    static void reflect(engine::Reflect<can_enable>& r);

  private:
    void check();
};

// The first object carrying it survives scene loads; any later one removes itself.
class infinite_object : public engine::Component {
  public:
    static inline bool objCreated = false;
    void awake() override;
    static void reflect(engine::Reflect<infinite_object>&) {}
};

}  // namespace game
