// The promotion download against a promotion server and geo service of the test's own on
// 127.0.0.1 (HTTP, and HTTPS with a certificate made here): the whole download, each file
// missing, empty, garbage, oversized or too slow, the country fallbacks, the hidden unlock's
// text and the refusal of plain http that the command line did not allow.

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

#include "game/core/pref_keys.h"
#include "game/promotion/custom_banner.h"
#include "game/promotion/get_data_from_server.h"
#include "game/promotion/promo_config.h"
#include "game/promotion/promo_text.h"
#include "game/promotion/read_date.h"
#include "game_fixture.h"
#include "platform/app/engine_systems.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/input/scripted_input.h"
#include "platform/net/http.h"
#include "platform/render/canvas.h"
#include "platform/render/image_io.h"
#include "tests/net/local_server.h"

namespace gametest {
namespace {

using game::Get_Data_From_Server;
using namespace std::chrono_literals;

// The game's own folder on the promotion server, which holds the list of native promotions.
constexpr const char* kPackage = "com.sniperstudio.sniper";
constexpr const char* kStore = "https://play.google.com/store/apps/details?id=";

std::string png(int w, int h) {
    // All four channels are 180. The tests look at size and presence, not at colours.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 180);
    // A file of this process's own: the tests run side by side.
    const std::string path =
        testing::TempDir() + "promo_picture_" + std::to_string(getpid()) + ".png";
    std::string err;
    // The picture writer works on files only, so the picture is written to disk and read back as
    // the bytes the server will send.
    EXPECT_TRUE(engine::write_png_file(path, w, h, rgba, err)) << err;
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What the server answers for a path: a body, or a fault.
struct File {
    enum Kind { Body, Missing, Slow, Redirect } kind = Body;
    std::string body;  // for a redirect: where to
};

// The makers' promotion tree as the game expects it.
std::map<std::string, File> full_tree() {
    std::map<std::string, File> t;
    std::string links;
    for (int n = 1; n <= 8; ++n) {
        // The links are parted by a comma and a line break, the last one ending in the line break
        // alone, so the reader has to cope with both.
        links += std::string(kStore) + "game" + std::to_string(n) + (n < 8 ? ",\n" : "\n");
        t["/inst/" + std::to_string(n) + ".jpg"] = {File::Body, png(8, 5)};
    }
    t["/inst/inst_links.html"] = {File::Body, links};
    // Five ids over two lines, with no comma where the line breaks. An id is cut at its second "-"
    // and the parts swap places in the path: hill-shooter-studio is fetched from
    // /studio/hill-shooter.html.
    t[std::string("/") + kPackage + "/links.html"] = {
        File::Body,
        "hill-shooter-studio,desert-ops-studio\ncity-hunter-studio,coast-studio,solo\n"};
    t["/studio/hill-shooter.html"] = {File::Body, std::string(kStore) + "hill,Hill Shooter"};
    // A page with no name after the link, for the case where the game has to supply a name of its
    // own.
    t["/studio/desert-ops.html"] = {File::Body, std::string(kStore) + "desert"};
    t["/studio/city-hunter.html"] = {File::Body, std::string(kStore) + "city,City Hunter"};
    for (const char* icon :
         {"/studio/hill-shooter.jpg", "/studio/desert-ops.jpg", "/studio/city-hunter.jpg"})
        t[icon] = {File::Body, png(16, 16)};
    // The two country services differ by the closing slash alone: "/json/" is the first one asked
    // and "/json" the fallback. Their answers name different countries, so the stored value tells
    // which one was used.
    t["/json/"] = {File::Body, R"({"countryCode":"DE","country":"Germany","status":"success"})"};
    t["/json"] = {File::Body,
                  R"({"ip":"127.0.0.1","country_code":"PK","country_name":"Pakistan"})"};
    // The line break at the end must not become part of the unlock text.
    t["/prouser.html"] = {File::Body, "open-sesame\n"};
    // Ids with one "-" or none have no folder: their page is "//id.html".
    t["//coast-studio.html"] = {File::Body, std::string(kStore) + "coast,Coast"};
    t["//coast-studio.jpg"] = {File::Body, png(16, 16)};
    t["//solo.html"] = {File::Body, std::string(kStore) + "solo,Solo"};
    t["//solo.jpg"] = {File::Body, png(16, 16)};
    return t;
}

class PromotionDownload : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // A proxy set in the environment would draw the requests away from the test's own server.
        for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            unsetenv(v);
        engine::net::Http::instance().set_online(true);
        files = full_tree();
    }
    void TearDown() override {
        // The server goes first: its handlers use the map, the mutex and the counters of this
        // fixture, which must not disappear under a running request.
        if (server) server->stop();
        game::fixed_today.reset();
        GameTest::TearDown();
    }

