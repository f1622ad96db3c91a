#pragma once
// The mobile ads SDK simulator: start-up with a request configuration, banner, interstitial,
// rewarded and app-open test ads, the ad inspector and a main-thread executor.
//
// Threading as on a phone: every load answer and every ad event is called on the SDK's thread
// after the latency; handlers that touch the game hand their work to runOnMainThread(), which
// runs it at the start of the next frame. Calls into the SDK are allowed from any thread.
//
// Full-screen ads are a clearly labelled test ad with a countdown; the close button shows when
// it ends (a rewarded ad earns its reward then; skipped earlier it earns nothing). The banner
// is a strip at the bottom, as tall as an anchored adaptive banner for the screen's width.
// fullScreen(), banners() and inspector() give what is on screen; the player's actions are
// closeFullScreen(), skipFullScreen(), clickFullScreen() and closeAdInspector().
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/datetime.h"
#include "engine/core/ref.h"
#include "engine/services/services.h"

namespace engine {

enum class AdFormat { Banner, Interstitial, Rewarded, AppOpen };
const char* adFormatName(AdFormat format);  // "Banner", "Interstitial", "Rewarded", "App open"

struct AdError {
    // Load errors.
    static constexpr int kInternalError = 0;
    static constexpr int kInvalidRequest = 1;
    static constexpr int kNetworkError = 2;
    static constexpr int kNoFill = 3;
    // Show errors.
    static constexpr int kAdReused = 1;
    static constexpr int kAdNotReady = 2;
    static constexpr int kAppNotForeground = 3;

    int code = kInternalError;
    std::string domain = "sim.ads";
    std::string message;
    // "Code: 3, Domain: sim.ads, Message: No fill."
    std::string toString() const;
};

// A paid event's value: micro units of the currency.
struct AdValue {
    enum class Precision { Unknown, Estimated, PublisherProvided, Precise };
    std::string currencyCode = "USD";
    std::int64_t value = 0;
    Precision precision = Precision::Estimated;
};

struct Reward {
    std::string type = "Reward";
    double amount = 10;
};

enum class MaxAdContentRating { Unspecified, G, PG, T, MA };
enum class TagForChildDirectedTreatment { Unspecified, False, True };
const char* contentRatingName(MaxAdContentRating rating);  // "", "G", "PG", "T", "MA"

struct RequestConfiguration {
    MaxAdContentRating maxAdContentRating = MaxAdContentRating::Unspecified;
    TagForChildDirectedTreatment tagForChildDirectedTreatment =
        TagForChildDirectedTreatment::Unspecified;
    bool operator==(const RequestConfiguration&) const = default;
};

// A plain request has neither keywords nor extras.
struct AdRequest {
    std::vector<std::string> keywords;
    std::map<std::string, std::string> extras;
};

struct AdapterStatus {
    enum class State { NotReady, Ready };
    State state = State::Ready;
    std::string description;
    int latencyMillis = 0;
};
struct InitializationStatus {
    std::map<std::string, AdapterStatus> adapters;
};

// A banner size in dp. Anchored adaptive banners take the width and a height of their own.
struct AdSize {
    static constexpr int kFullWidth = -1;
    int width = 320;
    int height = 50;
    bool adaptive = false;
    static AdSize banner() { return {320, 50, false}; }
    bool operator==(const AdSize&) const = default;
};
enum class AdPosition { Top, Bottom };

// The anchored adaptive rule: 50 dp per 320 dp of width, never under 50 dp, never over 90 dp
// nor 15% of the screen's height. 50 to 64 dp on phones, 90 on tablets.
int anchoredAdaptiveHeightDp(int widthDp, int screenHeightDp);
// Pixels per dp for a screen: its short side is 360 dp on a phone (long side at least 1.6
// times the short one) and 768 dp on a squarer tablet. Never under 1.
double screenDensity(int widthPx, int heightPx);

class AdsSdk;
struct AdsCore;

// What a banner is doing, for the inspector and the overlays.
enum class AdState { None, Loading, Loaded, FailedToLoad, Showing, Closed, Destroyed };
const char* adStateName(AdState state);

class BannerView : public std::enable_shared_from_this<BannerView> {
  public:
    void loadAd(const AdRequest& request = {});
    void show();
    void hide();
    // The view goes; after it returns no handler runs again.
    void destroy();
    // From the size and the screen's density; known before the load.
    float heightInPixels() const { return heightPx_; }
    float widthInPixels() const { return widthPx_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    const std::string& unitId() const { return unitId_; }
    bool loaded() const;
    bool visible() const;
    bool destroyed() const;

    SdkEvent<> onBannerAdLoaded;
    SdkEvent<const AdError&> onBannerAdLoadFailed;
    SdkEvent<> onAdImpressionRecorded;
    SdkEvent<> onAdClicked;
    SdkEvent<> onAdFullScreenContentOpened;
    SdkEvent<> onAdFullScreenContentClosed;
    SdkEvent<const AdValue&> onAdPaid;

    // Made by AdsSdk::createBannerView.
    BannerView(std::weak_ptr<AdsCore> core, std::uint64_t id, std::string unitId, AdSize size,
               AdPosition position, float widthPx, float heightPx);

  private:
    friend struct AdsCore;
    friend class AdsSdk;
    void clearEvents();
    std::weak_ptr<AdsCore> core_;
    const std::uint64_t id_;
    const std::string unitId_;
    const AdSize size_;
    const AdPosition position_;
    const float widthPx_, heightPx_;
    // Guarded by the core's lock.
    bool loaded_ = false;
    bool visible_ = true;
    bool destroyed_ = false;
    bool impression_ = false;
};

// An interstitial, rewarded or app-open ad, loaded and not yet shown.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
  public:
    virtual ~FullScreenAd() = default;
    AdFormat format() const { return format_; }
    const std::string& unitId() const { return unitId_; }
    // The engine's local clock when the load finished (expiry is counted from it).
    DateTime loadedAt() const { return loadedAt_; }
    // The request configuration in force when it loaded.
    const RequestConfiguration& requestConfiguration() const { return configuration_; }
    // Loaded, not shown yet, not destroyed.
    bool canShowAd() const;
    // After it returns no handler runs again.
    void destroy();

