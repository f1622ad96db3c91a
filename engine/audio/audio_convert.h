#pragma once
// Sample format, channel and rate conversion of a whole buffer (SDL's converter).
#include <cstdint>
#include <vector>

namespace engine {

struct AudioFormat {
    std::uint16_t format;  // SDL_AudioFormat
    int channels;
    int rate;
};

// Throws std::runtime_error when SDL cannot convert between the formats.
std::vector<std::uint8_t> convertAudio(const void* data, std::size_t bytes, AudioFormat from,
                                       AudioFormat to);

}  // namespace engine