    // Starts the server over `scheme` and points the promotion settings at it.
    void serve(const char* scheme = "http", int timeout_ms = 2000) {
        if (std::string(scheme) == "https") {
            cert = std::make_unique<test_net::SelfSigned>();
            server = std::make_unique<test_net::LocalServer>(cert->cert, cert->key);
        } else {
            server = std::make_unique<test_net::LocalServer>();
        }
        server->routes().Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            if (req.path.size() > 5 && req.path.compare(req.path.size() - 5, 5, ".html") == 0)
                ++page_hits;
            File f;
            {
                std::lock_guard lock(mutex);
                auto it = files.find(req.path);
                if (it == files.end())
                    f.kind = File::Missing;
                else
                    f = it->second;
            }
            if (f.kind == File::Slow) server->hold();
            if (f.kind == File::Redirect) {
                res.status = 302;
                res.set_header("Location", f.body);
                return;
            }
            if (f.kind != File::Body) {
                res.status = 404;
                return;
            }
            res.set_content(f.body, "application/octet-stream");
        });
        server->start();
        game::promo::PromoConfig c = game::promo::config();
        const std::string base = server->url("", scheme);
        c.local_server = c.global_server = c.geo_primary = c.geo_secondary = base;
        c.loopback_http = std::string(scheme) == "http";
        c.ca_file = cert ? cert->cert : "";
        c.timeout_ms = timeout_ms;
        game::promo::set_config(c);
    }

    Get_Data_From_Server& start_downloader() {
        engine::GameObject& ads = world->create("AdsObject");
        // Adding the component only creates it; the downloads get going in the frames that
        // run_until_idle steps.
        downloader = ads.add_component<Get_Data_From_Server>();
        return *downloader;
    }

    // Frames, with the network polled as the engine does, until no download is left.
    void run_until_idle() {
        const auto give_up = std::chrono::steady_clock::now() + 20s;
        // The body runs before the first check, because the count of downloads is still 0 until
        // the component has had a frame to start them.
        do {
            // Polling hands over finished answers, and the step after it lets the waiting
            // coroutines use them. Without either one the loop would run on until it gives up.
            engine::net::Http::instance().poll();
            world->step(1.0f / 60);
            std::this_thread::sleep_for(1ms);
        } while ((downloader->downloads() > 0 || engine::net::Http::instance().pending() > 0) &&
                 std::chrono::steady_clock::now() < give_up);
        EXPECT_EQ(downloader->downloads(), 0) << "downloads still running after 20 s";
    }

    // Whatever came, every text slot is printable and every picture within the limits.
    void expect_clean() const {
        // Unused slots are checked too; empty text passes.
        for (const auto* v :
             {&downloader->inst_links, &downloader->top_new_games_links, &downloader->native_links,
              &downloader->native_names, &downloader->native_game_id}) {
            for (const std::string& s : *v)
                EXPECT_TRUE(game::promo::printable_utf8(s)) << s;
        }
        for (const auto* v : {&downloader->Inst_images, &downloader->native_images}) {
            for (const auto& p : *v) {
                // A slot whose picture never came or was dropped is null and has no size to check.
                if (p) {
                    EXPECT_LE(std::max(p->width, p->height), engine::net::kMaxPictureSide);
                }
            }
        }
    }

    // The server's threads read this map, so the tests change it only while no server is running.
    std::map<std::string, File> files;
    std::mutex mutex;
    std::unique_ptr<test_net::SelfSigned> cert;
    std::unique_ptr<test_net::LocalServer> server;
    // Atomic because the server's threads count while the test reads.
    std::atomic<int> hits{0};
    std::atomic<int> page_hits{0};
    Get_Data_From_Server* downloader = nullptr;
};

