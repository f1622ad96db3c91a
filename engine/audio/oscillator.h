#pragma once
// Band-limited oscillators for the synthesiser. The phase runs from 0 to 1 over one period.
#include <cstdint>

namespace engine {

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

// "sine", "square", "triangle", "saw", "noise"; false for anything else.
bool parseWaveform(const char* name, Waveform& out);
const char* waveformName(Waveform w);

class Oscillator {
  public:
    Oscillator(Waveform w, std::uint32_t seed) : wave_(w), noiseState_(seed | 1u) {}
    void reset() { phase_ = 0; }
    // The next sample in [-1, 1] at the given frequency (Hz) and square duty (0..1).
    float next(double frequency, double sampleRate, double duty = 0.5);

  private:
    float noise();
    Waveform wave_;
    double phase_ = 0;
    std::uint32_t noiseState_;
    float held_ = 0;
    int lastHalf_ = -1;
};

}  // namespace engine
