/*
 * Runs HTTP GETs on one libcurl multi handle and hands the answers to callbacks from poll() and
 * nowhere else. A request passes the online test and the address rule in start(), becomes a
 * Transfer, may go through several hops in follow(), and ends as a Reply in `ready`. A picture
 * request waits in `decoding` in between, while a worker thread turns its bytes into pixels.
 * Refusals and cancels are delivered by poll() as well, so callers see one kind of ending. Apart
 * from the worker's own queue this state has no lock, so calls must come from one thread.
 */
#include "platform/net/http.h"

#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "platform/render/canvas.h"
#include "platform/scene/log.h"

namespace engine::net {
namespace {

constexpr const char* kProtocols = "http,https";
// How long a reachability answer stands before the interfaces are looked at again.
constexpr auto kReachabilityPeriod = std::chrono::seconds(5);

// These five are followed; another 3xx, 304 for one, is left to reply_of(), which reports it as
// HttpError.
bool is_redirect(long code) {
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

// Whether any interface besides loopback is up and running with an address.
bool interface_up() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return true;  // cannot tell: let the request find out
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        const unsigned flags = a->ifa_flags;
        // `ifa_addr` can be null for an interface without an address. IFF_UP says it is switched
        // on and IFF_RUNNING that it is operational, so a port without a cable may be up and still
        // not count.
        up = a->ifa_addr && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return up;
}

// The URL without its query, for log lines: a query may carry an account or a token.
std::string for_log(const std::string& url) {
    std::string s = url.substr(0, url.find_first_of("?#"));
    if (s.size() > 200) s.resize(200);
    return s;
}

}  // namespace

bool address_allowed(std::string_view url, bool loopback_http, std::string& why) {
    if (url.size() > 4096) return why = "address too long", false;
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        // Path and query are tested too. Some URL parsers read a backslash as a slash, which would
        // move the end of the host.
        if (c <= 0x20 || c >= 0x7f || ch == '\\')
            return why = "address with blanks, control or non-ASCII bytes", false;
    }
    const std::size_t sep = url.find("://");
    if (sep == std::string_view::npos) return why = "not a web address", false;
    std::string scheme(url.substr(0, sep));
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string_view rest = url.substr(sep + 3);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // The real host is what follows an @, so the split at the colon below could take part of the
    // user for it.
    if (authority.find('@') != std::string_view::npos) return why = "address with a user", false;
    const std::size_t colon = authority.rfind(':');
    const bool bracketed = !authority.empty() && authority.front() == '[';
    // An IPv6 host in brackets has colons of its own. [::1] ends in a bracket, so all of it is the
    // host; in [::1]:80 the last colon is the one before the port.
    const std::string_view host =
        colon == std::string_view::npos || (bracketed && authority.back() == ']')
            ? authority
            : authority.substr(0, colon);
    if (host.empty()) return why = "address without a host", false;
    // A shorter host means a colon was cut off, so a port must follow: a bare colon at the end is
    // refused.
    if (host.size() < authority.size()) {
        const std::string_view port = authority.substr(host.size() + 1);
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return why = "address with a bad port", false;
    }
    if (scheme == "https") return true;
    // Compared as text, so `localhost` or another spelling of loopback does not pass.
    if (scheme == "http" && loopback_http && host == "127.0.0.1") return true;
    if (scheme == "http")
        return why = loopback_http ? "plain http goes only to 127.0.0.1" : "plain http", false;
    return why = "not an http or https address", false;
}

struct Http::Impl {
    // One request on the wire, kept through all its redirects. libcurl holds pointers to this
    // struct and to `error`, so a Transfer must not move, nor be freed before its handle is
    // cleaned up.
    struct Transfer {
        RequestId id = 0;
        CURL* easy = nullptr;
        Callback done;
        std::string url;  // the address of the current hop
        std::string body;
        std::size_t max_bytes = 0;
        bool too_big = false;
        bool loopback_http = false;
        int redirects_left = 0;
        std::chrono::steady_clock::time_point deadline{};
        std::string refused;  // why a redirect was not followed
        // A picture request: its callback and place; the body goes to the worker as it is.
        std::shared_ptr<PictureCallback> picture;
        PictureFit fit;
        char error[CURL_ERROR_SIZE] = {};
    };
    struct Delivery {
        RequestId id = 0;
        Callback done;
        Reply reply;
    };

