/*
 * Feeds small JSON sound descriptions through the parser and the synthesizer and checks the
 * samples that come out. Most tests go through parse(), render with synthesize() and then measure
 * the buffer by its length, its peak or its zero crossings, so no reference recordings are needed.
 * The pitch tests stand apart and call the note-name parser directly. Tempos are picked so that
 * beats turn into round numbers of seconds, which makes the expected sample counts exact.
 */
#include "engine/audio/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/sound_description.h"
#include "peak.h"

namespace {

using engine::AudioClip;
using nlohmann::json;

// A description with problems marks the test as failed but is still returned, since EXPECT_TRUE
// does not stop the caller. Only the first problem's message is printed.
engine::SoundDescription parse(const json& j) {
    std::vector<engine::DescriptionProblem> problems;
    auto d = engine::parseSoundDescription(j, problems);
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems[0].message);
    return d;
}

struct PitchCase {
    const char* name;
    double hz;
};
class Pitch : public testing::TestWithParam<PitchCase> {};
TEST_P(Pitch, NameToFrequency) {
    double hz = 0;
    ASSERT_TRUE(engine::parsePitch(GetParam().name, hz));
    // The table holds frequencies rounded to two decimals, so the tolerance covers the rounding:
    // C4 is 440 x 2^(-9/12) = 261.6256 against 261.63.
    EXPECT_NEAR(hz, GetParam().hz, 0.01);
}
// C#4 and Db4 are two spellings of one key and must agree. C-1 and G9 are the ends of the MIDI
// note range.
INSTANTIATE_TEST_SUITE_P(Names, Pitch,
                         testing::Values(PitchCase{"A4", 440.0}, PitchCase{"A3", 220.0},
                                         PitchCase{"C4", 261.63}, PitchCase{"C#4", 277.18},
                                         PitchCase{"Db4", 277.18}, PitchCase{"B0", 30.87},
                                         PitchCase{"C-1", 8.18}, PitchCase{"G9", 12543.85}));

// Covers a missing octave, one of two digits, one below C-1, a lower-case or unknown letter, an
// unknown accidental and the parts in the wrong order.
TEST(Pitch, RejectsWhatIsNotAPitch) {
    double hz = 0;
    for (const char* bad : {"", "H4", "c4", "C", "C44", "C#", "Cx4", "C-2", "4C"})
        EXPECT_FALSE(engine::parsePitch(bad, hz)) << bad;
}

class Waveforms : public testing::TestWithParam<const char*> {};

TEST_P(Waveforms, DeterministicAndWithinUnitRange) {
    // Loud on purpose: chords and a glide at full volume, which the guard must keep in range.
    const json j = {{"tempo", 240},
                    {"waveform", GetParam()},
                    {"envelope", {0, 0, 1, 0}},
                    {"vibrato", {6, 0.5}},
                    {"notes", "C2+G2+C3+E3+G3:2 A4>A6:1 B7:1 r:0.5 C3:1"}};
    const auto d = parse(j);
    const auto a = engine::synthesize(d);
    const auto b = engine::synthesize(d);
    ASSERT_FALSE(a.empty());
    // Compared sample for sample without tolerance, so the noise waveform too must restart from
    // the same state on each call.
    EXPECT_EQ(a, b);
    EXPECT_LE(peakOf(a), 1.0f);
    // The lower bound is needed because silence would pass the upper one.
    EXPECT_GT(peakOf(a), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(All, Waveforms,
                         testing::Values("sine", "square", "triangle", "saw", "noise"));

TEST(Synth, LengthComesFromTheLongestLayerOrTheBeatsKey) {
    // 120 bpm: half a second a beat. Layer one: (1 + 0.5 + 0.5) x 2 = 4 beats; layer two 3.
    json j = {{"tempo", 120},
              {"layers",
               {{{"notes", "C4:1 E4:0.5 r:0.5"}, {"repeat", 2}},
                {{"notes", json::array({json::array({"G4", 3})})}}}}};
    // Four beats at half a second make 2.0 s; the second layer's three beats would give 1.5 s.
    auto d = parse(j);
    EXPECT_DOUBLE_EQ(d.lengthSeconds(), 2.0);
    EXPECT_EQ(engine::synthesize(d).size(), std::size_t(2 * AudioClip::kSampleRate));

    // The key sets the length in beats, past the end of both layers: 8 x 0.5 s = 4 s.
    j["beats"] = 8;
    d = parse(j);
    EXPECT_DOUBLE_EQ(d.lengthSeconds(), 4.0);
    EXPECT_EQ(engine::synthesize(d).size(), std::size_t(4 * AudioClip::kSampleRate));
}

TEST(Synth, RestsAreSilentAndNotesSoundInTheirSlots) {
    const auto s = engine::synthesize(parse({{"tempo", 60}, {"notes", "r:1 A4:1 r:1"}}));
    // Must stop the test on a mismatch, because slot() builds iterators from these offsets and
    // would run past a shorter buffer.
    ASSERT_EQ(s.size(), std::size_t(3 * AudioClip::kSampleRate));
    const auto slot = [&](int i) {
        return std::vector<float>(s.begin() + i * AudioClip::kSampleRate,
                                  s.begin() + (i + 1) * AudioClip::kSampleRate);
    };
    EXPECT_EQ(peakOf(slot(0)), 0.0f);
    EXPECT_GT(peakOf(slot(1)), 0.7f);
    // Exactly zero, so no tail of the note may spill into the rest after it.
    EXPECT_EQ(peakOf(slot(2)), 0.0f);
}

TEST(Synth, SineHasThePitchOfItsNote) {
    // Count upward zero crossings over the sustained middle of a one-second A4.
    const auto s = engine::synthesize(parse({{"tempo", 60}, {"notes", "A4:1"}}));
    int crossings = 0;
    // The middle half, 0.25 s to 0.75 s, stays clear of the note's start and end, where its level
    // may change.
    const int from = AudioClip::kSampleRate / 4, to = 3 * AudioClip::kSampleRate / 4;
    for (int i = from + 1; i < to; ++i)
        if (s[std::size_t(i - 1)] < 0 && s[std::size_t(i)] >= 0) ++crossings;
    // One crossing either way is allowed because the window may cut a cycle at its edges.
    EXPECT_NEAR(crossings, 220, 1);  // 440 Hz over half a second
}

TEST(Synth, VolumesScaleTheResult) {
    const auto loud = engine::synthesize(parse({{"notes", "A4:1"}, {"volume", 0.8}}));
    const auto quiet = engine::synthesize(parse({{"notes", "A4:1"}, {"volume", 0.2}}));
    EXPECT_NEAR(peakOf(quiet) / peakOf(loud), 0.25, 0.01);
    const auto layered = engine::synthesize(
        parse({{"volume", 0.5}, {"layers", {{{"notes", "A4:1"}, {"volume", 0.4}}}}}));
    // Layer and overall volume multiply: 0.5 x 0.4 = 0.2, scaled from the peak measured at 0.8.
    EXPECT_NEAR(peakOf(layered), 0.2 * peakOf(loud) / 0.8, 0.01);
}

TEST(Synth, NoiseSeedChangesTheNoise) {
    const auto a =
        engine::synthesize(parse({{"waveform", "noise"}, {"notes", "C6:1"}, {"seed", 1}}));
    const auto b =
        engine::synthesize(parse({{"waveform", "noise"}, {"notes", "C6:1"}, {"seed", 2}}));
    EXPECT_NE(a, b);
}

}  // namespace
