#pragma once
// A GET of the promotions as a step of a timed sequence: `co_await fetch_text(url, out)` waits
// until the reply is in `out`. The request is cancelled when the sequence ends first (its
// component went or its object was turned off). Addresses the configuration does not allow
// are refused without a request; replies are held to the configured size and time limits,
// pictures to the configured side.

#include <memory>
#include <string>

#include "platform/net/http.h"
#include "platform/scene/task.h"

namespace engine {
struct Texture;
}

namespace game::promo {

using Picture = std::shared_ptr<engine::Texture>;

struct Fetched {
    bool done = false;
    engine::net::Reply reply;
    Picture picture;  // a picture request that succeeded
    bool ok() const { return done && reply.ok(); }
};

engine::Task fetch_text(std::string url, std::shared_ptr<Fetched> out);
engine::Task fetch_picture(std::string url, std::shared_ptr<Fetched> out);

}  // namespace game::promo
