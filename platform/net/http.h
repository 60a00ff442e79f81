#pragma once
// HTTP GET of text and pictures for the game's online parts (the ad order file, the makers'
// promotions). Requests run on libcurl's multi interface and advance only in poll(), called
// once a frame on the main thread; callbacks run inside poll(). No thread of our own.
// Every request has a time limit, a size limit and a redirect limit, and TLS is verified.
//
// Which addresses a request may reach: https to any host, or plain http to 127.0.0.1 when the
// request allows it (an address given on the command line, a test's own server). The rule is
// checked for the first address and again for every redirect before it is followed: the
// client follows redirects itself, one hop at a time, and a hop the rule refuses ends the
// request (status Failed) without a byte sent to the address it named.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net/picture_decode.h"

namespace engine::net {

struct Request {
    std::string url;
    std::chrono::milliseconds timeout{10000};
    // A reply larger than this is dropped (status TooBig) with a log line.
    std::size_t max_bytes = 8u << 20;
    int max_redirects = 3;
    // Extra certificate authority file for TLS (tests with their own certificate); empty:
    // the system's store.
    std::string ca_file;
    // Plain http to 127.0.0.1 (any port) is allowed too; everything else must be https.
    bool loopback_http = false;
};

// The address rule above: scheme://host[:port][/...], https with a host, or http to
// 127.0.0.1 when `loopback_http`; no user part, no blanks or control bytes. False with `why`.
bool address_allowed(std::string_view url, bool loopback_http, std::string& why);

struct Reply {
    enum class Status {
        Ok,         // a 2xx answer; `body` holds it
        HttpError,  // the server answered with another code (`code`)
        TooBig,     // over `max_bytes`
        TimedOut,   // no full answer within `timeout`
        Failed,     // no connection, TLS refused, too many redirects, bad address...
        Offline,    // not sent: the device is offline
        Cancelled,
    };
    Status status = Status::Failed;
    long code = 0;
    std::string body;
    std::string error;  // a short reason for the log
    bool ok() const { return status == Status::Ok; }
};

using RequestId = unsigned;
using Callback = std::function<void(const Reply&)>;
// `picture` is set exactly when `reply.ok()`; it lives for the call only (move from it). A body
// that is not a picture, or one too large for its place (picture_decode.h), is status Failed
// with the reason in `reply.error`, which begins "refused the picture".
using PictureCallback = std::function<void(const Reply& reply, Texture* picture)>;
constexpr int kMaxPictureSide = 2048;

class Http {
  public:
    Http();
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // Starts a GET; `done` runs exactly once, inside a later poll() (never inside get()).
    RequestId get(Request request, Callback done);
    // A GET whose body is decoded as a picture (PNG, JPEG...) before `done` runs: on the
    // client's picture worker, not in poll(), and kept no larger than `fit` (each side at most
    // kMaxPictureSide). `done` runs in a poll() after the decode.
    RequestId get_picture(Request request, PictureCallback done,
                          PictureFit fit = {kMaxPictureSide, kMaxPictureSide});
    // `done` of a cancelled request runs with status Cancelled at the next poll(); a finished
    // one whose callback has not run yet is cancelled too. Unknown ids are ignored.
    void cancel(RequestId id);
    // Advances every transfer without blocking and runs the callbacks of finished ones.
    // Requests still open when the client goes are dropped without their callbacks.
    void poll();
    std::size_t pending() const;

    // Network reachability as the game sees it. Starts true; set false by --offline and by
    // tests; a real check may lower it later. Until set_online is called, online() follows
    // whether the machine has a network interface up besides loopback (looked at every few
    // seconds); once it is called, the value set holds.
    bool online() const;
    void set_online(bool online);

    // The process-wide client the game uses (made on first use).
    static Http& instance();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::net