    // A picture whose bytes came and are with the worker.
    struct Decoding {
        RequestId id = 0;
        std::shared_ptr<PictureCallback> done;
        long code = 0;
        std::string url;
    };

    // Null when curl_multi_init() failed; start() then fails each request, so `transfers` stays
    // empty and poll() does not reach this handle.
    CURLM* multi = nullptr;
    // Held by pointer so that a growing vector leaves each Transfer where libcurl expects it.
    std::vector<std::unique_ptr<Transfer>> transfers;
    std::vector<Decoding> decoding;
    std::vector<PictureWorker::Result> decoded;  // reused by every poll
    PictureWorker pictures;
    // Finished, waiting for the next poll; `delivering` is the batch a poll is running.
    std::vector<Delivery> ready;
    std::vector<Delivery> delivering;
    std::size_t delivered = 0;  // how far through `delivering` the running poll is
    RequestId next = 1;
    bool online_set = false;
    bool online_value = true;
    mutable bool reachable = true;
    mutable std::chrono::steady_clock::time_point checked{};

    // Collects the body piece by piece. A piece that would pass the limit is dropped whole: with a
    // limit of 100 and 90 bytes held, 20 more set `too_big` and the body stays at 90. Returning
    // fewer bytes than were given tells libcurl to abort. The body of a redirect answer comes
    // through here too, under the same limit.
    static std::size_t write(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        if (t->body.size() + n > t->max_bytes) {
            t->too_big = true;
            return 0;  // libcurl stops the transfer with CURLE_WRITE_ERROR
        }
        if (t->body.empty()) {
            // Room for the declared length at once (it is within the limit, or libcurl would
            // have refused it): a picture is not copied again each time its buffer grows.
            curl_off_t length = -1;
            curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            if (length > 0 && static_cast<std::uint64_t>(length) <= t->max_bytes)
                t->body.reserve(static_cast<std::size_t>(length));
        }
        t->body.append(data, n);
        return n;
    }

    // Queues the ending without calling anything, which keeps callbacks out of get() and cancel().
    void finish(RequestId id, Callback done, Reply reply) {
        ready.push_back({id, std::move(done), std::move(reply)});
    }

    // Despite the name the caller hears of the failure in poll(), as with other endings. `code`
    // stays 0.
    void fail_now(RequestId id, Callback done, Reply::Status status, std::string why) {
        Reply r;
        r.status = status;
        r.error = std::move(why);
        finish(id, std::move(done), std::move(r));
    }

    // libcurl wants an easy handle out of the multi handle before it is cleaned up. The handle's
    // info goes with it, so reply_of() has to run first.
    void drop(Transfer& t) {
        curl_multi_remove_handle(multi, t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }

    // The reply of a transfer libcurl says is over.
    Reply reply_of(Transfer& t, CURLcode rc) {
        Reply r;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.code);
        const std::string reason = t.error[0] ? t.error : curl_easy_strerror(rc);
        // The order of the tests matters. A refused redirect is a completed transfer with CURLE_OK
        // and a 3xx code, and would otherwise pass for an HttpError. A body stopped by write()
        // ends with CURLE_WRITE_ERROR, so `too_big` is looked at before the general failure.
        if (!t.refused.empty()) {
            r.status = Reply::Status::Failed;
            r.error = t.refused;
        } else if (t.too_big || rc == CURLE_FILESIZE_EXCEEDED) {
            r.status = Reply::Status::TooBig;
            r.error = "reply larger than " + std::to_string(t.max_bytes) + " bytes";
            Log::info("http: dropped the reply of " + for_log(t.url) + ": " + r.error);
        } else if (rc == CURLE_OPERATION_TIMEDOUT) {
            r.status = Reply::Status::TimedOut;
            r.error = reason;
        } else if (rc != CURLE_OK) {
            r.status = Reply::Status::Failed;
            r.error = reason;
        } else if (r.code < 200 || r.code > 299) {
            r.status = Reply::Status::HttpError;
            r.error = "HTTP " + std::to_string(r.code);
        } else {
            r.status = Reply::Status::Ok;
            r.body = std::move(t.body);
        }
        if (!r.ok()) Log::info("http: GET " + for_log(t.url) + " failed: " + r.error);
        return r;
    }

