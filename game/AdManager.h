#pragma once
// The ad service, reached through its single instance. It does not exist until the ad service
// is built (instance stays null); the game scene copes with its absence. The operations are
// virtual so a test can stand in a service of its own.
#include <atomic>
#include <functional>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace game {

class AdManager : public engine::Component {
  public:
    static inline engine::Ref<AdManager> instance;

    std::atomic<float> bannerHeight{0.0f};
    std::atomic<bool> bannerLoadFlag{false};

    // Listener slots: one action each, the last setter wins.
    std::function<void(float)> OnLoadBannerAd;
    engine::Action OnRewardAdClosed;
    engine::Action OnInterstitialAdFinish;
    engine::Action OnRewardAdSuccess;

    virtual bool HasBanner() const { return false; }
    virtual void ShowBannerAd() {}
    virtual void HideBannerAd() {}
    virtual void RequestAndLoadInterstitialAd() {}
    // An interstitial is loaded and can be shown now.
    virtual bool EnableInterstitialAd() const { return false; }
    virtual void ShowInterstitialAd() {}
    virtual bool IsAppOpenAdAvailable() const { return false; }
    virtual void ShowAppOpenAd() {}
};

}  // namespace game
