#pragma once
// Game time (from app start), frame duration and the fixed physics step.
#include <cstdint>

namespace engine {

class Time {
  public:
    static constexpr double kFixedStep = 0.02;

    double gameTime() const { return gameTime_; }  // seconds since the app started
    double deltaTime() const { return inFixed_ ? kFixedStep : deltaTime_; }
    double frameDeltaTime() const { return deltaTime_; }
    double fixedTime() const { return fixedTime_; }  // time of the current/last physics tick
    double fixedDeltaTime() const { return kFixedStep; }
    std::uint64_t frameCount() const { return frameCount_; }
    std::uint64_t tickCount() const { return tickCount_; }
    bool inFixedStep() const { return inFixed_; }

  private:
    friend class Engine;
    double gameTime_ = 0;
    double deltaTime_ = 0;
    double fixedTime_ = 0;
    double accumulator_ = 0;
    std::uint64_t frameCount_ = 0;
    std::uint64_t tickCount_ = 0;
    bool inFixed_ = false;
};

}  // namespace engine
