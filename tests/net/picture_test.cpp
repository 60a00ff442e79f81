// Downloaded pictures kept no larger than they are drawn: one within twice its place is
// decoded and scaled down to fit, a larger one is refused from its header with nothing
// decoded, and the decoding runs on the client's worker, so a poll only hands pictures over.

#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "platform/net/http.h"
#include "platform/net/picture_decode.h"
#include "platform/render/canvas.h"
#include "platform/render/image_io.h"
#include "platform/scene/log.h"
#include "tests/net/local_server.h"

namespace {

using engine::net::PictureFit;
using namespace std::chrono_literals;

std::string png(int w, int h) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 90);
    const std::string path = testing::TempDir() + "net_fit_" + std::to_string(getpid()) + ".png";
    std::string err;
    EXPECT_TRUE(engine::write_png_file(path, w, h, rgba, err)) << err;
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string jpeg(int w, int h) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<std::uint8_t>((i / 3) % 251);
    std::string out;
    stbi_write_jpg_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
        },
        &out, w, h, 3, rgb.data(), 80);
    return out;
}

// The signature and header chunk of a PNG only, saying `w` x `h`: a full decoder would find
// no pixels and fail, so a refusal for its size shows the header alone was read.
std::string png_header_only(std::uint32_t w, std::uint32_t h) {
    std::string b = png(4, 3).substr(0, 33);
    for (int i = 0; i < 4; ++i) {
        b[16 + static_cast<std::size_t>(i)] = static_cast<char>((w >> (24 - 8 * i)) & 0xff);
        b[20 + static_cast<std::size_t>(i)] = static_cast<char>((h >> (24 - 8 * i)) & 0xff);
    }
    return b;
}

TEST(PictureFitting, EachPictureIsKeptAtItsPlaceOrRefused) {
    const PictureFit icon{256, 256}, screen{1280, 800};
    struct Case {
        const char* name;
        std::string bytes;
        PictureFit fit;
        bool ok;
        int width, height;  // kept
        const char* says;   // a part of the note or refusal ("" none)
    };
    const std::vector<Case> cases = {
        {"a small icon", png(64, 64), icon, true, 64, 64, ""},
        {"an icon at its size", png(256, 256), icon, true, 256, 256, ""},
        {"an icon twice its size", png(512, 512), icon, true, 256, 256,
         "scaled down from 512x512 to 256x256"},
        {"a wide icon", png(400, 100), icon, true, 256, 64, "scaled down from 400x100 to 256x64"},
        // The case that cost 122 MB: a few kilobytes that unpack to 2048x2048.
        {"a 2048 icon", png(2048, 2048), icon, false, 0, 0,
         "2048x2048 is too large for its place of 256x256 (read from its header; nothing decoded)"},
        {"one pixel past twice", png(513, 8), icon, false, 0, 0, "513x8 is too large"},
        {"an interstitial of a larger screen", jpeg(1920, 1080), screen, true, 1280, 720,
         "scaled down from 1920x1080 to 1280x720"},
        {"an interstitial of the screen's size", jpeg(1280, 800), screen, true, 1280, 800, ""},
        {"a header of 8000x8000 and nothing more", png_header_only(8000, 8000), screen, false, 0, 0,
         "8000x8000 is too large for its place of 1280x800 (read from its header"},
        {"a header of 2x2 and nothing more", png_header_only(2, 2), screen, false, 0, 0,
         "not a picture ("},
        {"not a picture", "<html>no</html>", icon, false, 0, 0, "its header cannot be read"},
        {"nothing", "", icon, false, 0, 0, "no picture data"},
        {"no place", png(8, 8), PictureFit{0, 0}, false, 0, 0, "no place to draw it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Texture out;
        std::string why;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        EXPECT_EQ(engine::net::decode_fitted(bytes, c.bytes.size(), c.fit, out, why), c.ok) << why;
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        if (std::string(c.says).empty()) {
            EXPECT_EQ(why, "");
        }
        if (!c.ok) {
            EXPECT_TRUE(out.rgba.empty());
            continue;
        }
        EXPECT_EQ(out.width, c.width);
        EXPECT_EQ(out.height, c.height);
        // What stays in memory is the picture at its place, never the one that came.
        EXPECT_EQ(out.rgba.size(), static_cast<std::size_t>(c.width) * c.height * 4);
    }
}

TEST(PictureFitting, ShrinkingAveragesThePixelsEachOneCovers) {
    // 4x2 of two columns pairs: left half black, right half white, alpha full.
    std::vector<std::uint8_t> src;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            for (std::uint8_t v : {std::uint8_t(x < 2 ? 0 : 255), std::uint8_t(x < 2 ? 0 : 255),
                                   std::uint8_t(x < 2 ? 0 : 255), std::uint8_t(255)})
                src.push_back(v);
    struct Case {
        int w, h;
        std::vector<std::uint8_t> expected;
    };
    const std::vector<Case> cases = {
        {2, 1, {0, 0, 0, 255, 255, 255, 255, 255}},
        {1, 1, {128, 128, 128, 255}},
        {4, 2, src},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        std::vector<std::uint8_t> out;
        engine::net::shrink_rgba(src.data(), 4, 2, c.w, c.h, out);
        EXPECT_EQ(out, c.expected);
    }
}

// Through the client: the decode happens on the worker, the picture or the refusal comes in
// a later poll, and a picture still decoding counts as pending.
TEST(PictureFitting, TheClientDeliversFittedPicturesFromItsWorker) {
    for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        unsetenv(v);
    engine::Log::set_echo(false);
    engine::Log::clear();
    const std::string big_icon = png(2048, 2048), wide = jpeg(1920, 1080);
    test_net::LocalServer server;
    server.routes().Get("/icon.png",
                        [&](const auto&, auto& res) { res.set_content(big_icon, "image/png"); });
    server.routes().Get("/inst.jpg",
                        [&](const auto&, auto& res) { res.set_content(wide, "image/jpeg"); });
    server.start();
    engine::net::Http http;
    http.set_online(true);
    struct Case {
        const char* path;
        PictureFit fit;
        bool ok;
        int width, height;
        const char* line;
    };
    for (const Case& c :
         {Case{"/icon.png", {256, 256}, false, 0, 0, "refused the picture: 2048x2048"},
          Case{"/inst.jpg", {1280, 800}, true, 1280, 720, "was scaled down"}}) {
        SCOPED_TRACE(c.path);
        engine::net::Request req;
        req.url = server.url(c.path);
        req.loopback_http = true;
        std::optional<engine::net::Reply> got;
        int width = 0, height = 0;
        http.get_picture(
            req,
            [&](const engine::net::Reply& r, engine::Texture* picture) {
                got = r;
                if (picture) {
                    width = picture->width;
                    height = picture->height;
                }
            },
            c.fit);
        const auto give_up = std::chrono::steady_clock::now() + 20s;
        while (!got && std::chrono::steady_clock::now() < give_up) {
            EXPECT_EQ(http.pending(), 1u);
            http.poll();
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(got->ok(), c.ok) << got->error;
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_TRUE(engine::Log::contains(c.line));
        EXPECT_EQ(http.pending(), 0u);
    }
}

}  // namespace
