#pragma once
// A scene holding the game's phone-service object (ad service, analytics, the report at quit)
// on an engine with the service simulators, driven frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "../json_scene.h"
#include "engine/core/engine.h"
#include "engine/services/ads_sdk.h"
#include "engine/services/analytics_sdk.h"
#include "engine/services/consent_sdk.h"
#include "engine/services/services.h"
#include "game/AdManager.h"
#include "game/AnalyticsManager.h"
#include "game/DebugManager.h"
#include "game/MenuManager.h"

namespace adstest {

constexpr double kFrame = 1.0 / 60.0;

// The object the game's scenes hold (the shipped template) in a scene of its own, and a second
// scene with it again.
inline const char* const kScene = R"({"objects": [
  {"name": "Marker"},
  {"template": "services/PhoneServices"}
]})";
inline const char* const kAgain = R"({"objects": [
  {"name": "AgainMarker"},
  {"template": "services/PhoneServices"}
]})";

// A device whose player has already allowed ads.
inline engine::ServiceSettings granted() {
    engine::ServiceSettings s;
    s.consent = engine::ConsentMode::Granted;
    return s;
}

inline void resetStatics() {
    game::AdManager::mobileAdInitCallStatus = game::AdManager::AD_INIT_CALL::NOT_CALL;
    game::AdManager::over18Years = false;
    game::AnalyticsManager::runOn = false;
    game::MenuManager::allUseCoinCount = 0;
}

class ServicesScene : public ::testing::Test {
  public:
    void SetUp() override { resetStatics(); }
    void TearDown() override {
        scene_.reset();
        resetStatics();
    }

    // Installs the simulators with `settings` and loads the scene.
    void start(engine::ServiceSettings settings = granted()) {
        scene_.reset();
        resetStatics();
        engine::EngineConfig config;
        config.clockStart = engine::DateTime::fromCivil(2024, 5, 1, 12, 0, 0);
        scene_ = std::make_unique<gametest::JsonScene>(
            kScene, gametest::AssetFiles{{"scenes/Again.json", kAgain}}, config);
        engine::installServices(e(), settings);
        scene_->load();
        ad = game::AdManager::instance.get();
        ASSERT_NE(ad, nullptr);
    }
    engine::Engine& e() { return scene_->e; }
    engine::AdsSdk& sdk() { return engine::AdsSdk::of(e()); }
    engine::ConsentSdk& consent() { return engine::ConsentSdk::of(e()); }
    engine::AnalyticsSdk& analytics() { return engine::AnalyticsSdk::of(e()); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) e().runFrame(kFrame);
    }
    // Frames until done() holds; false after `seconds` of game time.
    bool waitFor(const std::function<bool()>& done, double seconds = 5.0) {
        for (int i = 0; i < int(std::ceil(seconds / kFrame)); ++i) {
            if (done()) return true;
            e().runFrame(kFrame);
        }
        return done();
    }
    // The ad on screen runs to its end and the player closes it; its notices come after.
    void watchToTheEnd() {
        sdk().finishCountdown();
        ASSERT_TRUE(sdk().closeFullScreen());
        frames(60);
    }

    std::unique_ptr<gametest::JsonScene> scene_;
    game::AdManager* ad = nullptr;
};

}  // namespace adstest
