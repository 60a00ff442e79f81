#include "game/promotion/promo_fetch.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "game/promotion/promo_config.h"
#include "platform/input/input.h"
#include "platform/render/canvas.h"
#include "platform/scene/log.h"

namespace game::promo {
namespace {

using engine::net::Http;
using engine::net::Reply;
using engine::net::Request;

// Cancels the request when the sequence that waits for it is dropped before the reply.
struct Pending {
    engine::net::RequestId id = 0;
    std::shared_ptr<Fetched> out;
    Pending(engine::net::RequestId i, std::shared_ptr<Fetched> o) : id(i), out(std::move(o)) {}
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending() {
        if (!out->done) Http::instance().cancel(id);
    }
};

Request request_for(const std::string& url, std::size_t max_bytes) {
    const PromoConfig& c = config();
    Request r;
    r.url = url;
    r.timeout = std::chrono::milliseconds(c.timeout_ms);
    r.max_bytes = max_bytes;
    r.ca_file = c.ca_file;
    // The client holds every redirect to the same rule as the first address.
    r.loopback_http = c.loopback_http;
    return r;
}

bool refuse(const std::string& url, Fetched& out) {
    if (request_allowed(config(), url)) return false;
    if (url.empty() || url.front() == '/') {
        engine::Log::info("promotion: no server configured for " + engine::quote_for_log(url));
    } else {
        engine::Log::info("promotion: refused " + engine::quote_for_log(url) +
                          ": only https (or http to 127.0.0.1 given on the command line)");
    }
    out.done = true;
    out.reply.status = Reply::Status::Failed;
    out.reply.error = "address not allowed";
    return true;
}

}  // namespace

engine::Task fetch_text(std::string url, std::shared_ptr<Fetched> out) {
    if (refuse(url, *out)) co_return;
    const engine::net::RequestId id =
        Http::instance().get(request_for(url, config().max_text_bytes), [out](const Reply& r) {
            out->reply = r;
            out->done = true;
        });
    Pending pending(id, out);
    // A plain pointer: `out` lives in this frame for as long as the wait.
    co_await engine::wait_until([p = out.get()] { return p->done; });
}

engine::net::PictureFit fit_for(PictureKind kind) {
    const int cap = std::max(1, config().max_picture_side);
    if (kind == PictureKind::icon) return {std::min(kIconSide, cap), std::min(kIconSide, cap)};
    return {std::clamp(engine::Screen::width, 1, cap), std::clamp(engine::Screen::height, 1, cap)};
}

engine::Task fetch_picture(std::string url, std::shared_ptr<Fetched> out, PictureKind kind) {
    if (refuse(url, *out)) co_return;
    const engine::net::RequestId id = Http::instance().get_picture(
        request_for(url, config().max_picture_bytes),
        [out, url](const Reply& r, engine::Texture* picture) {
            out->reply = r;
            out->done = true;
            if (picture != nullptr) {
                out->picture = std::make_shared<engine::Texture>(std::move(*picture));
                out->picture->name = url;
            } else if (r.error.rfind("refused the picture", 0) == 0) {
                // Bytes that are not a picture, or one too large to show.
                engine::Log::info("promotion: dropped the picture " + engine::quote_for_log(url) +
                                  ": " + r.error);
            }
        },
        fit_for(kind));
    Pending pending(id, out);
    // A plain pointer: `out` lives in this frame for as long as the wait.
    co_await engine::wait_until([p = out.get()] { return p->done; });
}

}  // namespace game::promo
