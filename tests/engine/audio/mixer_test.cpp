#include "engine/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <numbers>
#include <thread>

#include "engine/audio/limiter.h"
#include "peak.h"

namespace {

using engine::AudioClip;
using engine::Limiter;
using engine::Mixer;

constexpr int kRate = AudioClip::kSampleRate;

std::shared_ptr<AudioClip> sine(double hz, double seconds, float level) {
    std::vector<float> s(std::size_t(seconds * kRate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = level * float(std::sin(2 * std::numbers::pi * hz * double(i) / kRate));
    return std::make_shared<AudioClip>("sine", std::move(s));
}

// Renders frames in device-sized blocks; returns the interleaved stereo output.
std::vector<float> render(Mixer& m, std::size_t frames, std::size_t block = 512) {
    std::vector<float> out(frames * Mixer::kChannels);
    for (std::size_t at = 0; at < frames; at += block)
        m.render(out.data() + at * Mixer::kChannels, std::min(block, frames - at));
    return out;
}

TEST(Mixer, OverlappingLoudSoundsNeverReachFullScale) {
    Mixer m;
    // Music and five effects, each at full level and full volume, all at once.
    const double tones[] = {110, 220, 330, 523.25, 659.25, 1046.5};
    for (std::size_t i = 0; i < std::size(tones); ++i)
        m.play(i, sine(tones[i], 1.0, 1.0f), false, 1.0f);
    const auto out = render(m, kRate);
    EXPECT_LE(peakOf(out), Mixer::kCeiling);
    EXPECT_LT(Mixer::kCeiling, 1.0f);
    // Turned down, not silenced, and not squared off at the ceiling either (clipping the sum
    // at the ceiling would flatten most of it).
    EXPECT_GT(peakOf(out), 0.9f * Mixer::kCeiling);
    const auto pinned = std::count_if(
        out.begin(), out.end(), [](float s) { return std::abs(s) >= Mixer::kCeiling * 0.999f; });
    EXPECT_LT(double(pinned), 0.03 * double(out.size()));
}

TEST(Mixer, AQuietVoiceComesOutAsItWasOnBothChannels) {
    Mixer m;
    const auto clip = sine(440, 0.5, 0.6f);
    m.play(3, clip, false, 0.5f);
    const auto out = render(m, kRate / 2 + Limiter::kLookahead);
    for (std::size_t f = 0; f < clip->sampleCount(); ++f) {
        const float want = clip->samples()[f] * 0.5f;
        ASSERT_NEAR(out[(f + Limiter::kLookahead) * 2], want, 1e-6f) << "frame " << f;
        ASSERT_NEAR(out[(f + Limiter::kLookahead) * 2 + 1], want, 1e-6f) << "frame " << f;
    }
    EXPECT_FALSE(m.playing(3));
}

TEST(Mixer, PausingHoldsEveryVoiceInPlace) {
    // Every sample differs and none is zero, so the output shows which ones were heard.
    std::vector<float> ramp(3000);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = 0.1f + 0.0001f * float(i);
    Mixer m;
    m.play(0, std::make_shared<AudioClip>("ramp", ramp), false, 1.0f);
    auto heard = render(m, 1000);
    m.setPaused(true);
    const auto paused = render(m, 2000);
    m.setPaused(false);
    const auto after = render(m, 3000);
    // Once the limiter's short delay has drained, a pause is silent.
    const auto quiet = std::vector<float>(paused.begin() + Limiter::kLookahead * 2, paused.end());
    EXPECT_EQ(peakOf(quiet), 0.0f);
    heard.insert(heard.end(), paused.begin(), paused.end());
    heard.insert(heard.end(), after.begin(), after.end());
    std::vector<float> left;
    for (std::size_t i = 0; i < heard.size(); i += 2)
        if (heard[i] != 0) left.push_back(heard[i]);
    EXPECT_EQ(left, ramp);
}

TEST(Mixer, LoopsWrapAndVoicesCanBeHaltedOrReplaced) {
    Mixer m;
    m.play(0, sine(441, 0.1, 0.3f), true, 1.0f);
    render(m, kRate / 2);
    EXPECT_TRUE(m.playing(0));
    const auto looped = render(m, kRate / 10);
    EXPECT_GT(peakOf(looped), 0.29f);
    m.play(0, sine(441, 0.1, 0.1f), false, 1.0f);  // replaces the loop
    render(m, Limiter::kLookahead);
    EXPECT_NEAR(peakOf(render(m, kRate / 20)), 0.1f, 0.002f);
    m.halt(0);
    EXPECT_FALSE(m.playing(0));
    render(m, Limiter::kLookahead);
    EXPECT_EQ(peakOf(render(m, 1000)), 0.0f);
}

TEST(Mixer, AClipStillBeingMadeStartsWholeOnceItIsReady) {
    // The clip's samples wait for the test's go: the device's thread must not wait with them.
    std::vector<float> ramp(3000);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = 0.1f + 0.0001f * float(i);
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    auto clip = std::make_shared<AudioClip>("song", ramp.size(), [ramp, started] {
        started.wait();
        return ramp;
    });
    clip->prepare();
    Mixer m;
    m.play(0, clip, false, 1.0f);
    const auto before = render(m, 2000);
    EXPECT_FALSE(clip->ready());
    EXPECT_EQ(peakOf(before), 0.0f) << "silent while it is being made";
    EXPECT_TRUE(m.playing(0));
    go.set_value();
    while (!clip->ready()) std::this_thread::yield();
    auto heard = render(m, 4000);
    std::vector<float> left;
    for (std::size_t i = 0; i < heard.size(); i += 2)
        if (heard[i] != 0) left.push_back(heard[i]);
    EXPECT_EQ(left, ramp) << "from its first sample to its last";
    EXPECT_FALSE(m.playing(0));
}

// A burst after silence: at or below the ceiling it comes out untouched, above it the peak
// lands just under the ceiling however loud it went in.
TEST(Limiter, PeaksComeOutAtMostAtTheCeiling) {
    const float ceiling = 0.8f;
    for (float level : {0.3f, 0.8f, 1.0f, 3.0f, 50.0f}) {
        Limiter lim(2, ceiling, 0.1, kRate);
        std::vector<float> frames(2 * 8000, 0.0f);
        for (std::size_t f = 2000; f < 6000; ++f) {
            const float v = level * float(std::sin(2 * std::numbers::pi * 700 * double(f) / kRate));
            frames[2 * f] = v;
            frames[2 * f + 1] = -v;
        }
        lim.process(frames.data(), 8000);
        const float peak = peakOf(frames);
        EXPECT_LE(peak, ceiling) << "level " << level;
        EXPECT_GT(peak, std::min(level, ceiling) * 0.98f) << "level " << level;
        if (level <= ceiling) {
            EXPECT_FLOAT_EQ(lim.gain(), 1.0f) << "level " << level;
        }
    }
}

}  // namespace
