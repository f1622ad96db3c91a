#include "engine/audio/envelope.h"

#include <gtest/gtest.h>

namespace {

using engine::Envelope;

const Envelope kEnv{0.1, 0.2, 0.5, 0.3};

struct Point {
    double t, duration, level;
};

TEST(Envelope, LevelsThroughANote) {
    const Point points[] = {
        {0.0, 2.0, 0.0},    // starts from silence
        {0.05, 2.0, 0.5},   // half way up the attack
        {0.1, 2.0, 1.0},    // peak at the end of the attack
        {0.2, 2.0, 0.75},   // half way down the decay
        {0.3, 2.0, 0.5},    // sustain reached
        {1.6, 2.0, 0.5},    // held until the release
        {1.85, 2.0, 0.25},  // half way through the release
        {2.0, 2.0, 0.0},    // silent at the note's end
        {-0.1, 2.0, 0.0},   // before the note
        {0.4, 0.4, 0.0},    // short note: release shortened to half the note
        {0.3, 0.4, 0.375},  // ... from the decaying level 0.75 at 0.2
    };
    for (const Point& p : points)
        EXPECT_NEAR(kEnv.level(p.t, p.duration), p.level, 1e-9)
            << "t=" << p.t << " of " << p.duration;
}

TEST(Envelope, StaysInUnitRangeAndFadesOutWithARelease) {
    const Envelope shapes[] = {{0, 0, 1, 0}, {0.001, 0.5, 0, 0.01}, {1, 1, 0.3, 1}, kEnv};
    for (const Envelope& e : shapes) {
        for (double duration : {0.01, 0.25, 3.0}) {
            for (int i = 0; i <= 1000; ++i) {
                const double t = duration * i / 1000.0;
                const double l = e.level(t, duration);
                ASSERT_GE(l, 0.0);
                ASSERT_LE(l, 1.0);
            }
            if (e.release > 0) {
                EXPECT_LT(e.level(duration * 0.9999, duration), 0.01);
            }
        }
    }
}

TEST(Envelope, ReleaseFallsSteadily) {
    double previous = 2;
    for (double t = 1.71; t < 2.0; t += 0.01) {
        const double l = kEnv.level(t, 2.0);
        EXPECT_LT(l, previous);
        previous = l;
    }
}

}  // namespace