TEST_F(PromotionDownload, EveryFilePresentOverHttpAndHttps) {
    for (const char* scheme : {"http", "https"}) {
        SCOPED_TRACE(scheme);
        serve(scheme);
        // The seed fixes which picture comes first, so a failure can be repeated.
        world->random().seed(11);
        Get_Data_From_Server& d = start_downloader();
        // The starting picture is chosen when the component is made, so it can be read before a
        // frame has run.
        const int first = Get_Data_From_Server::inst_random_no;
        run_until_idle();

        EXPECT_EQ(prefs().get_string(game::keys::which_country), "Germany");
        // Link slot k holds the link of picture ((first - 1 + k - 1) mod 8) + 1.
        for (int k = 1; k <= 4; ++k) {
            // The links are taken in a circle from the starting picture. With first = 7 the slots
            // 1 to 4 hold the links of pictures 7, 8, 1 and 2.
            const int picture = (first - 1 + k - 1) % 8 + 1;
            EXPECT_EQ(d.get_inst_link(k), kStore + ("game" + std::to_string(picture))) << k;
        }
        // Slots count from 1, and a number outside them gives empty text instead of reading past
        // the list.
        EXPECT_EQ(d.get_inst_link(0), "");
        EXPECT_EQ(d.get_inst_link(7), "");
        for (int k = 1; k <= 8; ++k)
            EXPECT_EQ(d.top_new_games_links[static_cast<std::size_t>(k)].find(kStore), 0u) << k;
        // One picture comes at start. The counter is static and must read 1 in the https pass as
        // well, so a new downloader has to begin it afresh.
        EXPECT_EQ(Get_Data_From_Server::inst_counter, 1);
        ASSERT_TRUE(d.get_inst_image(1));
        EXPECT_EQ(d.get_inst_image(1)->width, 8);

        // The list's ids, cut at their second "-"; two promotions fetched at start.
        EXPECT_EQ(d.native_game_id_part1[1], "hill-shooter");
        EXPECT_EQ(d.native_game_id_part2[1], "studio");
        EXPECT_EQ(d.native_game_id_part1[5], "solo");
        // An id without "-" is all first part, which leaves the second part, the folder, empty.
        EXPECT_EQ(d.native_game_id_part2[5], "");
        EXPECT_EQ(d.native_names[1], "Hill Shooter");
        EXPECT_EQ(d.native_names[2], "Enjoy New Game");  // a page with the link only
        EXPECT_TRUE(d.native_images[1] && d.native_images[2]);
        EXPECT_FALSE(d.native_images[3]);
        // This is the number of the next slot, not of finished promotions: it begins at 1, and two
        // fetched promotions make it 3.
        EXPECT_EQ(d.NativeGamesDownloaded, 3);

        // Each custom interstitial asks for the next picture, until four have come.
        for (int i = 0; i < 5; ++i) {
            // The first three calls bring the counter from 1 to 4; the last two must change
            // nothing.
            d.check_more_inst_images();
            run_until_idle();
        }
        EXPECT_EQ(Get_Data_From_Server::inst_counter, 4);
        for (int k = 1; k <= 4; ++k)
            EXPECT_TRUE(d.get_inst_image(k)) << k;

        // One more native promotion when asked (as an icon ad does when it is enabled).
        world->create("IconAd").add_component<cue_probe>()->start_coroutine(
            d.CallToDownloadNativeLinksAndNativeImages(1));
        run_until_idle();
        // The third slot takes the third id of the list, city-hunter-studio, whose page names it
        // City Hunter.
        EXPECT_EQ(d.native_names[3], "City Hunter");
        EXPECT_TRUE(d.native_images[3]);
        EXPECT_EQ(d.NativeGamesDownloaded, 4);
        expect_clean();

        // The downloader goes before its server, so that it cannot ask a stopped one for more.
        world->destroy_immediate(d.game_object());
        server->stop();
        server.reset();
        // Cleared so that the https pass has to find the country itself and cannot pass on the
        // value left by http.
        prefs().set_string(game::keys::which_country, "");
    }
}

