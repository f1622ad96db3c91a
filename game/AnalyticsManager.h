#pragma once
// The game's analytics: starts the analytics and messaging SDK and reports a handful of events,
// each one of the SDK's predefined kinds. Until the SDK's dependency check has answered that
// everything is available, every report is dropped (not queued); when it fails, one error line
// is logged and nothing is reported for the rest of the run.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/services/analytics_sdk.h"

namespace engine {
class Registry;
}

namespace game {

class AnalyticsManager : public engine::Component {
  public:
    static inline const std::string SELECT_MODE_FREE_STAGE = "FREE_STAGE";
    static inline const std::string SELECT_MODE_CHALLENGE_STAGE = "CHALLENGE_STAGE";
    static inline const std::string SELECT_MODE_COLLECTION = "COLLECTION";
    static inline const std::string COIN_GET_ITEM_GET = "ITEM_GET";
    static inline const std::string COIN_GET_STAGE_CLEAR = "STAGE_CLEAR";
    static inline const std::string COIN_GET_TIME_WAIT = "TIME_WAIT";
    static inline const std::string COIN_GET_AD_WATCH = "AD_WATCH";
    static inline const std::string GIANT_CLAW_AD_WATCH = "GIANT_CLAW_AD_WATCH";
    static inline const std::string STANGE_NAME_APP_END = "app_end";

    // Logging is on: set once the SDK is ready, never cleared in a run.
    static inline bool runOn = false;

    // The dependency check's answer; "unavailable for another reason" until it comes.
    engine::DependencyStatus dependencyStatus = engine::DependencyStatus::UnavailableOther;

    void onStart() override;
    void onUpdate() override {}
    void onDestroy() override;

    static void OnLogOutSelectStageInfo(const std::string& selectMode,
                                        const std::string& stageName);
    static void OnLogOutGetItemInfo(const std::string& itemName);
    static void OnLogOutGetCoinInfo(const std::string& modeName);
    static void OnLogOutStageEndInfo(const std::string& stageName, std::int64_t coinCount,
                                     bool getFlag);

    // The messaging SDK's notifications; nothing to do with them.
    void OnMessageReceived(const engine::PushMessage& message);
    void OnTokenReceived(const std::string& token);

    static void registerType(engine::Registry& r);

  private:
    void InitializeAnalytics();
    engine::AnalyticsSdk* sdk_ = nullptr;
    engine::AnalyticsSdk::Subscription messageSubscription_ = 0;
    engine::AnalyticsSdk::Subscription tokenSubscription_ = 0;
};

}  // namespace game
