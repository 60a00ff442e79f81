// Feeds its bytes to the picture decoder the texture library uses for content/pictures, and
// to the one downloaded pictures go through (with its smaller size limit).

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/render/image_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Texture texture;
    std::string error;
    engine::decode_image(data, size, texture, error);
    engine::Texture downloaded;
    engine::decode_image(data, size, downloaded, error, 256);
    return 0;
}
