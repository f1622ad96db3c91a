#pragma once
// A sound held in memory: mono float samples in [-1, 1] at a fixed sample rate.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
  public:
    static constexpr int kSampleRate = 44100;

    AudioClip(std::string name, std::vector<float> samples)
        : name_(std::move(name)), samples_(std::move(samples)) {}

    const std::string& name() const { return name_; }
    const std::vector<float>& samples() const { return samples_; }
    std::size_t sampleCount() const { return samples_.size(); }
    // Length in seconds.
    double length() const { return double(samples_.size()) / kSampleRate; }

  private:
    std::string name_;
    std::vector<float> samples_;
};

}  // namespace engine
