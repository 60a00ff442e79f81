// The HTTP client against a server of the test's own on 127.0.0.1: replies, limits, refusals,
// TLS with a certificate made here, cancel, offline, and pictures.

#include "platform/net/http.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/render/canvas.h"
#include "platform/render/image_io.h"
#include "platform/scene/log.h"
#include "tests/net/local_server.h"

namespace {

using engine::net::Http;
using engine::net::Reply;
using engine::net::Request;
using Status = Reply::Status;
using namespace std::chrono_literals;

// Runs the HTTP client against a local server whose routes play the part of good, oversized,
// silent and misleading sites. SetUp registers the routes and then starts the server; a test sends
// a request with http.get, and the callback comes later, from inside http.poll, which the test
// calls over and over like a game loop. fetch() wraps that round trip for one request and checks
// that the callback came once and not during get(). Handlers run on the server's side while the
// test polls, so the hit counter they share is atomic.
std::string png_bytes(int w, int h) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 200);
    const std::string path = testing::TempDir() + "net_picture.png";
    std::string err;
    EXPECT_TRUE(engine::write_png_file(path, w, h, rgba, err)) << err;
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class HttpTest : public testing::Test {
  protected:
    void SetUp() override {
        // Nothing in these tests may leave the machine, a proxy included.
        for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            unsetenv(v);
        engine::Log::set_echo(false);
        engine::Log::clear();
        http.set_online(true);
        auto& r = server.routes();
        r.Get("/hello", [](const auto&, auto& res) { res.set_content("hello", "text/plain"); });
        r.Get("/count", [this](const auto&, auto& res) {
            ++hits;
            res.set_content("counted", "text/plain");
        });
        r.Get("/big", [](const auto&, auto& res) {
            res.set_content(std::string(20u << 20, 'x'), "application/octet-stream");
        });
        // No declared length: only the bytes as they come tell the size.
        r.Get("/big-chunked", [](const auto&, auto& res) { chunked(res, 20u << 20); });
        r.Get("/endless", [](const auto&, auto& res) { chunked(res, ~std::size_t{0}); });
        r.Get("/silent", [this](const auto&, auto& res) {
            server.hold();
            res.set_content("late", "text/plain");
        });
        r.Get("/loop", [this](const auto&, auto& res) { res.set_redirect(server.url("/loop")); });
        r.Get("/to-file", [](const auto&, auto& res) { res.set_redirect("file:///etc/passwd"); });
        r.Get("/to-hello",
              [this](const auto&, auto& res) { res.set_redirect(server.url("/hello")); });
        r.Get("/jump", [this](const auto&, auto& res) {
            std::lock_guard lock(jump_mutex);
            res.status = 302;
            res.set_header("Location", jump);
        });
        // Three hops on the same host, and a chain that leaves it at its second hop (/jump).
        r.Get("/a", [](const auto&, auto& res) { res.set_redirect("/b"); });
        r.Get("/b", [](const auto&, auto& res) { res.set_redirect("/c"); });
        r.Get("/c", [this](const auto&, auto& res) { res.set_redirect(server.url("/count")); });
        r.Get("/a-out", [](const auto&, auto& res) { res.set_redirect("/jump"); });
        r.Get("/picture.png",
              [](const auto&, auto& res) { res.set_content(png_bytes(4, 3), "image/png"); });
        r.Get("/wide.png",
              [](const auto&, auto& res) { res.set_content(png_bytes(20000, 1), "image/png"); });
        r.Get("/not-a-picture.png", [](const auto&, auto& res) {
            res.set_content("<html>certainly not</html>", "image/png");
        });
        server.start();
    }

    static void chunked(httplib::Response& res, std::size_t total) {
        res.set_chunked_content_provider(
            "application/octet-stream",
            [total, sent = std::size_t{0}](std::size_t, httplib::DataSink& sink) mutable {
                static const std::string block(64 * 1024, 'y');
                // The provider is called again for each block, and `sent` lives in the mutable
                // lambda between the calls. 20 MiB is 320 blocks of 64 KiB, after which done()
                // ends the reply.
                if (sent >= total) {
                    sink.done();
                    return true;
                }
                sent += block.size();
                return sink.write(block.data(), block.size());
            });
    }

    // Polls as a frame loop would (with a short pause standing in for the frame) until the
    // request's callback ran; counts the polls.
    Reply fetch(Request req, int* polls = nullptr) {
        std::optional<Reply> got;
        int calls = 0;
        http.get(std::move(req), [&](const Reply& r) {
            ++calls;
            got = r;
        });
        EXPECT_FALSE(got) << "the callback ran inside get()";
        const int n = poll_until([&] { return got.has_value(); });
        if (polls) *polls = n;
        // A few more frames: the callback never runs twice.
        for (int i = 0; i < 5; ++i)
            http.poll();
        EXPECT_EQ(calls, 1);
        // When no reply came, poll_until has already failed the test; the default Reply lets the
        // caller go on instead of reading an empty optional.
        return got.value_or(Reply{});
    }

    template <typename Done>
    int poll_until(Done done) {
        // The steady clock is not moved by changes to the system time. The limit turns a lost
        // callback into a failed check instead of a hung run.
        const auto give_up = std::chrono::steady_clock::now() + 20s;
        int n = 0;
        while (!done() && std::chrono::steady_clock::now() < give_up) {
            http.poll();
            ++n;
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_TRUE(done()) << "no reply in 20 s";
        return n;
    }

    Request at(const std::string& path, std::chrono::milliseconds timeout = 5s) {
        Request r;
        r.url = server.url(path);
        r.timeout = timeout;
        r.loopback_http = true;  // the test's own server is plain http on 127.0.0.1
        return r;
    }

    void jump_to(std::string location) {
        std::lock_guard lock(jump_mutex);
        jump = std::move(location);
    }

    std::mutex jump_mutex;
    std::string jump;  // where /jump sends the client
    test_net::LocalServer server;
    Http http;
    std::atomic<int> hits{0};
};

TEST_F(HttpTest, TextAndErrorReplies) {
    Reply ok = fetch(at("/hello"));
    EXPECT_EQ(ok.status, Status::Ok);
    EXPECT_EQ(ok.code, 200);
    EXPECT_EQ(ok.body, "hello");

    Reply missing = fetch(at("/nothing-here"));
    EXPECT_EQ(missing.status, Status::HttpError);
    EXPECT_EQ(missing.code, 404);
    EXPECT_FALSE(missing.ok());

    Reply moved = fetch(at("/to-hello"));
    EXPECT_EQ(moved.status, Status::Ok);
    EXPECT_EQ(moved.body, "hello");
    EXPECT_EQ(http.pending(), 0u);
}

TEST_F(HttpTest, RepliesOverTheSizeLimitAreDroppedAsTheyArrive) {
    struct Case {
        const char* path;
        std::size_t limit;
    };
    // The endless reply would end only with the time limit if the size were checked at the end.
    for (const Case& c :
         {Case{"/big", 8u << 20}, Case{"/big-chunked", 8u << 20}, Case{"/endless", 256u << 10}}) {
        // Cleared per row, or the message from the first reply would satisfy the check for the
        // later ones.
        engine::Log::clear();
        Request req = at(c.path, 20s);
        req.max_bytes = c.limit;
        Reply r = fetch(req);
        EXPECT_EQ(r.status, Status::TooBig) << c.path << ": " << r.error;
        EXPECT_TRUE(r.body.empty()) << c.path;
        EXPECT_TRUE(engine::Log::contains("dropped the reply")) << c.path;
    }
}

TEST_F(HttpTest, ASilentServerTimesOutWhileTheFramesGoOn) {
    int polls = 0;
    Reply r = fetch(at("/silent", 300ms), &polls);
    EXPECT_EQ(r.status, Status::TimedOut) << r.error;
    // A poll that waited on the server would leave room for a handful of frames at most.
    EXPECT_GT(polls, 30);
}

TEST_F(HttpTest, RefusesWhatIsNotTheWeb) {
    Reply loop = fetch(at("/loop"));
    EXPECT_EQ(loop.status, Status::Failed);

    Reply to_file = fetch(at("/to-file"));
    EXPECT_EQ(to_file.status, Status::Failed);
    EXPECT_TRUE(to_file.body.empty());

    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/",
                            "127.0.0.1/hello", ""}) {
        Request req;
        req.url = url;
        req.loopback_http = true;
        Reply r = fetch(req);
        EXPECT_EQ(r.status, Status::Failed) << url;
        EXPECT_TRUE(r.body.empty()) << url;
    }
}

