/*
 * Gives each test its own folder and clock, and moves time on in whole frames of a sixtieth of a
 * second. A test calls start() before engine(), frames() or the service accessors, since these use
 * the engine it makes. Calling start() again acts as a restart of the game: a new engine on the
 * folder the former one left.
 */
#pragma once
// An engine with the phone-service simulators in a private data folder, driven frame by frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/engine.h"
#include "engine/services/ads_sdk.h"
#include "engine/services/analytics_sdk.h"
#include "engine/services/consent_sdk.h"
#include "engine/services/review_sdk.h"
#include "engine/services/services.h"

namespace services_test {

constexpr double kFrame = 1.0 / 60.0;

class ServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "claw-services-XXXXXX").string();
        // mkdtemp writes the real name over the X characters in place, so the buffer must be
        // writable and holds the final path afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        mainThread_ = std::this_thread::get_id();
    }
    void TearDown() override {
        // The engine goes before its folder, so it is never left running on deleted files.
        engine_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // A new engine (the previous one goes first) on the same data folder.
    engine::Engine& start(engine::ServiceSettings settings = {}) {
        // Without this reset the new engine would be built while the old one still lived, both on
        // one folder.
        engine_.reset();
        engine::EngineConfig config;
        config.dataDir = dir_;
        // A fixed start keeps results independent of the day the tests run.
        config.clockStart = engine::DateTime::fromCivil(2024, 5, 1, 12, 0, 0);
        engine_ = std::make_unique<engine::Engine>(config);
        engine::installServices(*engine_, settings);
        return *engine_;
    }
    engine::Engine& engine() { return *engine_; }
    engine::AdsSdk& ads() { return engine::AdsSdk::of(*engine_); }
    engine::ConsentSdk& consent() { return engine::ConsentSdk::of(*engine_); }
    engine::AnalyticsSdk& analytics() { return engine::AnalyticsSdk::of(*engine_); }
    engine::ReviewSdk& review() { return engine::ReviewSdk::of(*engine_); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->runFrame(kFrame);
    }
    // Rounds up to whole frames: 0.51 s is 30.6 frames, so 31 run. The small subtraction keeps a
    // quotient a hair above a whole number from costing an extra frame.
    void seconds(double s) { frames(int(std::ceil(s / kFrame - 1e-9))); }
    bool onMain() const { return std::this_thread::get_id() == mainThread_; }
    const std::filesystem::path& dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
    std::unique_ptr<engine::Engine> engine_;
    std::thread::id mainThread_;
};

}  // namespace services_test