// One file at a time goes wrong; the rest of the download is as before and nothing breaks.
TEST_F(PromotionDownload, EachFileMissingEmptyGarbageOversizedOrSlow) {
    // The length is given because the text contains a zero byte, at which the plain literal would
    // end.
    const std::string garbage = std::string("\xff\xfe\x00\x01,<a\xc3(>,\n\x80\x80,", 14) + "ok";
    const std::string huge(100000, 'x');
    std::string thousands;
    // The list is long but acceptable: its 5000 ids come to 43,890 bytes and must be read, while
    // the 100,000 bytes of the oversized file must be refused.
    for (int i = 0; i < 5000; ++i)
        thousands += "a-b-" + std::to_string(i) + ",";
    const std::string list = std::string("/") + kPackage + "/links.html";
    enum Fault { Missing, Empty, Garbage, Oversized, Slow, Thousands, WidePicture };
    struct Case {
        const char* name;
        std::string path;
        Fault fault;
        // May be empty where the outcome is not fixed; such a case still has to pass expect_clean.
        std::function<void(const Get_Data_From_Server&)> check;
    };
    auto no_inst_links = [](const Get_Data_From_Server& d) {
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(d.get_inst_link(k), "") << k;
    };
    auto no_picture = [](const Get_Data_From_Server& d) {
        // Not one picture counted, although the downloader had all eight to choose from.
        EXPECT_EQ(Get_Data_From_Server::inst_counter, 0);
        EXPECT_FALSE(d.get_inst_image(1));
        EXPECT_NE(d.get_inst_link(1), "");  // the links came all the same
    };
    auto no_natives = [](const Get_Data_From_Server& d) {
        // 1 is the starting value, so no promotion was taken. The link check shows that the failed
        // list did not hold up the other downloads.
        EXPECT_EQ(d.NativeGamesDownloaded, 1);
        EXPECT_FALSE(d.native_images[1]);
        EXPECT_EQ(d.get_inst_link(1).find(kStore), 0u);
    };
    // The fallback service in full_tree answers Pakistan, so this country shows that the second
    // lookup ran after the first one failed.
    auto pakistan = [this](const Get_Data_From_Server&) {
        EXPECT_EQ(prefs().get_string(game::keys::which_country), "Pakistan");
    };
    // An empty answer is still an answer: the second service is not asked, or Pakistan would be
    // stored here.
    auto no_country = [this](const Get_Data_From_Server&) {
        EXPECT_EQ(prefs().get_string(game::keys::which_country), "");
    };
    const Case cases[] = {
        {"links missing", "/inst/inst_links.html", Missing, no_inst_links},
        {"links empty", "/inst/inst_links.html", Empty, no_inst_links},
        {"links garbage", "/inst/inst_links.html", Garbage, {}},
        {"links oversized", "/inst/inst_links.html", Oversized, no_inst_links},
        {"links slow", "/inst/inst_links.html", Slow, no_inst_links},
        {"picture missing", "/inst/N.jpg", Missing, no_picture},
        {"picture empty", "/inst/N.jpg", Empty, no_picture},
        {"picture garbage", "/inst/N.jpg", Garbage, no_picture},
        {"picture 20000 wide", "/inst/N.jpg", WidePicture, no_picture},
        {"picture slow", "/inst/N.jpg", Slow, no_picture},
        {"native list missing", list, Missing, no_natives},
        {"native list empty", list, Empty, no_natives},
        {"native list garbage", list, Garbage, no_natives},  // fewer than five items
        {"native list oversized", list, Oversized, no_natives},
        {"native list slow", list, Slow, no_natives},
        {"native list of thousands", list, Thousands,
         [](const Get_Data_From_Server& d) { EXPECT_EQ(d.native_game_id[1], "a-b-0"); }},
        {"native page missing", "/studio/hill-shooter.html", Missing,
         [](const Get_Data_From_Server& d) {
             EXPECT_EQ(d.native_links[1], "");
             EXPECT_NE(d.native_links[2], "");  // the run goes on to the next slot
         }},
        {"native page garbage", "/studio/hill-shooter.html", Garbage, {}},
        {"native icon slow", "/studio/hill-shooter.jpg", Slow,
         [](const Get_Data_From_Server& d) {
             EXPECT_FALSE(d.native_images[1]);
             EXPECT_NE(d.native_links[1], "");
         }},
        {"geo missing", "/json/", Missing, pakistan},
        {"geo slow", "/json/", Slow, pakistan},
        {"geo garbage", "/json/", Garbage, {}},
        {"geo too short", "/json/", Empty, no_country},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set back before the server starts, so that one fault at a time is in place.
        files = full_tree();
        // "/inst/N.jpg": every one of the eight pictures, whichever comes first.
        std::vector<std::string> paths{c.path};
        // N is a placeholder and no real path. The starting picture is random, so all eight get
        // the fault and the case does not depend on the choice.
        if (c.path == "/inst/N.jpg") {
            paths.clear();
            for (int n = 1; n <= 8; ++n)
                paths.push_back("/inst/" + std::to_string(n) + ".jpg");
        }
        for (const std::string& path : paths) {
            File& f = files[path];
            switch (c.fault) {
                case Missing:
                    f.kind = File::Missing;
                    break;
                case Empty:
                    f.body.clear();
                    break;
                case Garbage:
                    f.body = garbage;
                    break;
                case Oversized:
                    f.body = huge;
                    break;
                case Slow:
                    f.kind = File::Slow;
                    break;
                case Thousands:
                    f.body = thousands;
                    break;
                case WidePicture:
                    // Too wide for the side limit yet only one pixel high, so the file stays small
                    // and the picture's size is what rules it out.
                    f.body = png(20000, 1);
                    break;
            }
        }
        // Emptied so that a "dropped the picture" from an earlier case cannot satisfy the check
        // below.
        engine::Log::clear();
        // The short timeout of 300 ms keeps the slow cases quick.
        serve("http", 300);
        world->random().seed(3);
        start_downloader();
        run_until_idle();
        if (c.check) c.check(*downloader);
        expect_clean();
        // These two faults deliver bytes that are not a usable picture, and the refusal has to be
        // logged. A missing, empty or slow picture is not held to that message.
        if (c.fault == WidePicture || (c.fault == Garbage && c.path == "/inst/N.jpg")) {
            EXPECT_TRUE(engine::Log::contains("dropped the picture"));
        }
        world->destroy_immediate(downloader->game_object());
        server->stop();
        server.reset();
        prefs().set_string(game::keys::which_country, "");
    }
}

