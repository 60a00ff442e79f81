// Feeds its bytes to the picture decoder the texture library uses for content/pictures.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/render/image_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Texture texture;
    std::string error;
    engine::decode_image(data, size, texture, error);
    return 0;
}
