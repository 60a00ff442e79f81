// Feeds its bytes to the sound decoder (WAV or Ogg Vorbis) the clip library uses for
// content/sounds.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/audio/audio_clip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    engine::AudioClip::decode("fuzz", std::span<const std::uint8_t>(data, size), error);
    return 0;
}