// The first address and every redirect obey one rule: https, or plain http to 127.0.0.1 when
// the request allows it. A refused hop is never asked: the server below counts what reaches
// it, and "localhost" or a user part would reach it if the client followed them.
TEST_F(HttpTest, EveryRedirectIsHeldToTheAddressRule) {
    const std::string port = std::to_string(server.port());
    struct Case {
        const char* name;
        std::string location;
        bool followed;
    };
    const std::vector<Case> cases = {
        {"same host, absolute", server.url("/count"), true},
        {"same host, relative", "/count", true},
        {"same host, upper-case scheme", "HTTP://127.0.0.1:" + port + "/count", true},
        {"another loopback host", "http://127.0.0.2:" + port + "/count", false},
        {"a name for the same host", "http://localhost:" + port + "/count", false},
        {"the same host in IPv6", "http://[::1]:" + port + "/count", false},
        {"a user part", "http://x@127.0.0.1:" + port + "/count", false},
        {"a host that begins like ours", "http://127.0.0.1.example:" + port + "/count", false},
        {"scheme-relative elsewhere", "//127.0.0.2:" + port + "/count", false},
        {"a file", "file:///etc/passwd", false},
        {"another protocol", "ftp://127.0.0.1:" + port + "/count", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hits = 0;
        engine::Log::clear();
        jump_to(c.location);
        Reply r = fetch(at("/jump"));
        if (c.followed) {
            EXPECT_EQ(r.status, Status::Ok) << r.error;
            EXPECT_EQ(r.body, "counted");
            EXPECT_EQ(hits.load(), 1);
        } else {
            EXPECT_EQ(r.status, Status::Failed);
            EXPECT_TRUE(r.body.empty());
            EXPECT_EQ(hits.load(), 0);
            EXPECT_TRUE(engine::Log::contains("not followed")) << r.error;
        }
    }
}

// The rule is checked at every hop, not only the first: a chain that leaves the host late is
// cut where it leaves, and one that stays is followed to its end within the redirect limit.
TEST_F(HttpTest, ALongChainIsCheckedAtEachHop) {
    jump_to("http://localhost:" + std::to_string(server.port()) + "/count");
    Reply ok = fetch(at("/a"));
    EXPECT_EQ(ok.status, Status::Ok) << ok.error;
    EXPECT_EQ(hits.load(), 1);

    Reply out = fetch(at("/a-out"));
    EXPECT_EQ(out.status, Status::Failed);
    EXPECT_EQ(hits.load(), 1);

    Request one = at("/a");
    one.max_redirects = 2;  // a, b, c, count: three hops
    EXPECT_EQ(fetch(one).status, Status::Failed);
    EXPECT_EQ(hits.load(), 1);
}

// From https a redirect to plain http is refused, even to 127.0.0.1, unless the request
// allows plain http there; the plain server counts what reaches it.
TEST_F(HttpTest, HttpsDoesNotFallToPlainHttp) {
    test_net::SelfSigned cert;
    test_net::LocalServer tls(cert.cert, cert.key);
    tls.routes().Get("/down",
                     [this](const auto&, auto& res) { res.set_redirect(server.url("/count")); });
    tls.routes().Get("/across", [&tls](const auto&, auto& res) {
        res.set_redirect(tls.url("/secure", "https"));
    });
    tls.routes().Get("/secure",
                     [](const auto&, auto& res) { res.set_content("sealed", "text/plain"); });
    tls.start();
    Request req;
    req.url = tls.url("/down", "https");
    req.ca_file = cert.cert;
    req.timeout = 5s;
    Reply refused = fetch(req);
    EXPECT_EQ(refused.status, Status::Failed);
    EXPECT_EQ(hits.load(), 0);
    EXPECT_TRUE(engine::Log::contains("plain http")) << refused.error;

    req.url = tls.url("/across", "https");
    Reply kept = fetch(req);
    EXPECT_EQ(kept.status, Status::Ok) << kept.error;
    EXPECT_EQ(kept.body, "sealed");

    // Plain http to 127.0.0.1 is not taken as a first address either without the allowance.
    Request plain = at("/count");
    plain.loopback_http = false;
    EXPECT_EQ(fetch(plain).status, Status::Failed);
    EXPECT_EQ(hits.load(), 0);
}

TEST_F(HttpTest, HttpsIsVerified) {
    test_net::SelfSigned cert;
    test_net::LocalServer tls(cert.cert, cert.key);
    tls.routes().Get("/secure",
                     [](const auto&, auto& res) { res.set_content("sealed", "text/plain"); });
    tls.start();
    Request req;
    req.url = tls.url("/secure", "https");
    req.timeout = 5s;

    Reply refused = fetch(req);
    EXPECT_EQ(refused.status, Status::Failed) << "a certificate no authority signed was taken";

    // Same server and same address as before, so the one difference is that this request names the
    // certificate as its authority. fetch() took a copy, which is why `req` can be used again.
    req.ca_file = cert.cert;
    Reply trusted = fetch(req);
    EXPECT_EQ(trusted.status, Status::Ok) << trusted.error;
    EXPECT_EQ(trusted.body, "sealed");
}

TEST_F(HttpTest, CancelRunsTheCallbackOnceWithCancelled) {
    std::vector<Status> held, quick;
    const auto waiting = http.get(at("/silent"), [&](const Reply& r) { held.push_back(r.status); });
    const auto answered =
        http.get(at("/hello"), [&](const Reply& r) { quick.push_back(r.status); });
    for (int i = 0; i < 3; ++i)
        http.poll();
    http.cancel(waiting);
    EXPECT_TRUE(held.empty()) << "the callback ran inside cancel()";
    // One poll has to be enough: cancel() leaves the callback to the next poll(), which hands over
    // the Cancelled reply although the server still holds the real one.
    http.poll();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0], Status::Cancelled);
    poll_until([&] { return quick.size() == 1; });
    http.cancel(answered);  // over and handed over: nothing left to cancel
    http.cancel(waiting);
    // An id this test was not given; like the finished and the cancelled one above, it must be
    // ignored without another callback.
    http.cancel(12345);
    for (int i = 0; i < 5; ++i)
        http.poll();
    EXPECT_EQ(held.size(), 1u);
    ASSERT_EQ(quick.size(), 1u);
    EXPECT_EQ(quick[0], Status::Ok);
    EXPECT_EQ(http.pending(), 0u);
}

