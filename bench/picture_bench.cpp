// Promotion pictures arriving while the frames run, from a server of the benchmark's own on
// 127.0.0.1: eight interstitials of 1920x1080 (scaled down to a 1280x800 screen), five icons
// of 2048x2048 (a few kilobytes each, refused from the header) and five of 400x400 (scaled
// down to 256). Reported: the slowest poll() of the client while they come - the frame's
// share of the work, which must stay far under a 16.7 ms frame - as wall time and as the
// frame thread's processor time (a loaded machine stretches the first, not the second), and
// for comparison the slowest of the same pictures decoded on the frame.
//
//   build/bench/picture_bench

#include <benchmark/benchmark.h>
#include <stb_image_write.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/http.h"
#include "platform/net/picture_decode.h"
#include "platform/scene/log.h"
#include "tests/net/local_server.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string encode(int w, int h, bool as_jpeg) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = as_jpeg ? static_cast<std::uint8_t>((i / 4) % 253) : 120;
    std::string out;
    auto put = [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
    };
    if (as_jpeg)
        stbi_write_jpg_to_func(put, &out, w, h, 4, rgba.data(), 85);
    else
        stbi_write_png_to_func(put, &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

// The frame thread's own processor time, which a loaded machine's waits do not inflate.
double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Picture {
    std::string path;
    engine::net::PictureFit fit;
};

void PicturesArrivingWhileFramesRun(benchmark::State& state) {
    engine::Log::set_echo(false);
    const std::string inst = encode(1920, 1080, true), huge_icon = encode(2048, 2048, false),
                      icon = encode(400, 400, false);
    test_net::LocalServer server;
    server.routes().Get("/inst.jpg",
                        [&](const auto&, auto& res) { res.set_content(inst, "image/jpeg"); });
    server.routes().Get("/huge.png",
                        [&](const auto&, auto& res) { res.set_content(huge_icon, "image/png"); });
    server.routes().Get("/icon.png",
                        [&](const auto&, auto& res) { res.set_content(icon, "image/png"); });
    server.start();
    std::vector<Picture> pictures;
    for (int i = 0; i < 8; ++i)
        pictures.push_back({"/inst.jpg", {1280, 800}});
    for (int i = 0; i < 5; ++i) {
        pictures.push_back({"/huge.png", {256, 256}});
        pictures.push_back({"/icon.png", {256, 256}});
    }
    double slowest_poll = 0, slowest_cpu = 0, slowest_decode = 0;
    for (auto _ : state) {
        engine::net::Http http;
        http.set_online(true);
        int left = static_cast<int>(pictures.size());
        for (const Picture& p : pictures) {
            engine::net::Request r;
            r.url = server.url(p.path);
            r.loopback_http = true;
            http.get_picture(
                r, [&](const engine::net::Reply&, engine::Texture*) { --left; }, p.fit);
        }
        while (left > 0) {
            const auto t0 = Clock::now();
            const double c0 = thread_cpu_ms();
            http.poll();
            slowest_poll = std::max(
                slowest_poll, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            slowest_cpu = std::max(slowest_cpu, thread_cpu_ms() - c0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the rest of a frame
        }
    }
    // The same pictures decoded where the frame would have had to wait for them.
    for (const Picture& p : pictures) {
        const std::string& bytes = p.path == "/inst.jpg"   ? inst
                                   : p.path == "/huge.png" ? huge_icon
                                                           : icon;
        engine::Texture out;
        std::string why;
        const auto t0 = Clock::now();
        engine::net::decode_fitted(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                   bytes.size(), p.fit, out, why);
        slowest_decode = std::max(
            slowest_decode, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    state.counters["slowest_poll_ms"] = slowest_poll;
    state.counters["slowest_poll_cpu_ms"] = slowest_cpu;
    state.counters["one_decode_on_the_frame_ms"] = slowest_decode;
    state.counters["pictures"] = static_cast<double>(pictures.size());
}
BENCHMARK(PicturesArrivingWhileFramesRun)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