    SdkEvent<> onAdFullScreenContentOpened;
    SdkEvent<> onAdFullScreenContentClosed;
    SdkEvent<const AdError&> onAdFullScreenContentFailed;
    SdkEvent<> onAdImpressionRecorded;
    SdkEvent<> onAdClicked;
    SdkEvent<const AdValue&> onAdPaid;

    FullScreenAd(std::weak_ptr<AdsCore> core, std::uint64_t id, AdFormat format, std::string unitId,
                 DateTime loadedAt, RequestConfiguration configuration);

  protected:
    void showAd(std::function<void(const Reward&)> onReward);

  private:
    friend struct AdsCore;
    friend class AdsSdk;
    void clearEvents();
    std::weak_ptr<AdsCore> core_;
    const std::uint64_t id_;
    const AdFormat format_;
    const std::string unitId_;
    const DateTime loadedAt_;
    const RequestConfiguration configuration_;
    SdkEvent<const Reward&> onReward_;
    // Guarded by the core's lock.
    bool shown_ = false;
    bool destroyed_ = false;
};

template <class Ad>
using AdLoadCallback = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

class InterstitialAd : public FullScreenAd {
  public:
    using FullScreenAd::FullScreenAd;
    static void load(AdsSdk& sdk, const std::string& unitId, const AdRequest& request,
                     AdLoadCallback<InterstitialAd> done);
    void show() { showAd(nullptr); }
};

class RewardedAd : public FullScreenAd {
  public:
    using FullScreenAd::FullScreenAd;
    static void load(AdsSdk& sdk, const std::string& unitId, const AdRequest& request,
                     AdLoadCallback<RewardedAd> done);
    // onReward is called on the SDK thread when the countdown completes.
    void show(std::function<void(const Reward&)> onReward) { showAd(std::move(onReward)); }
    Reward reward() const { return {}; }
};

class AppOpenAd : public FullScreenAd {
  public:
    using FullScreenAd::FullScreenAd;
    static void load(AdsSdk& sdk, const std::string& unitId, const AdRequest& request,
                     AdLoadCallback<AppOpenAd> done);
    void show() { showAd(nullptr); }
};

// The full-screen test ad on screen.
struct FullScreenAdState {
    AdFormat format = AdFormat::Interstitial;
    std::string unitId;
    std::string label;         // "Test Ad: Interstitial"
    double secondsLeft = 0;    // of the countdown
    double seconds = 0;        // the whole countdown
    bool closeButton = false;  // shows once the countdown has ended
    bool canSkip = false;      // rewarded, during the countdown: closing earns nothing
    bool rewardEarned = false;
};

// A banner strip on screen, in pixels with the origin at the bottom left.
struct BannerState {
    std::string unitId;
    std::string label;  // "Test Ad: Banner"
    float x = 0, y = 0, width = 0, height = 0;
};

struct AdInspectorState {
    struct Row {
        AdFormat format;
        std::string unitId;  // of the newest ad of the format
        AdState state = AdState::None;
        std::string detail;  // the last error, "hidden", ...
    };
    bool open = false;
    bool initialized = false;
    RequestConfiguration configuration;
    std::vector<Row> rows;  // banner, interstitial, rewarded, app open
};

class AdsSdk {
  public:
    // The engine's ads SDK (installs the services with default settings if none are).
    static AdsSdk& of(Engine& engine);
    AdsSdk(Engine& engine, const ServiceSettings& settings, Network& network);
    ~AdsSdk();
    AdsSdk(const AdsSdk&) = delete;
    AdsSdk& operator=(const AdsSdk&) = delete;

