/*
 * Fetches web content over libcurl's multi interface and hands results to callbacks. get() either
 * adds a Transfer to the multi handle or, when the request cannot start, queues a failed reply;
 * poll() moves the transfers on, turns finished ones into Delivery entries in `ready`, then swaps
 * that list into `delivering` and runs its callbacks. Success, failure and cancellation thus share
 * one queue, and neither get() nor cancel() runs a callback itself. The state has no lock, so the
 * calls on one client belong on one thread.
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
#include "platform/render/image_io.h"
#include "platform/scene/log.h"

namespace engine::net {
namespace {

constexpr const char* kProtocols = "http,https";
// How long a reachability answer stands before the interfaces are looked at again.
constexpr auto kReachabilityPeriod = std::chrono::seconds(5);

bool has_web_scheme(const std::string& url) {
    auto starts = [&](std::string_view scheme) {
        if (url.size() < scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        }
        return true;
    };
    return starts("https://") || starts("http://");
}

// Whether any interface besides loopback is up and running with an address.
bool interface_up() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return true;  // cannot tell: let the request find out
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        const unsigned flags = a->ifa_flags;
        // ifa_addr can be null for an interface without an address, so such an entry does not
        // count.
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

struct Http::Impl {
    // One request in flight. libcurl keeps raw pointers to this object and to its `error` buffer
    // from configure() until drop(), so it must not move: hence the unique_ptr in `transfers`,
    // which lets the vector grow without shifting it.
    struct Transfer {
        RequestId id = 0;
        CURL* easy = nullptr;
        Callback done;
        std::string url;
        std::string body;
        std::size_t max_bytes = 0;
        bool too_big = false;
        char error[CURL_ERROR_SIZE] = {};
    };
    // Holds what a callback needs without the libcurl handle, so the transfer can be freed before
    // its callback runs.
    struct Delivery {
        RequestId id = 0;
        Callback done;
        Reply reply;
    };

    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;
    // Finished, waiting for the next poll; `delivering` is the batch a poll is running.
    std::vector<Delivery> ready;
    std::vector<Delivery> delivering;
    std::size_t delivered = 0;  // how far through `delivering` the running poll is
    RequestId next = 1;
    bool online_set = false;
    bool online_value = true;
    mutable bool reachable = true;
    mutable std::chrono::steady_clock::time_point checked{};

    static std::size_t write(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        // Exactly max_bytes is allowed: with a limit of 10 and 8 bytes held, a block of 2 is kept
        // and a block of 3 stops the transfer. The flag tells reply_of() the cause, as
        // CURLE_WRITE_ERROR alone would read as Failed.
        if (t->body.size() + n > t->max_bytes) {
            t->too_big = true;
            return 0;  // libcurl stops the transfer with CURLE_WRITE_ERROR
        }
        t->body.append(data, n);
        return n;
    }

    void finish(RequestId id, Callback done, Reply reply) {
        ready.push_back({id, std::move(done), std::move(reply)});
    }

    void fail_now(RequestId id, Callback done, Reply::Status status, std::string why) {
        Reply r;
        r.status = status;
        r.error = std::move(why);
        finish(id, std::move(done), std::move(r));
    }

    // The handle has to leave the multi before it is cleaned up, and both must happen before the
    // Transfer it points to is destroyed.
    void drop(Transfer& t) {
        curl_multi_remove_handle(multi, t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }

    // The reply of a transfer libcurl says is over.
    Reply reply_of(Transfer& t, CURLcode rc) {
        Reply r;
        // Must run before drop(), which frees the handle asked here. If no response came, the code
        // stays 0.
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.code);
        const std::string reason = t.error[0] ? t.error : curl_easy_strerror(rc);
        if (t.too_big || rc == CURLE_FILESIZE_EXCEEDED) {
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

    bool configure(Transfer& t, const Request& req) {
        CURL* e = t.easy;
        bool ok = curl_easy_setopt(e, CURLOPT_URL, req.url.c_str()) == CURLE_OK;
        // Only the web, also where a redirect points (no file:, no other protocol).
        ok &= curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, kProtocols) == CURLE_OK;
        ok &= curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols) == CURLE_OK;
        ok &= curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
        // libcurl takes -1 as no limit on redirects, so a negative value is raised to 0, which
        // refuses the first redirect.
        ok &= curl_easy_setopt(e, CURLOPT_MAXREDIRS,
                               static_cast<long>(std::max(0, req.max_redirects))) == CURLE_OK;
        // At least 1 ms, because 0 would switch libcurl's total time limit off.
        const long ms =
            static_cast<long>(std::max<std::chrono::milliseconds::rep>(1, req.timeout.count()));
        ok &= curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms) == CURLE_OK;
        ok &= curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, ms) == CURLE_OK;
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
        ok &= curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
        ok &= curl_easy_setopt(e, CURLOPT_USERAGENT, "sniper") == CURLE_OK;
        return ok;
    }

    // Each call takes a new id, even one that fails at once. Such a failure goes through
    // fail_now() to `ready`, so the caller has the id before the callback runs.
    RequestId start(Request req, Callback done) {
        const RequestId id = next++;
        if (!(online_set ? online_value : check_reachable())) {
            fail_now(id, std::move(done), Reply::Status::Offline, "offline");
            return id;
        }
        if (!has_web_scheme(req.url)) {
            Log::info("http: refused " + for_log(req.url) + ": only http and https are fetched");
            fail_now(id, std::move(done), Reply::Status::Failed, "not an http or https address");
            return id;
        }
        auto t = std::make_unique<Transfer>();
        t->id = id;
        t->done = std::move(done);
        t->url = req.url;
        t->max_bytes = req.max_bytes;
        t->easy = curl_easy_init();
        // The tests run left to right, so configure() gets a real handle and adding to the multi
        // comes last. On failure the handle was never added, and a plain cleanup is enough.
        if (!t->easy || !multi || !configure(*t, req) ||
            curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
            if (t->easy) curl_easy_cleanup(t->easy);
            fail_now(id, std::move(t->done), Reply::Status::Failed, "cannot start the request");
            return id;
        }
        transfers.push_back(std::move(t));
        return id;
    }

    // Looks at the interfaces at most once per period: after a look at 100 s, a call at 103 s
    // returns the stored answer and one at 105 s looks again. A zero `checked` means no look yet.
    bool check_reachable() const {
        const auto now = std::chrono::steady_clock::now();
        if (checked == std::chrono::steady_clock::time_point{} ||
            now - checked >= kReachabilityPeriod) {
            reachable = interface_up();
            checked = now;
        }
        return reachable;
    }

    // Searches the places a request can be: running, finished, or in the batch being delivered. A
    // running one is dropped and queued as cancelled; in the two lists the reply is overwritten in
    // place, so no second delivery is added.
    void cancel(RequestId id) {
        for (auto it = transfers.begin(); it != transfers.end(); ++it) {
            if ((*it)->id != id) continue;
            drop(**it);
            Callback done = std::move((*it)->done);
            transfers.erase(it);
            fail_now(id, std::move(done), Reply::Status::Cancelled, "cancelled");
            return;
        }
        auto cancel_in = [&](std::vector<Delivery>& list, std::size_t from) {
            for (std::size_t i = from; i < list.size(); ++i) {
                if (list[i].id != id) continue;
                list[i].reply = Reply{};
                list[i].reply.status = Reply::Status::Cancelled;
                list[i].reply.error = "cancelled";
                return true;
            }
            return false;
        };
        // Entries before `delivered` have had their callback and are skipped. A later entry
        // changed here runs as cancelled in the same poll.
        if (!cancel_in(ready, 0)) cancel_in(delivering, delivered);
    }

    void poll() {
        if (!transfers.empty()) {
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                // Copied now because removing the handle in drop() invalidates `msg`.
                const CURLcode rc = msg->data.result;
                auto it = std::find_if(transfers.begin(), transfers.end(),
                                       [&](const auto& t) { return t->easy == msg->easy_handle; });
                if (it == transfers.end()) continue;
                Transfer& t = **it;
                // Order matters: reply_of() reads the handle, drop() frees it, and finish() moves
                // the callback out before erase() destroys `t`.
                Reply r = reply_of(t, rc);
                drop(t);
                finish(t.id, std::move(t.done), std::move(r));
                transfers.erase(it);
            }
        }
        if (ready.empty() || !delivering.empty()) return;  // nothing, or a poll inside a callback
        // Callbacks may start or cancel requests: they land in `ready`, for the next poll.
        std::swap(ready, delivering);
        // The index is a member so that cancel() and pending(), called from a callback, can see
        // how far the batch is. New results go to `ready`, so `delivering` keeps its size and `d`
        // stays valid.
        for (delivered = 0; delivered < delivering.size(); ++delivered) {
            Delivery& d = delivering[delivered];
            Callback done = std::move(d.done);
            if (done) done(d.reply);
        }
        // Emptied after the last callback, since a non-empty list is what makes a nested poll()
        // return early.
        delivering.clear();
        delivered = 0;
    }

    // Easy handles go before the multi handle, as libcurl requires. Callbacks still queued are
    // destroyed without being run.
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
    // Reset by hand because members are destroyed after the destructor body, which would free the
    // handles after curl_global_cleanup().
    impl_.reset();
    curl_global_cleanup();
}

RequestId Http::get(Request request, Callback done) {
    return impl_->start(std::move(request), std::move(done));
}

// Wraps `done` in a plain Callback, so limits, cancelling and delivery work as for get(). Decoding
// happens inside poll(), just before `done`.
RequestId Http::get_picture(Request request, PictureCallback done, int max_side) {
    return get(std::move(request), [done = std::move(done), max_side](const Reply& got) {
        if (!done) return;
        if (!got.ok()) {
            done(got, nullptr);
            return;
        }
        Texture picture;
        std::string why;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(got.body.data());
        if (!decode_image(bytes, got.body.size(), picture, why, max_side)) {
            // The HTTP code is kept, so a web page sent in place of a picture can give status
            // Failed with code 200.
            Reply refused;
            refused.status = Reply::Status::Failed;
            refused.code = got.code;
            refused.error = "refused the picture: " + why;
            Log::info("http: " + refused.error);
            done(refused, nullptr);
            return;
        }
        // A fresh reply, so `done` gets the status and code with an empty body; the encoded bytes
        // are not passed on.
        Reply ok;
        ok.status = Reply::Status::Ok;
        ok.code = got.code;
        done(ok, &picture);
    });
}

void Http::cancel(RequestId id) {
    impl_->cancel(id);
}

void Http::poll() {
    impl_->poll();
}

std::size_t Http::pending() const {
    const Impl& m = *impl_;
    // The callback now running is not counted: during the third of five, `delivered` is 2 and 5 -
    // 2 - 1 leaves 2. The empty test keeps the unsigned subtraction from wrapping outside a poll.
    const std::size_t waiting = m.delivering.empty() ? 0 : m.delivering.size() - m.delivered - 1;
    return m.transfers.size() + m.ready.size() + waiting;
}

bool Http::online() const {
    return impl_->online_set ? impl_->online_value : impl_->check_reachable();
}

// Affects requests started afterwards; transfers already running go on.
void Http::set_online(bool online) {
    impl_->online_set = true;
    impl_->online_value = online;
}

Http& Http::instance() {
    static Http http;
    return http;
}

}  // namespace engine::net
