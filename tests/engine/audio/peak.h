// The loudest sample of a rendered buffer, the measure the audio tests compare.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

inline float peakOf(const std::vector<float>& samples) {
    float p = 0;
    for (float s : samples) p = std::max(p, std::abs(s));
    return p;
}
