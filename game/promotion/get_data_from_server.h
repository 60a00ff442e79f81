#pragma once
// The promotion downloader on the persistent ads object (tagged "ads_obj"). At creation it
// asks the makers' promotion servers for the full-screen promotions (pictures and store
// links), this game's list of other games (pages with link and name, and icons), the
// top-new-games links, and a geo service for the player's country; the custom banner,
// interstitial and icon read what has arrived. Every slot may be empty at any time; slot 0 of
// every array is never filled.

#include <memory>
#include <string>
#include <vector>

#include "game/promotion/promo_fetch.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace engine {
class World;
}

namespace game {

enum class screen_type { landscape = 0, potrait = 1 };
enum class account_type { local_account = 0, global_account = 1 };

class Get_Data_From_Server : public engine::Component {
  public:
    using Picture = promo::Picture;
    static constexpr int kAccounts = 39;

    screen_type screen_type_is = screen_type::landscape;
    account_type account_nature_is = account_type::global_account;
    int account_is = 0;  // the publisher account: a row of the account table, 0 .. 38
    std::string account_name_is = "sniper";
    std::string my_package_id;

    int how_many_inst_games_have_to_fetch = 4;
    int total_inst_ads = 8;
    std::vector<Picture> Inst_images;
    std::vector<std::string> inst_links;
    std::vector<std::string> top_new_games_links;
    std::string inst_images_account_string;
    std::string inst_links_account_string;
    int dummy_inst_var = 0;

    int total_native_ads = 5;
    int how_many_native_games_have_to_fetch = 5;
    std::vector<std::string> native_game_id, native_game_id_part1, native_game_id_part2;
    std::vector<std::string> native_links, native_names;
    std::vector<Picture> native_images;
    std::string native_links_account_string;
    std::string native_images_account_string;
    int NativeGamesDownloaded = 1;

    static inline int inst_random_no = 1;
    static inline int inst_counter = 0;
    static inline int native_random_no = 0;
    static inline int native_counter = 0;

    // ---- what the consumers call ----
    // Empty text / null when the slot is outside the array or not set.
    std::string get_inst_link(int slot) const;
    Picture get_inst_image(int slot) const;
    std::string get_me_random_inst_link();
    void check_more_inst_images();
    // Fetches up to `count` more native promotions. The sequence belongs to whoever starts
    // it (start_coroutine on that component); icons it asks for run on the downloader.
    engine::Task CallToDownloadNativeLinksAndNativeImages(int count);
    void reassign_string();
    // The account code and kind of a row of the account table (0 .. 38; others: row 0).
    static const char* account_code(int row);
    static account_type account_kind(int row);
    // The server of a kind, from the configuration.
    static std::string server_of(account_type kind);

    // Downloads still running (tests wait for this to reach 0).
    int downloads() const { return *busy_; }

    void awake() override;

    static void reflect(engine::Reflect<Get_Data_From_Server>& r);

  private:
    engine::Task country_lookup();  // D7
    engine::Task native_list();     // D5
    engine::Task top_new_games();   // D3
    engine::Task inst_link_list();  // D2
    engine::Task inst_picture();    // D4
    static engine::Task native_icon(engine::ObjectRef self, int slot, std::string url);
    static engine::Task native_run(engine::ObjectRef self, int count);
    void make_arrays();
    std::string base() const;

    // Running download sequences; they hold it, so it may outlive the downloader.
    std::shared_ptr<int> busy_ = std::make_shared<int>(0);
};

// The downloader on the ads object, or null when there is no ads object or none on it.
Get_Data_From_Server* find_downloader(engine::World& world);

}  // namespace game
