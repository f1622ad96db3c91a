// The game's own sounds: they load, never clip, music stays under the effects, and the music
// loops share one key and join without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/assets/asset_library.h"
#include "engine/audio/sound_description.h"
#include "engine/audio/sound_library.h"

namespace {

// The tests run over these two lists and not over the sounds directory, so a new sound is checked
// only once it is named here.
const char* const kMusic[] = {"bgm_rest", "bgm_move", "bgm_drop"};
const char* const kEffects[] = {"se_coin",      "se_get",    "se_clear",  "se_giant_on",
                                "se_giant_off", "se_cannon", "se_button", "se_drop"};

engine::AssetLibrary& assets() {
    // Created on first use and then shared by all the tests.
    static engine::AssetLibrary lib(CLAW_SOURCE_DIR "/assets");
    return lib;
}

float peak(const engine::AudioClip& c) {
    float p = 0;
    for (float s : c.samples()) p = std::max(p, std::abs(s));
    return p;
}

// The loudest 50 ms of a clip (RMS): how loud it sounds at its fullest.
double loudness(const engine::AudioClip& c) {
    // A twentieth of a second in samples: 2400 at a rate of 48000, for example.
    const std::size_t window = engine::AudioClip::kSampleRate / 20;
    const auto& s = c.samples();
    double best = 0;
    // Windows advance by half their length, so a burst cut by one window's edge falls more fully
    // into the next. A clip shorter than one window gives 0.
    for (std::size_t from = 0; from + window <= s.size(); from += window / 2) {
        double sum = 0;
        for (std::size_t i = from; i < from + window; ++i) sum += double(s[i]) * s[i];
        best = std::max(best, std::sqrt(sum / double(window)));
    }
    return best;
}

// The const reference parameter keeps the array type and its length, which the range loop needs.
float loudestPeak(const auto& names) {
    float p = 0;
    for (const char* n : names) p = std::max(p, peak(*engine::loadAudioClip(assets(), n)));
    return p;
}

TEST(GameSounds, EveryOneLoadsAndStaysWellInsideFullScale) {
    std::vector<const char*> all(std::begin(kMusic), std::end(kMusic));
    all.insert(all.end(), std::begin(kEffects), std::end(kEffects));
    for (const char* name : all) {
        auto clip = engine::loadAudioClip(assets(), name);
        // Longer than 50 ms, so loudness() has at least one full window to measure.
        EXPECT_GT(clip->length(), 0.05) << name;
        // Far from 1.0: the synthesiser's guard (which scales clipping sounds) never acted.
        EXPECT_LT(peak(*clip), 0.8f) << name;
        // Catches a clip that loads but is nearly silent.
        EXPECT_GT(peak(*clip), 0.1f) << name;
    }
}

TEST(GameSounds, MusicAndAnyEffectTogetherDoNotClip) {
    // The worst case, where both peaks fall on the same sample with the same sign: 0.3 and 0.6
    // would add up to 0.9. It covers one loop with one effect, not several effects at once.
    EXPECT_LT(loudestPeak(kMusic) + loudestPeak(kEffects), 0.98f);
}

TEST(GameSounds, MusicIsQuieterThanEveryEffect) {
    // The loudest loop is held against the quietest effect, so passing holds for every pair.
    double music = 0, quietestEffect = 1e9;
    for (const char* n : kMusic)
        music = std::max(music, loudness(*engine::loadAudioClip(assets(), n)));
    for (const char* n : kEffects)
        quietestEffect = std::min(quietestEffect, loudness(*engine::loadAudioClip(assets(), n)));
    EXPECT_LT(music, quietestEffect);
}

TEST(GameSounds, MusicLoopsShareOneKeyAndJoinCleanly) {
    // Semitones above C, the remainders of MIDI note numbers divided by 12.
    const std::set<int> cMajor = {0, 2, 4, 5, 7, 9, 11};
    for (const char* name : kMusic) {
        const auto& asset = assets().json(std::string("sounds/") + name + ".json");
        std::vector<engine::DescriptionProblem> problems;
        const auto d = engine::parseSoundDescription(asset.json, problems);
        ASSERT_TRUE(problems.empty()) << name;
        for (const auto& layer : d.layers) {
            if (layer.waveform == engine::Waveform::Noise) continue;  // unpitched
            for (const auto& note : layer.notes)
                for (double hz : note.frequencies) {
                    // 440 Hz gives 69, remainder 9, which is A and allowed; 466.16 Hz gives 70,
                    // remainder 10, and fails. Rounding tolerates slight detuning.
                    const int midi = int(std::lround(69 + 12 * std::log2(hz / 440.0)));
                    EXPECT_TRUE(cMajor.count(midi % 12)) << name << ": note " << midi;
                }
        }
        // In bars of four beats, a length of 16 passes and 14 leaves 2.
        EXPECT_EQ(std::fmod(d.lengthBeats(), 4.0), 0.0) << name << " is not whole bars";
        auto clip = engine::loadAudioClip(assets(), name);
        // With both ends this close to zero, the jump from the last sample back to the first stays
        // below 0.02.
        EXPECT_LT(std::abs(clip->samples().front()), 0.01f) << name;
        EXPECT_LT(std::abs(clip->samples().back()), 0.01f) << name;
    }
}

}  // namespace
