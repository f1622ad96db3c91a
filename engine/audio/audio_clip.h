#pragma once
// A sound held in memory: mono float samples in [-1, 1] at a fixed sample rate.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class AudioClip {
  public:
    static constexpr int kSampleRate = 44100;

    AudioClip(std::string name, std::vector<float> samples)
        : name_(std::move(name)), count_(samples.size()), samples_(std::move(samples)) {
        ready_ = true;
    }
    // A clip whose samples are made the first time they are asked for: a run without a sound
    // device never pays for them. make must return exactly count samples.
    AudioClip(std::string name, std::size_t count, std::function<std::vector<float>()> make)
        : name_(std::move(name)), count_(count), make_(std::move(make)) {}
    ~AudioClip() {
        if (maker_.joinable()) maker_.join();
    }
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    const std::vector<float>& samples() const {
        std::call_once(made_, [this] {
            if (!make_) return;
            samples_ = make_();
            samples_.resize(count_, 0.0f);
            make_ = nullptr;
            ready_.store(true, std::memory_order_release);
        });
        return samples_;
    }
    // Whether samples() returns at once (made, or made when the clip was).
    bool ready() const { return ready_.load(std::memory_order_acquire); }
    // Starts making the samples on a thread of their own, so that whoever plays the clip need
    // not wait for them (a song takes a while); nothing when they are made or being made.
    void prepare() const {
        if (ready()) return;
        std::call_once(prepared_, [this] { maker_ = std::thread([this] { samples(); }); });
    }
    std::size_t sampleCount() const { return count_; }
    // Length in seconds.
    double length() const { return double(count_) / kSampleRate; }

  private:
    std::string name_;
    std::size_t count_ = 0;
    mutable std::function<std::vector<float>()> make_;
    mutable std::once_flag made_;
    mutable std::vector<float> samples_;
    mutable std::atomic<bool> ready_{false};
    mutable std::once_flag prepared_;
    mutable std::thread maker_;
};

}  // namespace engine