TEST_F(PromotionDownload, SecondCountryLookupStoresOnlyPakistan) {
    struct Case {
        // The text served at /json, the one path this test fills.
        const char* reply;  // null: the service fails
        const char* stored;
        bool error_logged;
    };
    // The third reply names Pakistan but lacks the country code, so the name is not at the
    // expected position and nothing is stored.
    const Case cases[] = {
        // Piece 7 is the country name in this service's reply.
        {R"({"ip":"127.0.0.1","country_code":"PK","country_name":"Pakistan"})", "Pakistan", false},
        {R"({"ip":"127.0.0.1","country_code":"DE","country_name":"Germany"})", "", false},
        {R"({"ip":"127.0.0.1","country_name":"Pakistan"})", "", false},
        {nullptr, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply ? c.reply : "error");
        // With a null reply the map stays empty, and the server answers 404.
        files.clear();
        if (c.reply) files["/json"] = {File::Body, c.reply};
        engine::Log::clear();
        serve();
        prefs().set_string(game::keys::which_country, "");
        engine::GameObject& o = world->create("Geo");
        // The lookup runs on its own here, without the downloader that would ask the first service
        // before it.
        o.add_component<game::GeoData>();
        const auto give_up = std::chrono::steady_clock::now() + 10s;
        // Nothing is pending before the component has sent its request, so the loop also waits for
        // the first hit. Otherwise it could end before the lookup began.
        while (hits == 0 || engine::net::Http::instance().pending() > 0) {
            if (std::chrono::steady_clock::now() > give_up) break;
            engine::net::Http::instance().poll();
            world->step(1.0f / 60);
            std::this_thread::sleep_for(1ms);
        }
        // Two more frames let the component take in an answer that arrived with the last poll.
        frames(2);
        EXPECT_EQ(prefs().get_string(game::keys::which_country), c.stored);
        EXPECT_EQ(engine::Log::contains("Done with Error: "), c.error_logged);
        world->destroy_immediate(o);
        server->stop();
        server.reset();
        // The wait above relies on hits being 0 at the start of a case; a count left over would
        // end it too soon.
        hits = 0;
    }
}

