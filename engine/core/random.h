#pragma once
// The seedable random source every game component draws from.
#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    explicit Random(std::uint64_t seed = 5489u) : gen_(seed) {}
    void seed(std::uint64_t s) { gen_.seed(s); }

    // Uniform integer in [minInclusive, maxInclusive].
    int rangeClosed(int minInclusive, int maxInclusive) {
        if (maxInclusive < minInclusive) std::swap(minInclusive, maxInclusive);
        return std::uniform_int_distribution<int>(minInclusive, maxInclusive)(gen_);
    }
    // Uniform integer in [minInclusive, maxExclusive); returns min when the range is empty.
    int range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        return rangeClosed(minInclusive, maxExclusive - 1);
    }
    // Uniform float in [min, max].
    float range(float min, float max) {
        if (max < min) std::swap(min, max);
        return std::uniform_real_distribution<float>(min, max)(gen_);
    }
    float value() { return range(0.0f, 1.0f); }

  private:
    std::mt19937_64 gen_;
};

}  // namespace engine
