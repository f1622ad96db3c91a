#pragma once
// The game's one gateway to advertising: the consent step, the ads SDK's start with the content
// rating for the player's age, one ad of each format kept loaded, shown when asked, and the
// outcomes reported through four listener slots. One instance lives for the whole run; a second
// copy (its scene loaded again) destroys itself.
//
// The SDKs call the handlers on their own threads. There the handlers write only the ad handles
// (under one lock) and the atomic fields; every listener call and log line is handed to the ads
// SDK's main-thread executor and runs during the next frame.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/datetime.h"
#include "engine/core/enum_names.h"
#include "engine/core/event.h"
#include "engine/services/ads_sdk.h"

namespace engine {
class ConsentSdk;
class Registry;
}  // namespace engine

namespace game {

class AdManager : public engine::Component {
  public:
    CLAW_NESTED_ENUM(AD_INIT_CALL, NOT_CALL = 0, INITIALIZE_OK = 1, INITIALIZE_ERROR = -1);

    // The ad network's published test units.
    static inline const std::string TEST_BANNER_ID_ANDROID =
        "ca-app-pub-3940256099942544/6300978111";
    static inline const std::string TEST_INTERSTITIAL_ID_ANDROID =
        "ca-app-pub-3940256099942544/1033173712";
    static inline const std::string TEST_REWARDED_ID_ANDROID =
        "ca-app-pub-3940256099942544/5224354917";
    static inline const std::string TEST_APP_OPEN_ID_ANDROID =
        "ca-app-pub-3940256099942544/9257395921";
    static inline const std::string TEST_BANNER_ID_IOS = "ca-app-pub-3940256099942544/2934735716";
    static inline const std::string TEST_INTERSTITIAL_ID_IOS =
        "ca-app-pub-3940256099942544/4411468910";
    static inline const std::string TEST_REWARDED_ID_IOS = "ca-app-pub-3940256099942544/1712485313";
    static inline const std::string TEST_APP_OPEN_ID_IOS = "ca-app-pub-3940256099942544/5575463023";

    // Ad units per format and platform, from the assets. This desktop build plays the Android
    // side; the iOS units are kept for that build.
    std::string bannerAdUnitIdAndroid;
    std::string interstitialAdUnitIdAndroid;
    std::string rewardedAdUnitIdAndroid;
    std::string appOpenAdUnitIdAndroid;
    std::string bannerAdUnitIdIos;
    std::string interstitialAdUnitIdIos;
    std::string rewardedAdUnitIdIos;
    std::string appOpenAdUnitIdIos;

    static inline engine::Ref<AdManager> instance;
    // Seconds a loaded app-open ad may be shown: 4 hours.
    static constexpr double APPOPEN_TIMEOUT = 4.0 * 60.0 * 60.0;

    // Listener slots: one action each, set by assignment (the last setter wins). Main thread.
    engine::Action OnRewardAdSuccess;
    engine::Action OnRewardAdClosed;
    engine::Action OnInterstitialAdFinish;
    std::function<void(float)> OnLoadBannerAd;

    // Written on the SDK thread: the height first, then the flag.
    std::atomic<float> bannerHeight{0.0f};
    std::atomic<bool> bannerLoadFlag{false};

    static inline std::atomic<AD_INIT_CALL> mobileAdInitCallStatus{AD_INIT_CALL::NOT_CALL};
    // Set by the menu before it starts the ads SDK.
    static inline bool over18Years = false;

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

    // The consent step; onComplete gets an error message or none, once, on the main thread.
    void initAdSystem(std::function<void(std::optional<std::string>)> onComplete);
    void mobileAdsInit();
    bool IsInitMobileAds() const;

    void RequestBannerAd();
    void ShowBannerAd();
    void HideBannerAd();
    void DestroyBannerAd();
    bool HasBanner() const;

    void RequestAndLoadInterstitialAd();
    void ShowInterstitialAd();
    void DestroyInterstitialAd();
    bool EnableInterstitialAd() const;

    void RequestAndLoadRewardedAd();
    void ShowRewardedAd();
    bool EnableRewardAd() const;

    bool IsAppOpenAdAvailable() const;
    void RequestAndLoadAppOpenAd();
    void ShowAppOpenAd();
    void DestroyAppOpenAd();

    void OpenAdInspector();
    void clearAllAction();

    // What the service has shown, for the scenario dump: full-screen ads that opened or failed
    // to show, and banner impressions.
    struct ShownAd {
        engine::AdFormat format;
        std::string unitId;
        std::string error;  // empty: it was shown
    };
    std::vector<ShownAd> shownAds() const;
    // The moment after which the loaded app-open ad is no longer shown (none without one).
    std::optional<engine::DateTime> appOpenExpiry() const;

    static void registerType(engine::Registry& r);

  private:
    // Shared with the SDK callbacks: they run only while the service lives, and the service's
    // end waits for one in flight.
    struct Life {
        std::mutex mutex;
        bool alive = true;
    };
    // Empties an ad slot under the lock and hands back what it held.
    template <class Ad>
    std::shared_ptr<Ad> takeAd(std::shared_ptr<Ad>& slot) {
        std::lock_guard lock(adMutex_);
        return std::exchange(slot, nullptr);
    }
    template <class Fn>
    auto guarded(Fn fn);
    template <class Fn>
    auto guardedThen(Fn fn);
    void PrintStatus(std::string message);
    // Runs fn on the main thread during the next frame, while the service lives.
    void onMain(std::function<void()> fn);
    void HandleInitCompleteAction(const std::optional<engine::InitializationStatus>& status);
    std::string unitId(engine::AdFormat format) const;
    static engine::AdRequest CreateAdRequest() { return {}; }
    void attachBanner(const std::shared_ptr<engine::BannerView>& view);
    // Under the life lock; they return the attaching of the new ad's handlers, run after it.
    std::function<void()> onInterstitialLoaded(std::shared_ptr<engine::InterstitialAd> ad,
                                               const std::optional<engine::AdError>& error);
    std::function<void()> onRewardedLoaded(std::shared_ptr<engine::RewardedAd> ad,
                                           const std::optional<engine::AdError>& error);
    std::function<void()> onAppOpenLoaded(std::shared_ptr<engine::AppOpenAd> ad,
                                          const std::optional<engine::AdError>& error);
    void noteShown(engine::AdFormat format, const std::string& unitId, std::string error = {});
    static std::string paidText(const char* sentence, const engine::AdValue& value);

    std::shared_ptr<Life> life_ = std::make_shared<Life>();
    engine::AdsSdk* sdk_ = nullptr;
    engine::ConsentSdk* consent_ = nullptr;
    engine::Engine* engine_ = nullptr;

    // The ad handles and what goes with them; SDK threads write them too.
    mutable std::mutex adMutex_;
    std::shared_ptr<engine::BannerView> bannerView;
    std::shared_ptr<engine::InterstitialAd> interstitialAd;
    std::shared_ptr<engine::RewardedAd> rewardedAd;
    std::shared_ptr<engine::AppOpenAd> appOpenAd;
    engine::DateTime appOpenExpireTime;
    std::vector<ShownAd> shown_;
};

}  // namespace game
