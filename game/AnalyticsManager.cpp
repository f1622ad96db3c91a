/*
 * Turns calls about stage choice, items and coins into events of the analytics SDK. onStart asks
 * the SDK to check its dependencies, the answer is carried to the main thread, and success leads
 * to InitializeAnalytics, which subscribes to the messaging notices and sets runOn. The OnLogOut
 * methods are static, so callers need no component; they meet in logEvent, which runOn gates for
 * the whole process. onDestroy ends the two subscriptions.
 */
#include "game/AnalyticsManager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/reflect/registry.h"

namespace game {

namespace {

// The running engine's analytics SDK, if it has one (the reports need no instance).
engine::AnalyticsSdk* analytics() {
    engine::Engine* e = engine::Engine::current();
    return e ? e->service<engine::AnalyticsSdk>() : nullptr;
}

// The flag is tested before the engine is looked up, and a missing engine or SDK drops the event
// quietly, so callers need no checks of their own.
void logEvent(std::string_view name, const std::vector<engine::AnalyticsParameter>& params) {
    if (!AnalyticsManager::runOn) return;
    if (engine::AnalyticsSdk* sdk = analytics()) sdk->logEvent(name, params);
}

}  // namespace

void AnalyticsManager::onStart() {
    // Stored before the check begins, because InitializeAnalytics gives up while sdk_ is null.
    sdk_ = &engine::AnalyticsSdk::of(engine());
    // The answer comes on the SDK's thread; it is taken up on the main thread.
    sdk_->checkAndFixDependencies(
        [this, &e = engine(), anchor = anchor()](engine::DependencyStatus status) {
            e.runOnMainThread([this, anchor, status] {
                // The component may be gone by the time this task runs, so the anchor's flag must
                // be tested before any member is touched.
                if (!anchor->live) return;
                dependencyStatus = status;
                if (status == engine::DependencyStatus::Available) {
                    InitializeAnalytics();
                } else {
                    engine::logLine(std::string("Could not resolve all analytics dependencies: ") +
                                    engine::dependencyStatusName(status));
                }
            });
        });
}

void AnalyticsManager::InitializeAnalytics() {
    if (!sdk_) return;
    auto anchor = this->anchor();
    messageSubscription_ =
        sdk_->subscribeMessageReceived([this, anchor](const engine::PushMessage& m) {
            if (anchor->live) OnMessageReceived(m);
        });
    tokenSubscription_ = sdk_->subscribeTokenReceived([this, anchor](const std::string& token) {
        if (anchor->live) OnTokenReceived(token);
    });
    // Set last, once both subscriptions are in place; from here logEvent lets reports through.
    runOn = true;
}

void AnalyticsManager::onDestroy() {
    // After unsubscribe returns the handlers never run again.
    if (!sdk_) return;
    // Zero means not subscribed, which is the case when the dependency check failed or has not
    // answered yet.
    if (messageSubscription_) sdk_->unsubscribe(messageSubscription_);
    if (tokenSubscription_) sdk_->unsubscribe(tokenSubscription_);
    messageSubscription_ = tokenSubscription_ = 0;
}

void AnalyticsManager::OnMessageReceived(const engine::PushMessage&) {}

void AnalyticsManager::OnTokenReceived(const std::string&) {}

void AnalyticsManager::OnLogOutSelectStageInfo(const std::string& selectMode,
                                               const std::string& stageName) {
    namespace a = engine::analytics;
    logEvent(a::kEventSelectContent,
             {{a::kParameterContentType, selectMode}, {a::kParameterItemId, stageName}});
}

void AnalyticsManager::OnLogOutGetItemInfo(const std::string& itemName) {
    namespace a = engine::analytics;
    logEvent(a::kEventUnlockAchievement, {{a::kParameterAchievementId, itemName}});
}

void AnalyticsManager::OnLogOutGetCoinInfo(const std::string& modeName) {
    namespace a = engine::analytics;
    // The source of the coins travels as the level name of a level-start event.
    logEvent(a::kEventLevelStart, {{a::kParameterLevelName, modeName}});
}

void AnalyticsManager::OnLogOutStageEndInfo(const std::string& stageName, std::int64_t coinCount,
                                            bool getFlag) {
    namespace a = engine::analytics;
    // The flag is folded into the currency name: "A" with 30 coins and getFlag true is sent as
    // "A_get" with value 30, otherwise as "A".
    logEvent(a::kEventEarnVirtualCurrency,
             {{a::kParameterVirtualCurrencyName, getFlag ? stageName + "_get" : stageName},
              {a::kParameterValue, coinCount}});
}

void AnalyticsManager::registerType(engine::Registry& r) {
    r.add<AnalyticsManager>("AnalyticsManager")
        .staticField<&AnalyticsManager::runOn>()
        .staticMethod<&AnalyticsManager::OnLogOutSelectStageInfo>()
        .staticMethod<&AnalyticsManager::OnLogOutGetItemInfo>()
        .staticMethod<&AnalyticsManager::OnLogOutGetCoinInfo>()
        .staticMethod<&AnalyticsManager::OnLogOutStageEndInfo>();
}

}  // namespace game
