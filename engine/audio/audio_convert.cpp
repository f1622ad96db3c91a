/*
 * Converts a whole buffer of audio in one call: the input is copied into a work buffer, SDL
 * converts it there, and the result is cut to its real size.
 */
#include "engine/audio/audio_convert.h"

#include <SDL.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace engine {

std::vector<std::uint8_t> convertAudio(const void* data, std::size_t bytes, AudioFormat from,
                                       AudioFormat to) {
    // Whole-buffer conversion: a streaming resampler would hold back the last samples.
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, from.format, Uint8(from.channels), from.rate,
                                        to.format, Uint8(to.channels), to.rate);
    if (built < 0) throw std::runtime_error(std::string("cannot convert audio: ") + SDL_GetError());
    // SDL converts in place, so the buffer must hold len_mult times the input. When built is 0
    // nothing needs converting and the plain copy is the result.
    std::vector<std::uint8_t> work(bytes * std::size_t(built > 0 ? cvt.len_mult : 1));
    if (bytes) std::memcpy(work.data(), data, bytes);
    if (built == 0) return work;
    cvt.buf = work.data();
    cvt.len = int(bytes);
    if (SDL_ConvertAudio(&cvt) != 0)
        throw std::runtime_error(std::string("cannot convert audio: ") + SDL_GetError());
    work.resize(std::size_t(cvt.len_cvt));
    return work;
}

}  // namespace engine
