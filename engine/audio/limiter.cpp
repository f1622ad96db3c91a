#include "engine/audio/limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

Limiter::Limiter(int channels, float ceiling, double releaseSeconds, int sampleRate)
    : channels_(std::max(1, channels)),
      ceiling_(ceiling),
      releaseCoef_(float(1.0 - std::exp(-1.0 / (std::max(1e-4, releaseSeconds) * sampleRate)))),
      delay_(kLookahead * std::size_t(channels_), 0.0f),
      required_(kLookahead, 1.0f),
      leaving_(std::size_t(channels_), 0.0f) {}

void Limiter::process(float* data, std::size_t frames) {
    constexpr std::size_t L = kLookahead;
    const auto ch = std::size_t(channels_);
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = data + f * ch;
        float peak = 0;
        for (std::size_t c = 0; c < ch; ++c) peak = std::max(peak, std::abs(frame[c]));
        // The oldest frame leaves the ring and the new one takes its place.
        const std::size_t h = head_;
        float need = required_[h];
        for (std::size_t c = 0; c < ch; ++c) {
            leaving_[c] = delay_[h * ch + c];
            delay_[h * ch + c] = frame[c];
        }
        required_[h] = peak > ceiling_ ? ceiling_ / peak : 1.0f;
        head_ = (h + 1) % L;

        // Every frame still in the ring, k frames behind the leaving one, pulls the gain
        // down along a straight ramp that reaches its own need when it leaves.
        for (std::size_t k = 1; k <= L; ++k) {
            const float r = required_[(h + k) % L];
            if (r >= need) continue;
            need = std::min(need, r + (1.0f - r) * float(k) / float(L));
        }
        if (need < gain_)
            gain_ = need;
        else
            gain_ += (need - gain_) * releaseCoef_;
        for (std::size_t c = 0; c < ch; ++c)
            frame[c] = std::clamp(leaving_[c] * gain_, -ceiling_, ceiling_);
    }
}

}  // namespace engine
