/*
 * Computes a note's level from attack, decay and sustain, then fades out from whatever level the
 * note had reached.
 */
#include "engine/audio/envelope.h"

#include <algorithm>

namespace engine {

namespace {
double held(const Envelope& e, double t) {
    if (t < e.attack) return t / e.attack;
    t -= e.attack;
    if (t < e.decay) return 1.0 - (1.0 - e.sustain) * (t / e.decay);
    return e.sustain;
}
}  // namespace

double Envelope::level(double t, double duration) const {
    if (t < 0 || t >= duration) return 0;
    // With the default settings a 0.06 s note fades over its last 0.03 s, starting at 0.9 in
    // mid-decay; at 0.045 s its level is 0.45.
    const double rel = std::min(release, duration * 0.5);
    const double releaseStart = duration - rel;
    if (t < releaseStart) return held(*this, t);
    if (rel <= 0) return 0;
    return held(*this, releaseStart) * (duration - t) / rel;
}

}  // namespace engine
