/*
 * Renders a description by adding its layers into one mono buffer sized from the total length.
 * Each layer starts at time 0 and plays its notes one after another, with fresh oscillators per
 * note. The finished mix is scaled down only if its peak passes 1, so quieter sounds keep their
 * level.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/audio_clip.h"

namespace engine {

namespace {

void renderLayer(const SynthLayer& layer, double secondsPerBeat, std::vector<float>& mix,
                 double gain) {
    const double rate = AudioClip::kSampleRate;
    std::vector<Oscillator> voices;
    double beat = 0;
    for (int rep = 0; rep < layer.repeat; ++rep) {
        for (const SynthNote& note : layer.notes) {
            // Both ends are rounded from the running beat count, not from the note's own length.
            // Rounding errors therefore do not add up, and a note starts on the sample where the
            // previous one ended. Rests move the count on before they are skipped.
            const auto first = std::size_t(std::llround(beat * secondsPerBeat * rate));
            beat += note.beats;
            const auto last = std::size_t(std::llround(beat * secondsPerBeat * rate));
            if (note.frequencies.empty() || first >= mix.size()) continue;
            const std::size_t end = std::min(last, mix.size());
            // Measured to the unclipped end, so a note cut off by the end of the sound keeps its
            // envelope and slide timing. A note that rounds to no samples gives 0 here, but the
            // sample loop then never runs and nothing divides by it.
            const double duration = double(last - first) / rate;
            // A chord's voices share the level so that it is not louder than one note.
            const double voiceGain =
                gain * note.velocity / std::sqrt(double(note.frequencies.size()));
            voices.clear();
            for (std::size_t v = 0; v < note.frequencies.size(); ++v)
                voices.emplace_back(layer.waveform, layer.seed * 7919u + std::uint32_t(v));
            for (std::size_t s = first; s < end; ++s) {
                const double t = double(s - first) / rate;
                const double env = layer.envelope.level(t, duration);
                // bend is in semitones: a glide of 12 reaches 6 halfway through the note, a ratio
                // of about 1.414.
                double bend = note.glide * (t / duration);
                if (layer.vibratoRate > 0)
                    bend +=
                        layer.vibratoDepth * std::sin(2 * std::numbers::pi * layer.vibratoRate * t);
                const double ratio = bend == 0 ? 1.0 : std::pow(2.0, bend / 12.0);
                double sum = 0;
                for (std::size_t v = 0; v < voices.size(); ++v)
                    sum += voices[v].next(note.frequencies[v] * ratio, rate, layer.duty);
                mix[s] += float(sum * env * voiceGain);
            }
        }
    }
}

}  // namespace

std::size_t synthesizedLength(const SoundDescription& d) {
    return std::size_t(std::llround(std::max(0.0, d.lengthSeconds()) * AudioClip::kSampleRate));
}

std::vector<float> synthesize(const SoundDescription& d) {
    std::vector<float> out(synthesizedLength(d), 0.0f);
    const double secondsPerBeat = 60.0 / d.tempo;
    for (const SynthLayer& layer : d.layers)
        renderLayer(layer, secondsPerBeat, out, d.volume * layer.volume);
    // A last guard: a description loud enough to clip is scaled down as a whole rather than
    // distorted.
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::abs(s));
    if (peak > 1.0f)
        for (float& s : out) s = std::clamp(s / peak, -1.0f, 1.0f);
    return out;
}

}  // namespace engine
