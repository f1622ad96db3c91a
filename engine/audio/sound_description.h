#pragma once
// The small JSON description a synthesised sound is made from (assets/sounds/NAME.json):
//
//   {
//     "tempo": 120,                 // beats per minute (note lengths are in beats)
//     "volume": 0.3,                // gain of the whole sound
//     "beats": 16,                  // optional: the sound's length; else the longest layer
//     "layers": [                   // optional: without it the top level is the one layer
//       {"waveform": "square",      // sine, square, triangle, saw or noise
//        "volume": 0.5, "duty": 0.25, "repeat": 2, "seed": 7, "vibrato": [5, 0.2],
//        "envelope": {"attack": 0.01, "decay": 0.1, "sustain": 0.6, "release": 0.05},
//        "notes": "C5:1 E5:0.5 r:0.5 C4+E4+G4:2 C5>C6:0.25"}
//     ]
//   }
//
// A note is "PITCH:BEATS" (PITCH like C4, F#3, Bb2; r for a rest; A+B+C a chord; A>B slides
// from A to B over the note), or ["C4", 1], [["C4", "E4"], 1, velocity], or
// {"pitch": "C4", "to": "G4", "beats": 1, "velocity": 0.8}. "notes" is an array of notes or one
// string of them separated by spaces. Keys of a layer written at the top level beside "layers"
// are defaults for every layer.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/envelope.h"
#include "engine/audio/oscillator.h"

namespace engine {

struct SynthNote {
    std::vector<double> frequencies;  // Hz; empty for a rest
    double beats = 1;
    double glide = 0;  // semitones the pitch slides by over the note
    double velocity = 1;
};

struct SynthLayer {
    Waveform waveform = Waveform::Sine;
    Envelope envelope;
    double volume = 1;
    double duty = 0.5;        // square waves: the high part of the period
    double vibratoRate = 0;   // Hz
    double vibratoDepth = 0;  // semitones
    int repeat = 1;           // the notes are played this many times in a row
    std::uint32_t seed = 1;   // noise
    std::vector<SynthNote> notes;

    double lengthBeats() const;
};

struct SoundDescription {
    double tempo = 120;
    double volume = 1;
    double beats = 0;  // 0: as long as the longest layer
    std::vector<SynthLayer> layers;

    double lengthBeats() const;
    double lengthSeconds() const { return lengthBeats() * 60.0 / tempo; }
};

struct DescriptionProblem {
    std::string pointer;  // JSON pointer into the description
    std::string message;
};

// Reads a description; every problem found is appended (the result is then incomplete).
SoundDescription parseSoundDescription(const nlohmann::json& j,
                                       std::vector<DescriptionProblem>& problems);

// A pitch name like "A4" (440 Hz), "C#5", "Eb3" to its frequency; false if it is not one.
bool parsePitch(std::string_view name, double& hz);

}  // namespace engine