TEST_F(HttpTest, CancelInsideAnotherCallbackStillReachesTheLaterOne) {
    std::vector<Status> got;
    engine::net::RequestId second = 0;
    http.get(at("/hello"), [&](const Reply& r) {
        got.push_back(r.status);
        // `second` is captured by reference and still 0 when this lambda is made. It is set before
        // the first poll(), and callbacks run in poll(), so the right id is read here. poll() must
        // bear a cancel() while it is handing out replies.
        http.cancel(second);
    });
    // Held by the server, so it cannot finish before the first one cancels it.
    second = http.get(at("/silent"), [&](const Reply& r) { got.push_back(r.status); });
    poll_until([&] { return got.size() == 2; });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], Status::Ok);
    EXPECT_EQ(got[1], Status::Cancelled);
}

TEST_F(HttpTest, OfflineSendsNothing) {
    http.set_online(false);
    EXPECT_FALSE(http.online());
    Reply r = fetch(at("/count"));
    // An offline request still gets its callback through poll(), and the zero hits show that it
    // was not sent and then discarded.
    EXPECT_EQ(r.status, Status::Offline);
    EXPECT_EQ(hits.load(), 0);
    http.set_online(true);
    EXPECT_EQ(fetch(at("/count")).status, Status::Ok);
    EXPECT_EQ(hits.load(), 1);
}

TEST_F(HttpTest, PicturesAreDecodedAndBadOnesRefused) {
    struct Case {
        const char* path;
        bool ok;
    };
    for (const Case& c : {Case{"/picture.png", true}, Case{"/wide.png", false},
                          Case{"/not-a-picture.png", false}, Case{"/nothing.png", false}}) {
        std::optional<Reply> got;
        int width = 0, height = 0;
        bool had_picture = false;
        http.get_picture(at(c.path), [&](const Reply& r, engine::Texture* picture) {
            got = r;
            had_picture = picture != nullptr;
            if (picture) {
                // The size is copied out inside the callback, so the test does not lean on the
                // texture living any longer.
                width = picture->width;
                height = picture->height;
            }
        });
        poll_until([&] { return got.has_value(); });
        ASSERT_TRUE(got) << c.path;
        // The wide and the false picture arrive with code 200, so ok() must reflect the decoding
        // too and not the HTTP exchange alone.
        EXPECT_EQ(got->ok(), c.ok) << c.path << ": " << got->error;
        EXPECT_EQ(had_picture, c.ok) << c.path;
        if (c.ok) {
            EXPECT_EQ(width, 4);
            EXPECT_EQ(height, 3);
        }
    }
}

}  // namespace