TEST_F(PromotionDownload, PlainHttpOnlyWhenTheCommandLineAllowedIt) {
    serve("http");
    game::promo::PromoConfig c = game::promo::config();
    // Has to follow serve, which switches this on for http.
    c.loopback_http = false;  // the address came from the content file, not the command line
    game::promo::set_config(c);
    start_downloader();
    run_until_idle();
    // The refusal comes before the connection, so the server sees no request at all, the country
    // lookups included.
    EXPECT_EQ(hits, 0);
    EXPECT_EQ(downloader->get_inst_link(1), "");
    EXPECT_TRUE(engine::Log::contains("promotion: refused"));
}

// Pictures are kept at the size they are drawn: an icon at 256 px (one of 2048 px is refused
// from its header, a few kilobytes that would unpack to 16 MB), an interstitial at the
// screen's size (a larger one is scaled down to it).
TEST_F(PromotionDownload, PicturesAreKeptAtTheSizeTheyAreDrawn) {
    for (int n = 1; n <= 8; ++n)
        files["/inst/" + std::to_string(n) + ".jpg"] = {File::Body, png(1600, 1000)};
    files["/studio/hill-shooter.jpg"] = {File::Body, png(2048, 2048)};
    files["/studio/desert-ops.jpg"] = {File::Body, png(400, 300)};
    serve();
    engine::Log::clear();
    Get_Data_From_Server& d = start_downloader();
    run_until_idle();
    ASSERT_TRUE(d.get_inst_image(1));
    EXPECT_EQ(d.get_inst_image(1)->width, 1280);  // the screen is 1280x800
    EXPECT_EQ(d.get_inst_image(1)->height, 800);
    EXPECT_TRUE(engine::Log::contains("was scaled down from 1600x1000 to 1280x800"));
    EXPECT_FALSE(d.native_images[1]);
    EXPECT_NE(d.native_links[1], "");  // the page came all the same
    EXPECT_TRUE(engine::Log::contains("dropped the picture"));
    EXPECT_TRUE(engine::Log::contains("2048x2048 is too large for its place of 256x256"));
    ASSERT_TRUE(d.native_images[2]);
    EXPECT_EQ(d.native_images[2]->width, 256);
    EXPECT_EQ(d.native_images[2]->height, 192);
    expect_clean();
}

