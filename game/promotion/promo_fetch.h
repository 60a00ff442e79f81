#pragma once
// A GET of the promotions as a step of a timed sequence: `co_await fetch_text(url, out)` waits
// until the reply is in `out`. The request is cancelled when the sequence ends first (its
// component went or its object was turned off). Addresses the configuration does not allow
// are refused without a request; replies are held to the configured size and time limits,
// pictures to the size they are drawn at (decoded off the frame, see platform/net).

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

// What a downloaded picture is for, and so the size it is kept at: an icon (the native
// promotions, drawn in the icon ad and the custom banner's icon) at kIconSide, an
// interstitial at the screen's size; never past the configured side.
enum class PictureKind { icon, interstitial };
constexpr int kIconSide = 256;
engine::net::PictureFit fit_for(PictureKind kind);

engine::Task fetch_text(std::string url, std::shared_ptr<Fetched> out);
engine::Task fetch_picture(std::string url, std::shared_ptr<Fetched> out, PictureKind kind);

}  // namespace game::promo
