/*
 * Turns a running phase into samples, one per call of next(), which advances the phase by
 * frequency over sample rate and wraps it at 1. Pitched waves are computed from the phase, with
 * polyBlep() correcting the samples beside the jumps of square and saw; noise holds a drawn value
 * instead. Phase, held value and random state carry over between calls, so the order of calls
 * matters.
 */
#include "engine/audio/oscillator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace engine {

namespace {
constexpr struct {
    const char* name;
    Waveform wave;
} kWaves[] = {{"sine", Waveform::Sine},
              {"square", Waveform::Square},
              {"triangle", Waveform::Triangle},
              {"saw", Waveform::Saw},
              {"noise", Waveform::Noise}};

// Polynomial band-limited step: smooths the jumps of square and saw waves so they do not alias.
double polyBlep(double t, double dt) {
    // The correction climbs from 0 to 1 just before the wrap and from -1 to 0 just after it,
    // reaching one phase step to each side. With dt at 0 neither branch is taken, so nothing is
    // divided by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}
}  // namespace

bool parseWaveform(const char* name, Waveform& out) {
    for (auto& w : kWaves)
        if (std::strcmp(w.name, name) == 0) {
            out = w.wave;
            return true;
        }
    return false;
}

const char* waveformName(Waveform w) {
    for (auto& k : kWaves)
        if (k.wave == w) return k.name;
    return "?";
}

float Oscillator::noise() {
    // xorshift32: cheap, and the same sequence for the same seed on every machine.
    noiseState_ ^= noiseState_ << 13;
    noiseState_ ^= noiseState_ >> 17;
    noiseState_ ^= noiseState_ << 5;
    return float(noiseState_ >> 8) / float(1u << 23) * 2.0f - 1.0f;
}

float Oscillator::next(double frequency, double sampleRate, double duty) {
    // Half a period per sample is the Nyquist limit. The cap also means that one subtraction is
    // enough to wrap the phase below.
    const double dt = std::clamp(frequency / sampleRate, 0.0, 0.5);
    const double p = phase_;
    double v = 0;
    switch (wave_) {
        case Waveform::Sine:
            v = std::sin(2.0 * std::numbers::pi * p);
            break;
        case Waveform::Square: {
            duty = std::clamp(duty, 0.05, 0.95);
            v = p < duty ? 1.0 : -1.0;
            v += polyBlep(p, dt);
            // Shifts the phase so that the falling edge lands on 0, where polyBlep() expects a
            // jump: with duty 0.25, p = 0.25 becomes 0. It is subtracted because this jump goes
            // down.
            v -= polyBlep(std::fmod(p + 1.0 - duty, 1.0), dt);
            break;
        }
        case Waveform::Triangle:
            v = 1.0 - 4.0 * std::abs(p - 0.5);
            break;
        case Waveform::Saw:
            v = 2.0 * p - 1.0 - polyBlep(p, dt);
            break;
        case Waveform::Noise: {
            // Sample-and-hold noise: a new value every half period, so pitch sets brightness.
            const int half = p < 0.5 ? 0 : 1;
            if (half != lastHalf_) {
                held_ = noise();
                lastHalf_ = half;
            }
            v = held_;
            break;
        }
    }
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
    return float(std::clamp(v, -1.0, 1.0));
}

}  // namespace engine