// Every file of the tree answers with a redirect to its copy under /moved, on this host or
// another. Each hop is held to the rule of the first address: https, or plain http to
// 127.0.0.1 when the command line gave it. A refused hop is never asked.
TEST_F(PromotionDownload, RedirectsAreHeldToTheRuleOfTheServer) {
    test_net::LocalServer plain;  // a plain http server with the same tree, counting its hits
    std::atomic<int> plain_hits{0};
    plain.routes().Get(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
        ++plain_hits;
        const auto tree = full_tree();
        auto it = tree.find(req.path.substr(std::string("/moved").size()));
        if (it == tree.end()) {
            res.status = 404;
            return;
        }
        res.set_content(it->second.body, "application/octet-stream");
    });
    plain.start();
    struct Case {
        const char* name;
        const char* scheme;
        std::function<std::string(int port)> target;  // the base the redirects point at
        bool followed;
    };
    const Case cases[] = {
        {"within the host", "http", [](int) { return std::string(); }, true},
        {"to another loopback host", "http",
         [](int port) { return "http://127.0.0.2:" + std::to_string(port); }, false},
        {"to another name for the host", "http",
         [](int port) { return "http://localhost:" + std::to_string(port); }, false},
        {"from https down to plain http", "https", [&plain](int) { return plain.url(""); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Log::clear();
        serve(c.scheme, 1000);
        hits = 0;
        plain_hits = 0;
        files.clear();
        for (const auto& [path, file] : full_tree()) {
            files["/moved" + path] = file;
            files[path] = {File::Redirect, c.target(server->port()) + "/moved" + path};
        }
        world->random().seed(11);
        Get_Data_From_Server& d = start_downloader();
        run_until_idle();
        EXPECT_EQ(plain_hits.load(), 0);
        if (c.followed) {
            EXPECT_EQ(prefs().get_string(game::keys::which_country), "Germany");
            EXPECT_EQ(d.get_inst_link(1).find(kStore), 0u);
            EXPECT_TRUE(d.get_inst_image(1));
            EXPECT_TRUE(d.native_images[1]);
        } else {
            // Only the first hops reached the server; nothing came from where they pointed.
            EXPECT_EQ(prefs().get_string(game::keys::which_country), "Pakistan");
            EXPECT_EQ(d.get_inst_link(1), "");
            EXPECT_FALSE(d.get_inst_image(1));
            EXPECT_EQ(d.native_game_id[1], "");
            EXPECT_TRUE(engine::Log::contains("not followed"));
        }
        world->destroy_immediate(d.game_object());
        server->stop();
        server.reset();
        cert.reset();
        prefs().set_string(game::keys::which_country, "");
    }
}

// Each time the icon ad is enabled it asks for one more native promotion, until five icons
// have come.
TEST_F(PromotionDownload, TheIconAdAsksForOneMorePromotionEachTimeItIsEnabled) {
    serve();
    start_downloader();
    run_until_idle();
    // The two promotions fetched at start fill slots 1 and 2, so the icon ad begins with slot 3.
    ASSERT_EQ(downloader->NativeGamesDownloaded, 3);
    engine::GameObject& icon = world->create("IconAd");
    // Inactive before the component is added, so that it is first enabled inside the loop, where
    // the pages are counted.
    icon.set_active(false);
    icon.add_component<game::native_icon_ad>();
    struct Step {
        int downloaded;  // NativeGamesDownloaded after it
        int pages;       // native pages asked for
    };
    // Three enablings fill slots 3, 4 and 5 and bring the number to 6. The fourth finds five
    // promotions there and asks for no page.
    for (const Step& step : {Step{4, 1}, Step{5, 1}, Step{6, 1}, Step{6, 0}}) {
        // Taken before each step, because the count already includes the pages of the start and of
        // earlier steps.
        const int pages = page_hits;
        icon.set_active(true);
        run_until_idle();
        icon.set_active(false);
        EXPECT_EQ(downloader->NativeGamesDownloaded, step.downloaded);
        EXPECT_EQ(page_hits - pages, step.pages);
    }
    EXPECT_TRUE(downloader->native_images[5]);
    // The fourth id, coast-studio, has a single "-" and so comes from a path with an empty folder.
    EXPECT_EQ(downloader->native_names[4], "Coast");
}

// Five taps on the hidden corner of the main menu show the text field and fetch the unlock
// text; only that text, typed in, switches release mode on. Outside Pakistan the corner is
// not there.
TEST_F(PromotionDownload, TheHiddenUnlockTakesTheServersTextAfterFiveTaps) {
    serve();
    // The corner, the field and the button belong to the game's real main menu, so this test needs
    // the shipped scenes.
    use_shipped_content();
    engine::EngineSystems systems(*world, true);
    // The flag is static, and a value left by another test would make the check after the wrong
    // text fail.
    game::read_date::dev_release = false;
    const char* kCorner = "MenuCanvas/MainPanel/SuperMode";
    const char* kField = "MenuCanvas/MainPanel/SuperMode/UnlockField";
    const char* kSubmit = "MenuCanvas/MainPanel/SuperMode/SubmitButton";
    // A path that leads nowhere counts as not shown, and an object under an inactive parent does
    // too.
    auto shown = [&](const char* path) {
        engine::GameObject* o = world->find(path);
        return o != nullptr && o->active_in_hierarchy();
    };
    auto tap = [&](const char* path) {
        ASSERT_TRUE(systems.input().script().tap_object(path)) << path;
        // A few frames let the press and the release go through before the next tap, so that the
        // taps count one by one.
        frames(3);
    };
    // The country is set before the menu is loaded, since that is when the corner is shown or left
    // out.
    prefs().set_string("which_country", "Germany");
    load("main_menu");
    frames(2);
    EXPECT_FALSE(shown(kCorner));

    prefs().set_string("which_country", "Pakistan");
    load("main_menu");
    frames(2);
    ASSERT_TRUE(shown(kCorner));
    for (int i = 0; i < 4; ++i)
        tap(kCorner);
    EXPECT_FALSE(shown(kField));
    // Four taps must not even fetch the text; the request goes out with the fifth.
    EXPECT_EQ(hits, 0);
    tap(kCorner);
    ASSERT_TRUE(shown(kField));
    ASSERT_TRUE(shown(kSubmit));
    auto* unlock = world->find(kCorner)->get_component<game::supermode>();
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    // The answer arrives some frames after the field appears, and text submitted before that would
    // have nothing to match.
    while (unlock->recived_string.empty() && std::chrono::steady_clock::now() < give_up) {
        frames(1);
        std::this_thread::sleep_for(1ms);
    }
    // The server's closing line break is gone, so the typed text can match exactly.
    EXPECT_EQ(unlock->recived_string, "open-sesame");

    // The tap puts the cursor in the field, where the typed text then goes.
    tap(kField);
    // One letter short, so a comparison that accepted a mere beginning would show up here.
    systems.input().input().text_input("open-sesam");
    frames(2);
    tap(kSubmit);
    EXPECT_FALSE(game::read_date::dev_release);
    EXPECT_EQ(prefs().get_int("dev_rel"), 0);
    tap(kField);
    // The field keeps its text after the failed try, so this single letter completes it to
    // "open-sesame".
    systems.input().input().text_input("e");
    frames(2);
    tap(kSubmit);
    EXPECT_TRUE(game::read_date::dev_release);
    // The unlock is stored as well as set in the running game.
    EXPECT_EQ(prefs().get_int("dev_rel"), 1);
    EXPECT_FALSE(shown(kField));
    EXPECT_FALSE(shown(kSubmit));
    // Static, so it is put back for the tests that follow in this process.
    game::read_date::dev_release = false;
}

}  // namespace
}  // namespace gametest
