#pragma once
// WAV files: reading any format SDL understands (converted to mono float at the clip rate) and
// writing 16-bit PCM (to check rendered sounds with ordinary tools).
#include <filesystem>
#include <vector>

namespace engine {

// Throws std::runtime_error with the reason when the file cannot be read.
std::vector<float> readWav(const std::filesystem::path& file);
// Writes interleaved samples of the given channel count. Throws std::runtime_error when the
// file cannot be written.
void writeWav(const std::filesystem::path& file, const std::vector<float>& samples, int sampleRate,
              int channels = 1);

}  // namespace engine
