/*
 * Runs the game's banner, interstitial, rewarded and app open ads on top of the ads and consent
 * SDKs. initAdSystem asks for consent, mobileAdsInit then starts the ads SDK, and the request
 * methods load ads whose handlers feed the log, the list of shown ads and the game's listeners.
 * SDK callbacks pass through guarded or guardedThen, which hold the life lock and do nothing once
 * onDestroy has run; log output and listeners go on to the main thread through onMain. adMutex_
 * covers the ad pointers, the app open expiry and the shown list, and is released before an ad is
 * shown or destroyed.
 */
#include "game/AdManager.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/services/consent_sdk.h"
#include "game/DebugManager.h"
#include "game/atomic_field.h"

namespace game {

using engine::AdError;
using engine::AdFormat;

// The SDK callbacks hold the service's life, not the service: one that comes after the service
// went does nothing, and the service's end waits for one that is running.
template <class Fn>
auto AdManager::guarded(Fn fn) {
    // The closure shares ownership of life_, so the mutex and the flag still exist when a callback
    // arrives after the service is gone.
    return [life = life_, fn = std::move(fn)](auto&&... args) mutable {
        std::lock_guard lock(life->mutex);
        if (life->alive) fn(std::forward<decltype(args)>(args)...);
    };
}

// The same for a callback whose fn returns work to run once the lock is released: calls that
// set an ad's handlers take the SDK's handler locks, which its handlers hold while they take ours.
template <class Fn>
auto AdManager::guardedThen(Fn fn) {
    return [life = life_, fn = std::move(fn)](auto&&... args) mutable {
        // Declared outside the locked block so that it outlives the lock. It stays empty when the
        // service is gone or when fn has nothing left to do, as after a failed load.
        std::function<void()> after;
        {
            std::lock_guard lock(life->mutex);
            if (life->alive) after = fn(std::forward<decltype(args)>(args)...);
        }
        if (after) after();
    };
}

// The first copy becomes the shared instance. A later copy asks for its object to be destroyed and
// returns before engine_, sdk_ and consent_ are assigned.
void AdManager::onCreate() {
    if (instance) {
        // The scene that made the first copy was loaded again: the first one stays.
        object().destroy();
        return;
    }
    instance = this;
    engine_ = &engine();
    sdk_ = &engine::AdsSdk::of(engine());
    consent_ = &engine::ConsentSdk::of(engine());
    // Keeps the instance across scene changes, so ads loaded in one scene can be shown in the
    // next.
    object().markSurvivesSceneLoad();
}

void AdManager::onStart() {
    if (sdk_) sdk_->setAppPauseOnBackground(true);
}

// Shuts down in three steps: mark the service dead, take the ads out of their fields, then destroy
// them.
void AdManager::onDestroy() {
    {
        // This comes first because a load callback could otherwise store a new ad after the fields
        // below were emptied.
        std::lock_guard lock(life_->mutex);
        life_->alive = false;
    }
    if (!sdk_) return;
    std::shared_ptr<engine::BannerView> banner;
    std::shared_ptr<engine::InterstitialAd> interstitial;
    std::shared_ptr<engine::RewardedAd> rewarded;
    std::shared_ptr<engine::AppOpenAd> appOpen;
    {
        // The pointers are moved out under the lock and destroyed after it, because ad handlers
        // take adMutex_ themselves through noteShown.
        std::lock_guard lock(adMutex_);
        banner = std::exchange(bannerView, nullptr);
        interstitial = std::exchange(interstitialAd, nullptr);
        rewarded = std::exchange(rewardedAd, nullptr);
        appOpen = std::exchange(appOpenAd, nullptr);
    }
    if (banner) banner->destroy();
    if (interstitial) interstitial->destroy();
    if (rewarded) rewarded->destroy();
    if (appOpen) appOpen->destroy();
}

// Queues fn for the main thread. Whether the service is alive is checked when the queued call
// runs, not when it is queued.
void AdManager::onMain(std::function<void()> fn) {
    if (!sdk_) return;
    sdk_->runOnMainThread([life = life_, fn = std::move(fn)] {
        {
            // Unlike in guarded, the lock is dropped before fn runs, so a game listener can take
            // its time or call ad methods without holding up SDK callbacks.
            std::lock_guard lock(life->mutex);
            if (!life->alive) return;
        }
        fn();
    });
}

void AdManager::PrintStatus(std::string message) {
    // The switch is read on the main thread, where it is set.
    onMain([message = std::move(message)] {
        if (DebugManager::DEBUG_AD_DEBUG_OUT) engine::logLine(message);
    });
}

std::string AdManager::paidText(const char* sentence, const engine::AdValue& value) {
    // "{0} (currency: {1}, value: {2}"
    return std::string(sentence) + " (currency: " + value.currencyCode +
           ", value: " + std::to_string(value.value);
}

// Picks the id at each request, so a change of the test switch takes effect with the next request
// and not for ads already loaded.
std::string AdManager::unitId(AdFormat format) const {
    const bool test = DebugManager::DEBUG_TEST_AD;
    switch (format) {
        case AdFormat::Banner:
            return test ? TEST_BANNER_ID_ANDROID : bannerAdUnitIdAndroid;
        case AdFormat::Interstitial:
            return test ? TEST_INTERSTITIAL_ID_ANDROID : interstitialAdUnitIdAndroid;
        case AdFormat::Rewarded:
            return test ? TEST_REWARDED_ID_ANDROID : rewardedAdUnitIdAndroid;
        case AdFormat::AppOpen:
            return test ? TEST_APP_OPEN_ID_ANDROID : appOpenAdUnitIdAndroid;
    }
    return {};
}

// Adds one entry for an ad that appeared or failed to appear; the failed handlers pass the error
// text, the others leave it out. It takes adMutex_, so call it without holding that lock.
void AdManager::noteShown(AdFormat format, const std::string& unitId, std::string error) {
    std::lock_guard lock(adMutex_);
    shown_.push_back({format, unitId, std::move(error)});
}

// Returns a copy made under the lock, so the caller can walk through it while callbacks add
// entries.
std::vector<AdManager::ShownAd> AdManager::shownAds() const {
    std::lock_guard lock(adMutex_);
    return shown_;
}

// ---- consent and start-up --------------------------------------------------------------------

void AdManager::initAdSystem(std::function<void(std::optional<std::string>)> onComplete) {
    // Without the consent SDK the method ends here and onComplete is not called.
    if (!consent_) return;
    // The consent callbacks come on the consent SDK's thread; the caller starts timed work from
    // its completion, so it is handed to the main thread.
    auto complete = [this, onComplete = std::move(onComplete)](std::optional<std::string> error) {
        onMain([onComplete, error = std::move(error)] {
            if (onComplete) onComplete(error);
        });
    };
    engine::ConsentRequestParameters params;
    params.tagForUnderAgeOfConsent = true;
    // There are three outcomes. A failed update reports its message, consent that already allows
    // ads completes at once, and otherwise the form step runs and its result is reported. An empty
    // result means no error came up, not that ads are allowed, which is why mobileAdsInit asks
    // canRequestAds again.
    consent_->requestConsentInfoUpdate(
        params, guarded([this, complete](std::optional<engine::FormError> error) {
            if (error) {
                complete(error->message);
            } else if (consent_->canRequestAds()) {
                complete(std::nullopt);
            } else {
                // The form's callback arrives later, on its own, so it needs its own guard.
                consent_->loadAndShowConsentFormIfRequired(
                    guarded([complete](std::optional<engine::FormError> formError) {
                        complete(formError ? std::optional<std::string>(formError->message)
                                           : std::nullopt);
                    }));
            }
        }));
}

// Starts the ads SDK, provided consent allows requests. Calling it again is harmless while a start
// is running or after one has succeeded.
void AdManager::mobileAdsInit() {
    if (!consent_ || !sdk_ || !consent_->canRequestAds()) return;
    // The exchange lets a single caller through. The first call moves NOT_CALL to
    // INITIALIZE_ERROR, which also stands for "still running"; a second call finds that value and
    // returns.
    AD_INIT_CALL expected = AD_INIT_CALL::NOT_CALL;
    if (!mobileAdInitCallStatus.compare_exchange_strong(expected, AD_INIT_CALL::INITIALIZE_ERROR))
        return;
    engine::RequestConfiguration config;
    // The age flag is read here, so it must be set before the call that gets through; changing it
    // later does not alter the configuration already sent.
    if (over18Years) {
        config.maxAdContentRating = engine::MaxAdContentRating::MA;
    } else {
        config.tagForChildDirectedTreatment = engine::TagForChildDirectedTreatment::True;
        config.maxAdContentRating = engine::MaxAdContentRating::G;
    }
    // Set ahead of initialize, so the rating and child settings are in place before the SDK
    // starts.
    sdk_->setRequestConfiguration(config);
    sdk_->initialize(guarded([this](std::optional<engine::InitializationStatus> status) {
        HandleInitCompleteAction(status);
    }));
}

// A missing status counts as failure and restores NOT_CALL, which lets mobileAdsInit try again.
void AdManager::HandleInitCompleteAction(
    const std::optional<engine::InitializationStatus>& status) {
    mobileAdInitCallStatus = status ? AD_INIT_CALL::INITIALIZE_OK : AD_INIT_CALL::NOT_CALL;
}

// True from the moment a start is under way, not just after it succeeds, because INITIALIZE_ERROR
// counts as well.
bool AdManager::IsInitMobileAds() const {
    return mobileAdInitCallStatus.load() != AD_INIT_CALL::NOT_CALL;
}

// ---- banner ----------------------------------------------------------------------------------

void AdManager::RequestBannerAd() {
    if (!sdk_) return;
    PrintStatus("Requesting Banner ad.");
    const std::string id = unitId(AdFormat::Banner);
    // The previous banner is destroyed before the new view is created, so the two do not share the
    // bottom of the screen.
    std::shared_ptr<engine::BannerView> old = takeAd(bannerView);
    if (old) old->destroy();
    const engine::AdSize size =
        sdk_->currentOrientationAnchoredAdaptiveBannerSize(engine::AdSize::kFullWidth);
    auto view = sdk_->createBannerView(id, size, engine::AdPosition::Bottom);
    {
        // The flag is cleared before the handlers are attached and loading starts; done later, it
        // could wipe out the true set by a quick load.
        std::lock_guard lock(adMutex_);
        bannerView = view;
        bannerLoadFlag = false;
    }
    // Handlers go on before loadAd so that an early result is not missed.
    attachBanner(view);
    view->loadAd(CreateAdRequest());
}

// Connects the view's events to the log, the shown list and OnLoadBannerAd. A failed load is just
// logged: the view stays in bannerView with bannerLoadFlag still false.
void AdManager::attachBanner(const std::shared_ptr<engine::BannerView>& view) {
    // The view owns its handlers: hold it weakly so they do not keep it alive.
    std::weak_ptr<engine::BannerView> weak = view;
    view->onBannerAdLoaded.set(guarded([this, weak] {
        auto v = weak.lock();
        if (!v) return;
        // The height is stored before the listener is queued. The listener reads it when it runs,
        // so after two quick loads it gets the newer height.
        bannerHeight = v->heightInPixels();
        bannerLoadFlag = true;
        onMain([this] {
            if (OnLoadBannerAd) {
                // Calling a copy lets the listener clear or replace OnLoadBannerAd, for instance
                // through clearAllAction, without destroying the function that is running. The
                // other listeners are called the same way.
                auto listener = OnLoadBannerAd;
                listener(bannerHeight.load());
            }
        });
        PrintStatus("Banner ad loaded.");
    }));
    view->onBannerAdLoadFailed.set(guarded([this](const AdError& error) {
        PrintStatus("Banner ad failed to load with error: " + error.message);
    }));
    view->onAdImpressionRecorded.set(guarded([this, weak] {
        // A banner counts as shown at its impression, not when it loads.
        if (auto v = weak.lock()) noteShown(AdFormat::Banner, v->unitId());
        PrintStatus("Banner ad recorded an impression.");
    }));
    view->onAdClicked.set(guarded([this] { PrintStatus("Banner ad recorded a click."); }));
    view->onAdFullScreenContentOpened.set(guarded([this] { PrintStatus("Banner ad opening."); }));
    view->onAdFullScreenContentClosed.set(guarded([this] { PrintStatus("Banner ad closed."); }));
    view->onAdPaid.set(guarded([this](const engine::AdValue& value) {
        PrintStatus(paidText("Banner ad received a paid event.", value));
    }));
}

// Copies the pointer under the lock and calls show outside it. The copy keeps the view alive if
// another thread replaces or destroys the banner meanwhile.
void AdManager::ShowBannerAd() {
    std::shared_ptr<engine::BannerView> view;
    {
        std::lock_guard lock(adMutex_);
        view = bannerView;
    }
    if (view) view->show();
}

// The view stays in bannerView, so ShowBannerAd can bring it back without a new request.
void AdManager::HideBannerAd() {
    std::shared_ptr<engine::BannerView> view;
    {
        std::lock_guard lock(adMutex_);
        view = bannerView;
    }
    if (view) view->hide();
}

// The exchange hands the view to one caller, so two calls at once do not both destroy it. Showing
// or hiding does nothing afterwards, until the next request.
void AdManager::DestroyBannerAd() {
    std::shared_ptr<engine::BannerView> view;
    {
        std::lock_guard lock(adMutex_);
        view = std::exchange(bannerView, nullptr);
    }
    if (view) view->destroy();
}

// Tells whether a view exists, not whether its ad has loaded; bannerLoadFlag holds that.
bool AdManager::HasBanner() const {
    std::lock_guard lock(adMutex_);
    return bannerView != nullptr;
}

// ---- interstitial ----------------------------------------------------------------------------

void AdManager::RequestAndLoadInterstitialAd() {
    if (!sdk_) return;
    PrintStatus("Requesting Interstitial ad.");
    const std::string id = unitId(AdFormat::Interstitial);
    std::shared_ptr<engine::InterstitialAd> old;
    {
        std::lock_guard lock(adMutex_);
        // The old pointer stays in the field until a new ad arrives, unlike in the other formats,
        // which take it out at once.
        old = interstitialAd;
    }
    // A destroyed ad never passes the can-show test.
    if (old) old->destroy();
    // The result goes through guardedThen because onInterstitialLoaded returns the attaching of
    // handlers as work for after the lock.
    engine::InterstitialAd::load(*sdk_, id, CreateAdRequest(),
                                 guardedThen([this](std::shared_ptr<engine::InterstitialAd> ad,
                                                    std::optional<AdError> error) {
                                     return onInterstitialLoaded(std::move(ad), error);
                                 }));
}

// Runs under the life lock. On success it stores the ad, prepares the handlers and returns a
// function that attaches them; on failure it returns an empty function and leaves interstitialAd
// as it was.
std::function<void()> AdManager::onInterstitialLoaded(std::shared_ptr<engine::InterstitialAd> ad,
                                                      const std::optional<AdError>& error) {
    if (error) {
        PrintStatus("Interstitial ad failed to load with error: " + error->message);
        return {};
    }
    if (!ad) {
        PrintStatus("Interstitial ad failed to load.");
        return {};
    }
    PrintStatus("Interstitial ad loaded.");
    {
        std::lock_guard lock(adMutex_);
        interstitialAd = ad;
    }
    // The id is copied so that the handlers need not hold the ad. The ad owns its handlers, and
    // one that held it would keep it alive.
    const std::string id = ad->unitId();
    // Shared by the closed and failed handlers, so the game hears that the interstitial is over
    // whether or not it appeared.
    auto finish = [this] {
        onMain([this] {
            if (OnInterstitialAdFinish) {
                auto listener = OnInterstitialAdFinish;
                listener();
            }
        });
    };
    auto opened = guarded([this, id] {
        noteShown(AdFormat::Interstitial, id);
        PrintStatus("Interstitial ad opening.");
    });
    auto closed = guarded([this, finish] {
        PrintStatus("Interstitial ad closed.");
        finish();
    });
    auto impression = guarded([this] { PrintStatus("Interstitial ad recorded an impression."); });
    auto clicked = guarded([this] { PrintStatus("Interstitial ad recorded a click."); });
    auto failed = guarded([this, id, finish](const AdError& e) {
        noteShown(AdFormat::Interstitial, id, e.message);
        PrintStatus("Interstitial ad failed to show with error: " + e.message);
        finish();
    });
    auto paid = guarded([this](const engine::AdValue& value) {
        PrintStatus(paidText("Interstitial ad received a paid event.", value));
    });
    // Holds the ad until its handlers are set, then goes away with its reference, which leaves no
    // cycle behind.
    return [ad, opened, closed, impression, clicked, failed, paid] {
        ad->onAdFullScreenContentOpened.set(opened);
        ad->onAdFullScreenContentClosed.set(closed);
        ad->onAdImpressionRecorded.set(impression);
        ad->onAdClicked.set(clicked);
        ad->onAdFullScreenContentFailed.set(failed);
        ad->onAdPaid.set(paid);
    };
}

// When no ad is ready this logs and returns without calling OnInterstitialAdFinish, so a caller
// waiting for that listener should ask EnableInterstitialAd first.
void AdManager::ShowInterstitialAd() {
    if (!EnableInterstitialAd()) {
        PrintStatus("Interstitial ad is not ready yet.");
        return;
    }
    // Read again because the test above released the lock, and the field may have changed since.
    std::shared_ptr<engine::InterstitialAd> ad;
    {
        std::lock_guard lock(adMutex_);
        ad = interstitialAd;
    }
    if (ad) ad->show();
}

// The pointer stays in the field; EnableInterstitialAd then answers false through canShowAd.
void AdManager::DestroyInterstitialAd() {
    std::shared_ptr<engine::InterstitialAd> ad;
    {
        std::lock_guard lock(adMutex_);
        ad = interstitialAd;
    }
    if (ad) ad->destroy();
}

bool AdManager::EnableInterstitialAd() const {
    // canShowAd runs on a local copy after the lock is released, so the SDK is not called with
    // adMutex_ held.
    std::shared_ptr<engine::InterstitialAd> ad;
    {
        std::lock_guard lock(adMutex_);
        ad = interstitialAd;
    }
    return ad && ad->canShowAd();
}

// ---- rewarded --------------------------------------------------------------------------------

void AdManager::RequestAndLoadRewardedAd() {
    if (!sdk_) return;
    PrintStatus("Requesting Rewarded ad.");
    const std::string id = unitId(AdFormat::Rewarded);
    // Taken out of the field first, so EnableRewardAd is false until the new ad has loaded.
    std::shared_ptr<engine::RewardedAd> old = takeAd(rewardedAd);
    // One already shown is only forgotten: its reward may still come after its close.
    if (old && old->canShowAd()) old->destroy();
    engine::RewardedAd::load(
        *sdk_, id, CreateAdRequest(),
        guardedThen([this](std::shared_ptr<engine::RewardedAd> ad, std::optional<AdError> error) {
            return onRewardedLoaded(std::move(ad), error);
        }));
}

// Follows the same steps as onInterstitialLoaded, but here the closed and failed handlers also
// request the next ad. A failed load is just logged, with no retry from here.
std::function<void()> AdManager::onRewardedLoaded(std::shared_ptr<engine::RewardedAd> ad,
                                                  const std::optional<AdError>& error) {
    if (error) {
        PrintStatus("Rewarded ad failed to load with error: " + error->message);
        return {};
    }
    if (!ad) {
        PrintStatus("Rewarded ad failed to load.");
        return {};
    }
    PrintStatus("Rewarded ad loaded.");
    {
        std::lock_guard lock(adMutex_);
        rewardedAd = ad;
    }
    const std::string id = ad->unitId();
    auto opened = guarded([this, id] {
        noteShown(AdFormat::Rewarded, id);
        PrintStatus("Rewarded ad opening.");
    });
    // Asks for the next ad right away and then queues OnRewardAdClosed. Closing says nothing about
    // the reward, which arrives through the callback given to show.
    auto closed = guarded([this] {
        PrintStatus("Rewarded ad closed.");
        RequestAndLoadRewardedAd();
        onMain([this] {
            if (OnRewardAdClosed) {
                auto listener = OnRewardAdClosed;
                listener();
            }
        });
    });
    auto impression = guarded([this] { PrintStatus("Rewarded ad recorded an impression."); });
    auto clicked = guarded([this] { PrintStatus("Rewarded ad recorded a click."); });
    // Loads a replacement, but calls neither of the reward listeners.
    auto failed = guarded([this, id](const AdError& e) {
        noteShown(AdFormat::Rewarded, id, e.message);
        PrintStatus("Rewarded ad failed to show with error: " + e.message);
        RequestAndLoadRewardedAd();
    });
    auto paid = guarded([this](const engine::AdValue& value) {
        PrintStatus(paidText("Rewarded ad received a paid event.", value));
    });
    return [ad, opened, closed, impression, clicked, failed, paid] {
        ad->onAdFullScreenContentOpened.set(opened);
        ad->onAdFullScreenContentClosed.set(closed);
        ad->onAdImpressionRecorded.set(impression);
        ad->onAdClicked.set(clicked);
        ad->onAdFullScreenContentFailed.set(failed);
        ad->onAdPaid.set(paid);
    };
}

// Returns silently when no ad is ready; EnableRewardAd tells the caller beforehand.
void AdManager::ShowRewardedAd() {
    std::shared_ptr<engine::RewardedAd> ad;
    {
        std::lock_guard lock(adMutex_);
        ad = rewardedAd;
    }
    if (!ad || !ad->canShowAd()) return;
    // The reward's content is not read: OnRewardAdSuccess merely says that one was earned, and the
    // game decides what it is worth.
    ad->show(guarded([this](const engine::Reward&) {
        PrintStatus("Rewarded get!.");
        onMain([this] {
            if (OnRewardAdSuccess) {
                auto listener = OnRewardAdSuccess;
                listener();
            }
        });
    }));
}

bool AdManager::EnableRewardAd() const {
    std::shared_ptr<engine::RewardedAd> ad;
    {
        std::lock_guard lock(adMutex_);
        ad = rewardedAd;
    }
    return ad && ad->canShowAd();
}

// ---- app open --------------------------------------------------------------------------------

bool AdManager::IsAppOpenAdAvailable() const {
    std::shared_ptr<engine::AppOpenAd> ad;
    // The ad and its expiry are copied under one lock, so a load finishing at the same time cannot
    // pair the old ad with the new time.
    engine::DateTime expires;
    {
        std::lock_guard lock(adMutex_);
        ad = appOpenAd;
        expires = appOpenExpireTime;
    }
    // The comparison is strict, so an ad is no longer available at the exact moment it expires.
    return ad && ad->canShowAd() && engine_ && engine_->now() < expires;
}

// Gives the expiry of the ad now held, even if that time has passed or the ad was already shown;
// it is empty when no ad is held.
std::optional<engine::DateTime> AdManager::appOpenExpiry() const {
    std::lock_guard lock(adMutex_);
    if (!appOpenAd) return std::nullopt;
    return appOpenExpireTime;
}

void AdManager::RequestAndLoadAppOpenAd() {
    if (!sdk_) return;
    PrintStatus("Requesting App Open ad.");
    const std::string id = unitId(AdFormat::AppOpen);
    // Emptying the field also makes appOpenExpiry return nothing until the new ad arrives.
    std::shared_ptr<engine::AppOpenAd> old = takeAd(appOpenAd);
    // One already shown (the reload after its close) is only forgotten.
    if (old && old->canShowAd()) old->destroy();
    engine::AppOpenAd::load(
        *sdk_, id, CreateAdRequest(),
        guardedThen([this](std::shared_ptr<engine::AppOpenAd> ad, std::optional<AdError> error) {
            return onAppOpenLoaded(std::move(ad), error);
        }));
}

// Like onRewardedLoaded, with an expiry time added and no game listener: opening, closing and
// failing are seen just in the log and the shown list.
std::function<void()> AdManager::onAppOpenLoaded(std::shared_ptr<engine::AppOpenAd> ad,
                                                 const std::optional<AdError>& error) {
    if (error) {
        PrintStatus("App open ad failed to load with error: " + error->message);
        return {};
    }
    if (!ad) {
        PrintStatus("App open ad failed to load.");
        return {};
    }
    PrintStatus("App Open ad loaded. Please background the app and return.");
    {
        std::lock_guard lock(adMutex_);
        appOpenAd = ad;
        // Counted from the moment the load finished. If the timeout were 60 seconds, an ad loaded
        // at 10:00:00 would be available until just before 10:01:00.
        appOpenExpireTime = engine_->now().addSeconds(APPOPEN_TIMEOUT);
    }
    const std::string id = ad->unitId();
    auto opened = guarded([this, id] {
        noteShown(AdFormat::AppOpen, id);
        PrintStatus("App open ad opened.");
    });
    // Requests the next ad at once, so one can be ready for the next return to the app; the failed
    // handler does the same.
    auto closed = guarded([this] {
        PrintStatus("App open ad closed.");
        RequestAndLoadAppOpenAd();
    });
    auto impression = guarded([this] { PrintStatus("App open ad recorded an impression."); });
    auto clicked = guarded([this] { PrintStatus("App open ad recorded a click."); });
    auto failed = guarded([this, id](const AdError& e) {
        noteShown(AdFormat::AppOpen, id, e.message);
        PrintStatus("App open ad failed to show with error: " + e.message);
        RequestAndLoadAppOpenAd();
    });
    auto paid = guarded([this](const engine::AdValue& value) {
        PrintStatus(paidText("App open ad received a paid event.", value));
    });
    return [ad, opened, closed, impression, clicked, failed, paid] {
        ad->onAdFullScreenContentOpened.set(opened);
        ad->onAdFullScreenContentClosed.set(closed);
        ad->onAdImpressionRecorded.set(impression);
        ad->onAdClicked.set(clicked);
        ad->onAdFullScreenContentFailed.set(failed);
        ad->onAdPaid.set(paid);
    };
}

void AdManager::ShowAppOpenAd() {
    // This test includes the expiry, so an ad that is too old is not shown even though the field
    // still holds it.
    if (!IsAppOpenAdAvailable()) return;
    std::shared_ptr<engine::AppOpenAd> ad;
    {
        std::lock_guard lock(adMutex_);
        ad = appOpenAd;
    }
    if (ad) ad->show();
}

// Empties the field as well, so a later show finds nothing and a new request is needed.
void AdManager::DestroyAppOpenAd() {
    std::shared_ptr<engine::AppOpenAd> ad;
    {
        std::lock_guard lock(adMutex_);
        ad = std::exchange(appOpenAd, nullptr);
    }
    if (ad) ad->destroy();
}

// ---- the rest --------------------------------------------------------------------------------

void AdManager::OpenAdInspector() {
    if (!sdk_) return;
    PrintStatus("Opening Ad inspector.");
    // The callback reports both ways: a value in error means the inspector failed to open, an
    // empty one that it worked.
    sdk_->openAdInspector(guarded([this](std::optional<AdError> error) {
        if (error)
            PrintStatus("Ad inspector failed to open with error: " + error->toString());
        else
            PrintStatus("Ad inspector opened successfully.");
    }));
}

// Drops the four game listeners. Calls already queued through onMain check their listener when
// they run, so they do nothing after this. Those calls read the fields on the main thread without
// a lock, so clear them there too.
void AdManager::clearAllAction() {
    OnRewardAdSuccess = nullptr;
    OnRewardAdClosed = nullptr;
    OnInterstitialAdFinish = nullptr;
    OnLoadBannerAd = nullptr;
}

void AdManager::registerType(engine::Registry& r) {
    // The settings are the unit ids, the state entries are values that change while the game runs,
    // and the two static fields belong to the class and not to one copy of it.
    r.add<AdManager>("AdManager")
        .setting<&AdManager::bannerAdUnitIdAndroid>()
        .setting<&AdManager::interstitialAdUnitIdAndroid>()
        .setting<&AdManager::rewardedAdUnitIdAndroid>()
        .setting<&AdManager::appOpenAdUnitIdAndroid>()
        .setting<&AdManager::bannerAdUnitIdIos>()
        .setting<&AdManager::interstitialAdUnitIdIos>()
        .setting<&AdManager::rewardedAdUnitIdIos>()
        .setting<&AdManager::appOpenAdUnitIdIos>()
        .state<&AdManager::bannerHeight>()
        .state<&AdManager::bannerLoadFlag>()
        .state<&AdManager::OnRewardAdSuccess>()
        .state<&AdManager::OnRewardAdClosed>()
        .state<&AdManager::OnInterstitialAdFinish>()
        .method<&AdManager::mobileAdsInit>()
        .method<&AdManager::RequestBannerAd>()
        .method<&AdManager::ShowBannerAd>()
        .method<&AdManager::HideBannerAd>()
        .method<&AdManager::DestroyBannerAd>()
        .method<&AdManager::RequestAndLoadInterstitialAd>()
        .method<&AdManager::ShowInterstitialAd>()
        .method<&AdManager::DestroyInterstitialAd>()
        .method<&AdManager::RequestAndLoadRewardedAd>()
        .method<&AdManager::ShowRewardedAd>()
        .method<&AdManager::RequestAndLoadAppOpenAd>()
        .method<&AdManager::ShowAppOpenAd>()
        .method<&AdManager::DestroyAppOpenAd>()
        .method<&AdManager::OpenAdInspector>()
        .method<&AdManager::clearAllAction>()
        .staticField<&AdManager::mobileAdInitCallStatus>()
        .staticField<&AdManager::over18Years>();
}

}  // namespace game
