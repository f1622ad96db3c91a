#pragma once
// A look-ahead peak limiter on interleaved float frames. Each frame leaves kLookahead frames
// after it entered; the gain has already ramped down by the time a peak leaves, so no sample
// comes out above the ceiling and loud overlaps are turned down instead of clipped.
#include <cstddef>
#include <vector>

namespace engine {

class Limiter {
  public:
    static constexpr std::size_t kLookahead = 64;  // about 1.5 ms at 44.1 kHz

    // ceiling: the largest magnitude let out; release: seconds for the gain to come back.
    Limiter(int channels, float ceiling, double releaseSeconds, int sampleRate);

    // Limits frames in place (frames * channels floats); the output lags by kLookahead frames.
    void process(float* interleaved, std::size_t frames);
    float ceiling() const { return ceiling_; }
    // The gain applied to the last frame let out (1 when nothing is being limited).
    float gain() const { return gain_; }

  private:
    int channels_;
    float ceiling_;
    float releaseCoef_;
    float gain_ = 1.0f;
    std::size_t head_ = 0;         // the oldest frame of the ring, replaced next
    std::vector<float> delay_;     // kLookahead frames of samples
    std::vector<float> required_;  // per frame in the ring: the gain that frame needs
    std::vector<float> leaving_;   // one frame
};

}  // namespace engine