    // Start-up.
    void setRequestConfiguration(const RequestConfiguration& configuration);
    RequestConfiguration requestConfiguration() const;
    // done gets the status on the SDK thread after the latency (offline: adapters not ready).
    void initialize(std::function<void(std::optional<InitializationStatus>)> done);
    bool initialized() const;
    // Kept for the game to read; the simulator goes on running the game under full-screen ads.
    void setAppPauseOnBackground(bool pause);
    bool appPauseOnBackground() const;

    // The main-thread executor: runs fn on the main thread at the start of the next frame
    // (with an owner: only if the owner still exists then).
    void runOnMainThread(std::function<void()> fn);
    void runOnMainThread(const Referable& owner, std::function<void()> fn);

    // Sizes, from the engine's screen (main thread). widthDp may be AdSize::kFullWidth.
    AdSize currentOrientationAnchoredAdaptiveBannerSize(int widthDp) const;
    double density() const;

    // Main thread (it reads the screen); the view's other calls from any thread.
    std::shared_ptr<BannerView> createBannerView(const std::string& unitId, AdSize size,
                                                 AdPosition position);

    // The ad inspector: done is called on the SDK thread when it fails to open, or when the
    // player closes it.
    void openAdInspector(std::function<void(std::optional<AdError>)> done);
    bool closeAdInspector();
    AdInspectorState inspector() const;

    // On screen.
    std::optional<FullScreenAdState> fullScreen() const;
    std::vector<BannerState> banners() const;
    // The player: close once the button shows; skip a rewarded ad during its countdown;
    // click the ad. False when there is nothing to do.
    bool closeFullScreen();
    bool skipFullScreen();
    bool clickFullScreen();
    // Runs the countdown to its end at once (tests, the scenario runner).
    void finishCountdown();

    // The next show of a full-screen ad fails (tests of the failure paths).
    void failNextShow();
    // The format's next load fills (or fails with no fill), whatever the fill rate; several
    // calls queue up for the loads after it.
    void forceNextLoad(AdFormat format, bool fills);
    // A rewarded ad earned in full sends its reward notice this many seconds after its closed
    // notice (before it when negative); nullopt: at the end of the countdown, as by default.
    void setRewardNoticeOffset(std::optional<double> seconds);
    // Loads started so far, by format (any thread).
    int loadCount(AdFormat format) const;

    // Main thread, each frame: the full-screen ad's countdown.
    void tick(double dt);
    SdkWorker& worker();

  private:
    friend class InterstitialAd;
    friend class RewardedAd;
    friend class AppOpenAd;
    std::shared_ptr<AdsCore> core_;
};

}  // namespace engine
