/*
 * Converts between WAV files and vectors of float samples in the range -1 to 1. Reading lets SDL
 * decode the file and convertAudio bring it to one channel at the clip rate, then copies the bytes
 * into floats. Writing emits a 44-byte header and the samples through put16 and put32, which split
 * values low byte first, so the output is little-endian on any machine.
 */
#include "engine/audio/wav_file.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_convert.h"

namespace engine {

std::vector<float> readWav(const std::filesystem::path& file) {
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &spec, &buffer, &length))
        throw std::runtime_error(std::string("cannot read WAV: ") + SDL_GetError());
    std::vector<std::uint8_t> bytes;
    try {
        bytes = convertAudio(buffer, length, {spec.format, spec.channels, spec.freq},
                             {AUDIO_F32SYS, 1, AudioClip::kSampleRate});
    } catch (...) {
        // SDL allocated the buffer and no object here owns it, so the throwing path must free it
        // as well as the normal one.
        SDL_FreeWAV(buffer);
        throw;
    }
    SDL_FreeWAV(buffer);
    std::vector<float> out(bytes.size() / sizeof(float));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
    return out;
}

namespace {
void put16(std::ofstream& f, std::uint16_t v) {
    const char b[2] = {char(v & 0xff), char(v >> 8)};
    f.write(b, 2);
}
void put32(std::ofstream& f, std::uint32_t v) {
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff),
                       char(v >> 24)};
    f.write(b, 4);
}
}  // namespace

void writeWav(const std::filesystem::path& file, const std::vector<float>& samples, int sampleRate,
              int channels) {
    // The channel test comes first so that the remainder never divides by zero. Three samples in
    // two channels throw here, before an existing file is truncated.
    if (channels < 1 || samples.size() % std::size_t(channels) != 0)
        throw std::runtime_error("cannot write " + file.string() + ": not whole frames");
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("cannot write " + file.string());
    const auto dataBytes = std::uint32_t(samples.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 100 samples give 200 data bytes and a size
    // of 236.
    put32(f, 36 + dataBytes);
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    put16(f, 1);  // PCM
    put16(f, std::uint16_t(channels));
    put32(f, std::uint32_t(sampleRate));
    put32(f, std::uint32_t(sampleRate) * 2 * std::uint32_t(channels));
    put16(f, std::uint16_t(2 * channels));
    put16(f, 16);
    f.write("data", 4);
    put32(f, dataBytes);
    for (float s : samples) {
        // Scaling by 32767 keeps both signs symmetric: -1 becomes -32767 and 0.5 becomes 16384.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        put16(f, std::uint16_t(std::int16_t(v)));
    }
    if (!f) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace engine
