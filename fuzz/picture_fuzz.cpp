// Downloaded pictures through the fitting decoder, at an icon's place and a screen's. Past not
// crashing: a kept picture fits its place, holds exactly its pixels, and a refusal says why.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/net/picture_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (engine::net::PictureFit fit : {engine::net::PictureFit{256, 256}, {1280, 800}, {3, 1}}) {
        engine::Texture out;
        std::string why;
        const bool ok = engine::net::decode_fitted(data, size, fit, out, why);
        const bool sound =
            ok ? out.width >= 1 && out.height >= 1 && out.width <= fit.width &&
                     out.height <= fit.height &&
                     out.rgba.size() == static_cast<std::size_t>(out.width) * out.height * 4
               : !why.empty() && out.rgba.empty();
        if (!sound) {
            std::fprintf(stderr, "picture fuzz: %s (%s)\n",
                         ok ? "a kept picture does not fit" : "a refusal without a reason",
                         why.c_str());
            std::abort();
        }
    }
    return 0;
}