    // Sets the handle up for the whole request; follow() later changes the address and the time
    // limits and leaves the rest in force. `t.deadline` must be set already, for set_time_left().
    // One option that fails makes the result false, and start() gives the request up.
    bool configure(Transfer& t, const Request& req) {
        CURL* e = t.easy;
        bool ok = curl_easy_setopt(e, CURLOPT_URL, req.url.c_str()) == CURLE_OK;
        // Only the web. libcurl follows no redirect: poll() checks each Location against the
        // address rule and starts the next hop itself.
        ok &= curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, kProtocols) == CURLE_OK;
        ok &= curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols) == CURLE_OK;
        ok &= curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
        ok &= set_time_left(t);
        ok &= curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
        ok &= curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
        if (!req.ca_file.empty()) {
            ok &= curl_easy_setopt(e, CURLOPT_CAINFO, req.ca_file.c_str()) == CURLE_OK;
        }
        // A declared length over the limit is refused before any of it comes; the write
        // callback holds the limit for replies that do not declare one.
        ok &= curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                               static_cast<curl_off_t>(req.max_bytes)) == CURLE_OK;
        ok &= curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::write) == CURLE_OK;
        ok &= curl_easy_setopt(e, CURLOPT_WRITEDATA, &t) == CURLE_OK;
        ok &= curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error) == CURLE_OK;
        // Keeps libcurl from using signals for its timeouts, as they act on the whole process.
        ok &= curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
        ok &= curl_easy_setopt(e, CURLOPT_USERAGENT, "sniper") == CURLE_OK;
        return ok;
    }

    // The request's time limit covers all its hops.
    static bool set_time_left(Transfer& t) {
        // At least 1 ms, because libcurl takes a transfer limit of 0 as no limit. With a timeout
        // of 10000 ms and 3200 used, the next hop gets 6800; at 50 ms past the deadline it gets 1.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            t.deadline - std::chrono::steady_clock::now());
        const long ms =
            static_cast<long>(std::max<std::chrono::milliseconds::rep>(1, left.count()));
        return curl_easy_setopt(t.easy, CURLOPT_TIMEOUT_MS, ms) == CURLE_OK &&
               curl_easy_setopt(t.easy, CURLOPT_CONNECTTIMEOUT_MS, ms) == CURLE_OK;
    }

    // A finished hop that answered with a redirect: true when the next hop was started on the
    // same handle. A hop the rule refuses, or one past the limit, is noted in `t.refused`.
    bool follow(Transfer& t, CURLcode rc) {
        long code = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
        if (rc != CURLE_OK || !is_redirect(code)) return false;
        char* location = nullptr;
        // libcurl gives the Location made absolute against the current address, so a relative one
        // can go through the address rule as well.
        curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
        if (location == nullptr) return false;  // a 3xx without a Location is the answer
        const std::string next_url = location;
        std::string why;
        // With `max_redirects` at 3, three redirects are followed and the fourth ends here; at 0
        // the first one does.
        if (t.redirects_left <= 0) {
            t.refused = "too many redirects";
        } else if (!address_allowed(next_url, t.loopback_http, why)) {
            t.refused = "redirect refused (" + why + ")";
            Log::info("http: " + for_log(t.url) + " redirects to " + for_log(next_url) +
                      ": not followed, " + why);
            return false;
        }
        if (!t.refused.empty()) return false;
        --t.redirects_left;
        // A finished handle starts again only when it is taken out of the multi handle and added
        // anew. Removing it also invalidates the message poll() is looking at, which is why poll()
        // copies the result code first.
        curl_multi_remove_handle(multi, t.easy);
        t.url = next_url;
        // What the redirect answer carried must not end up in front of the next hop's body.
        t.body.clear();
        t.too_big = false;
        t.error[0] = '\0';
        if (curl_easy_setopt(t.easy, CURLOPT_URL, t.url.c_str()) != CURLE_OK || !set_time_left(t) ||
            curl_multi_add_handle(multi, t.easy) != CURLM_OK) {
            curl_multi_add_handle(multi, t.easy);  // dropped with the usual steps
            t.refused = "cannot follow the redirect";
            return false;
        }
        return true;
    }

    RequestId start(Request req, Callback done, std::shared_ptr<PictureCallback> picture = {},
                    PictureFit fit = {}) {
        const RequestId id = next++;
        // A value given to set_online() wins over the look at the interfaces.
        if (!(online_set ? online_value : check_reachable())) {
            fail_now(id, std::move(done), Reply::Status::Offline, "offline");
            return id;
        }
        std::string why;
        if (!address_allowed(req.url, req.loopback_http, why)) {
            Log::info("http: refused " + for_log(req.url) + ": " + why);
            fail_now(id, std::move(done), Reply::Status::Failed, "address refused (" + why + ")");
            return id;
        }
        auto t = std::make_unique<Transfer>();
        t->id = id;
        t->done = std::move(done);
        t->picture = std::move(picture);
        t->fit = fit;
        t->url = req.url;
        t->max_bytes = req.max_bytes;
        t->loopback_http = req.loopback_http;
        t->redirects_left = std::max(0, req.max_redirects);
        t->deadline =
            std::chrono::steady_clock::now() + std::max(req.timeout, std::chrono::milliseconds(1));
        t->easy = curl_easy_init();
        // The handle joins the multi handle last, so on this path it is not in it and is cleaned
        // up directly, without drop().
        if (!t->easy || !multi || !configure(*t, req) ||
            curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
            if (t->easy) curl_easy_cleanup(t->easy);
            fail_now(id, std::move(t->done), Reply::Status::Failed, "cannot start the request");
            return id;
        }
        transfers.push_back(std::move(t));
        return id;
    }

    bool check_reachable() const {
        const auto now = std::chrono::steady_clock::now();
        // The zero time stands for never checked. A look at 100 s answers the calls before 105 s;
        // the next call after that looks again.
        if (checked == std::chrono::steady_clock::time_point{} ||
            now - checked >= kReachabilityPeriod) {
            reachable = interface_up();
            checked = now;
        }
        return reachable;
    }

    // Searches in the order a request moves: on the wire, at the worker, queued, then in the batch
    // being run. A request found in the first two places gets a new entry in `ready`; one already
    // queued keeps its place and gets a new reply.
    void cancel(RequestId id) {
        for (auto it = transfers.begin(); it != transfers.end(); ++it) {
            if ((*it)->id != id) continue;
            drop(**it);
            // Taken out before the erase destroys the Transfer that holds it.
            Callback done = std::move((*it)->done);
            transfers.erase(it);
            fail_now(id, std::move(done), Reply::Status::Cancelled, "cancelled");
            return;
        }
        for (auto it = decoding.begin(); it != decoding.end(); ++it) {
            if (it->id != id) continue;
            std::shared_ptr<PictureCallback> done = std::move(it->done);
            decoding.erase(it);  // the worker's result is dropped when it comes
            fail_now(
                id,
                [done](const Reply& r) {
                    if (*done) (*done)(r, nullptr);
                },
                Reply::Status::Cancelled, "cancelled");
            return;
        }
        auto cancel_in = [&](std::vector<Delivery>& list, std::size_t from) {
            for (std::size_t i = from; i < list.size(); ++i) {
                if (list[i].id != id) continue;
                // A fresh Reply drops the body and the code too. As it is not ok, the delivery of
                // a decoded picture passes null instead of the texture.
                list[i].reply = Reply{};
                list[i].reply.status = Reply::Status::Cancelled;
                list[i].reply.error = "cancelled";
                return true;
            }
            return false;
        };
        if (!cancel_in(ready, 0)) cancel_in(delivering, delivered);
    }

    // Works in three steps: moves the transfers on and sorts out the finished ones, collects
    // decoded pictures, then runs what is in `ready`. An ending found in the first two steps is
    // thus delivered by this same call, unless a batch is already running.
    void poll() {
        if (!transfers.empty()) {
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                const CURLcode rc = msg->data.result;
                auto it = std::find_if(transfers.begin(), transfers.end(),
                                       [&](const auto& t) { return t->easy == msg->easy_handle; });
                if (it == transfers.end()) continue;
                Transfer& t = **it;
                // A followed redirect keeps its place in `transfers` and moves on at the next
                // poll.
                if (follow(t, rc)) continue;
                Reply r = reply_of(t, rc);
                drop(t);
                // Only a good answer goes to the worker, and `t.done` is then dropped unused. A
                // picture request that failed goes through `t.done`, the wrapper made in
                // get_picture(), so just one of the two paths reports.
                if (t.picture && r.ok()) {
                    decoding.push_back({t.id, std::move(t.picture), r.code, t.url});
                    pictures.submit(t.id, std::move(r.body), t.fit);
                } else {
                    finish(t.id, std::move(t.done), std::move(r));
                }
                // Comes last, since `t` refers into the element erased here.
                transfers.erase(it);
            }
        }
        if (!decoding.empty()) take_pictures();
        if (ready.empty() || !delivering.empty()) return;  // nothing, or a poll inside a callback
        // Callbacks may start or cancel requests: they land in `ready`, for the next poll.
        std::swap(ready, delivering);
        // The counter is a member so that cancel() and pending(), called from a callback, can see
        // how far the batch is.
        for (delivered = 0; delivered < delivering.size(); ++delivered) {
            Delivery& d = delivering[delivered];
            Callback done = std::move(d.done);
            if (done) done(d.reply);
        }
        delivering.clear();
        delivered = 0;
    }

    // Pictures the worker finished become deliveries of this poll.
    void take_pictures() {
        // take() appends, so the results of the last poll must go first.
        decoded.clear();
        pictures.take(decoded);
        for (PictureWorker::Result& r : decoded) {
            auto it = std::find_if(decoding.begin(), decoding.end(),
                                   [&](const Decoding& d) { return d.id == r.id; });
            if (it == decoding.end()) continue;  // cancelled meanwhile
            Reply reply;
            reply.code = it->code;
            if (r.ok) {
                reply.status = Reply::Status::Ok;
                if (!r.why.empty())
                    Log::info("http: the picture " + for_log(it->url) + " was " + r.why);
            } else {
                reply.status = Reply::Status::Failed;
                reply.error = "refused the picture: " + r.why;
                Log::info("http: " + reply.error + " (" + for_log(it->url) + ")");
            }
            // std::function needs a callable it can copy, so the texture is shared instead of held
            // in the lambda. The shared pointer also gives the callback a texture it may move
            // from.
            auto picture = std::make_shared<Texture>(std::move(r.picture));
            finish(
                it->id,
                [done = std::move(it->done), picture](const Reply& got) {
                    // The reply may have turned into Cancelled since the decode, so the test is
                    // made at delivery.
                    if (*done) (*done)(got, got.ok() ? picture.get() : nullptr);
                },
                std::move(reply));
            decoding.erase(it);
        }
    }

    // Easy handles go before the multi handle, as libcurl requires, and no callback runs. The
    // picture worker's destructor follows and waits for a decode in progress.
    ~Impl() {
        for (auto& t : transfers)
            drop(*t);
        if (multi) curl_multi_cleanup(multi);
    }
};

Http::Http() : impl_(std::make_unique<Impl>()) {
    // Once per process, before any handle; later calls only count.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    impl_->multi = curl_multi_init();
    if (!impl_->multi) Log::error("http: libcurl did not start; every request will fail");
}

Http::~Http() {
    // Reset by hand because Impl's destructor still calls libcurl; left to the member's own end,
    // it would run after the global cleanup.
    impl_.reset();
    curl_global_cleanup();
}

RequestId Http::get(Request request, Callback done) {
    return impl_->start(std::move(request), std::move(done));
}

RequestId Http::get_picture(Request request, PictureCallback done, PictureFit fit) {
    // Brings both sides into range: 0 becomes 1 and 5000 becomes 2048. decode_fitted() refuses a
    // place with a side of 0.
    fit.width = std::clamp(fit.width, 1, kMaxPictureSide);
    fit.height = std::clamp(fit.height, 1, kMaxPictureSide);
    auto callback = std::make_shared<PictureCallback>(std::move(done));
    // Refusals, failures and cancels come through the text path with no picture.
    Callback without = [callback](const Reply& r) {
        if (*callback) (*callback)(r, nullptr);
    };
    return impl_->start(std::move(request), std::move(without), callback, fit);
}

void Http::cancel(RequestId id) {
    impl_->cancel(id);
}

void Http::poll() {
    impl_->poll();
}

std::size_t Http::pending() const {
    const Impl& m = *impl_;
    // The delivery now running is not counted: with three in the batch and the first one running,
    // 3 - 0 - 1 leaves 2. The test for empty keeps the unsigned subtraction from wrapping outside
    // a batch.
    const std::size_t waiting = m.delivering.empty() ? 0 : m.delivering.size() - m.delivered - 1;
    return m.transfers.size() + m.ready.size() + waiting + m.decoding.size();
}

bool Http::online() const {
    return impl_->online_set ? impl_->online_value : impl_->check_reachable();
}

void Http::set_online(bool online) {
    // Nothing here clears this again, so the interfaces are not looked at by this client from now
    // on.
    impl_->online_set = true;
    impl_->online_value = online;
}

Http& Http::instance() {
    static Http http;
    return http;
}

}  // namespace engine::net
