// The ad service: one instance per run, the consent step, the ads SDK's start with the content
// rating, the four formats with their reloads and expiry, the listener slots and the status log.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/scene_object.h"
#include "services_scene.h"

namespace {

using adstest::ServicesScene;
using engine::AdFormat;
using game::AdManager;
using Init = AdManager::AD_INIT_CALL;

// Each test starts a fresh engine with simulated phone services through start(), calls the ad
// manager through `ad`, and steps frames with waitFor() or frames() until the simulators have
// answered. The checks read both sides: the manager's own flags and listener slots, and the
// simulator's load counts, full-screen ad and configuration. start() also clears the static state,
// so tests with several cases call it again for each one, and over18Years has to be set after it.
class AdService : public ServicesScene {};

// Looks in the current scene and in the persistent one, so a duplicate is counted wherever it
// lives.
int adManagersIn(engine::Engine& e) {
    int n = 0;
    for (engine::Scene* s : {&e.scene(), &e.persistentScene()})
        s->visit(false, [&](const engine::SceneObject& o) {
            n += int(o.getComponents<AdManager>().size());
            return true;
        });
    return n;
}

// The scene "Again" holds the same template, so loading it creates a second manager while the
// first is alive. The loaded interstitial and the listener, both set up before the load, tell
// which of the two remained.
TEST_F(AdService, ASecondCopyDestroysItselfAndTheFirstKeepsItsAdsAndListeners) {
    start();
    int closed = 0;
    ad->OnRewardAdClosed = [&] { ++closed; };
    ad->RequestAndLoadInterstitialAd();
    ASSERT_TRUE(waitFor([&] { return ad->EnableInterstitialAd(); }));
    EXPECT_TRUE(ad->object().survivesSceneLoad());

    e().loadSceneNow("Again");
    frames(2);
    // Proves that the second scene really loaded; otherwise a count of one manager would also be
    // met by a load that never happened.
    EXPECT_NE(e().scene().find("/AgainMarker"), nullptr);
    EXPECT_EQ(AdManager::instance.get(), ad);
    EXPECT_EQ(adManagersIn(e()), 1);
    EXPECT_TRUE(ad->EnableInterstitialAd());
    ASSERT_TRUE(ad->OnRewardAdClosed);
    ad->OnRewardAdClosed();
    EXPECT_EQ(closed, 1);
}

TEST_F(AdService, MobileAdsInitStartsTheSdkOnceAndIsPendingUntilItReports) {
    start();
    EXPECT_FALSE(ad->IsInitMobileAds());
    ad->mobileAdsInit();
    // INITIALIZE_ERROR doubles as the pending value: the call sets it at once, and it becomes
    // INITIALIZE_OK only after the SDK has reported.
    EXPECT_EQ(AdManager::mobileAdInitCallStatus, Init::INITIALIZE_ERROR);
    EXPECT_TRUE(ad->IsInitMobileAds());  // pending counts as started
    // A second call changes nothing: the configuration stays the one of the first.
    AdManager::over18Years = true;
    // With the flag now true, a configuration built again would carry MA. The G read further down
    // therefore shows that this call, made while the start is pending, left the settings alone.
    ad->mobileAdsInit();
    ASSERT_TRUE(waitFor([&] { return sdk().initialized(); }));
    frames(1);
    EXPECT_EQ(AdManager::mobileAdInitCallStatus, Init::INITIALIZE_OK);
    EXPECT_EQ(sdk().requestConfiguration().maxAdContentRating, engine::MaxAdContentRating::G);
    // The same check once more after the start has succeeded, with a second of game time for a
    // late change to show.
    ad->mobileAdsInit();
    frames(60);
    EXPECT_EQ(sdk().requestConfiguration().maxAdContentRating, engine::MaxAdContentRating::G);
}

TEST_F(AdService, MobileAdsInitDoesNothingWithoutConsentAndALaterCallMayStart) {
    engine::ServiceSettings s;
    s.consent = engine::ConsentMode::Ask;
    start(s);
    ad->mobileAdsInit();
    frames(60);
    // A refused call has to leave NOT_CALL. If it left the pending value, IsInitMobileAds() would
    // report a start that never took place.
    EXPECT_EQ(AdManager::mobileAdInitCallStatus, Init::NOT_CALL);
    EXPECT_FALSE(sdk().initialized());
    // Still the default configuration: the refused call stopped before it wrote the request
    // settings, not just before it started the SDK.
    EXPECT_EQ(sdk().requestConfiguration(), engine::RequestConfiguration{});
    // The player answers the consent form; then the same call starts the SDK.
    ad->initAdSystem(nullptr);
    ASSERT_TRUE(waitFor([&] { return consent().formShowing(); }));
    consent().acceptConsent();
    // No frame runs between the player's answer and this call, so the consent counts immediately.
    ad->mobileAdsInit();
    EXPECT_EQ(AdManager::mobileAdInitCallStatus, Init::INITIALIZE_ERROR);
    ASSERT_TRUE(waitFor([&] { return sdk().initialized(); }));
}

// The age flag is read when mobileAdsInit() is called, so it is set between start(), which resets
// it to false, and that call. A player over 18 gets MA with the child tag unspecified; otherwise
// the rating is G and the child tag is True.
TEST_F(AdService, TheContentRatingFollowsThePlayersAge) {
    struct Case {
        bool over18;
        engine::MaxAdContentRating rating;
        engine::TagForChildDirectedTreatment childDirected;
    } cases[] = {
        {false, engine::MaxAdContentRating::G, engine::TagForChildDirectedTreatment::True},
        {true, engine::MaxAdContentRating::MA, engine::TagForChildDirectedTreatment::Unspecified},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.over18);
        start();
        AdManager::over18Years = c.over18;
        ad->mobileAdsInit();
        // Read before a frame has run: the configuration must be in place when the call returns,
        // ahead of the SDK's own start.
        const engine::RequestConfiguration config = sdk().requestConfiguration();
        EXPECT_EQ(config.maxAdContentRating, c.rating);
        EXPECT_EQ(config.tagForChildDirectedTreatment, c.childDirected);
        ASSERT_TRUE(waitFor([&] { return sdk().initialized(); }));
        adstest::resetStatics();
    }
}

// Covers consent already given, consent asked for and answered, and a failed update. The callback
// receives no error in the first two and the error text in the third, so a failure also completes
// the step instead of leaving the caller waiting.
TEST_F(AdService, TheConsentStepCompletesOnceOnTheMainThread) {
    struct Case {
        engine::ConsentMode mode;
        bool answerForm;
        std::optional<std::string> result;
    } cases[] = {
        {engine::ConsentMode::Granted, false, std::nullopt},
        {engine::ConsentMode::Ask, true, std::nullopt},
        {engine::ConsentMode::Error, false, "The consent information could not be updated."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        engine::ServiceSettings s;
        s.consent = c.mode;
        start(s);
        const std::thread::id main = std::this_thread::get_id();
        int calls = 0;
        bool onMain = false;
        // A text that no case expects, so that a callback that never ran cannot be mistaken for
        // success, which is nullopt.
        std::optional<std::string> got = "not called";
        ad->initAdSystem([&](std::optional<std::string> error) {
            ++calls;
            onMain = std::this_thread::get_id() == main;
            got = error;
        });
        if (c.answerForm) {
            ASSERT_TRUE(waitFor([&] { return consent().formShowing(); }));
            // While the form is open the step is unfinished, so the callback must not have run
            // yet.
            EXPECT_EQ(calls, 0);
            consent().acceptConsent();
        }
        ASSERT_TRUE(waitFor([&] { return calls > 0; }));
        // Two seconds at 60 Hz, so that a second call of the callback would be counted.
        frames(120);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(onMain);
        EXPECT_EQ(got, c.result);
        EXPECT_TRUE(consent().lastRequestParameters()->tagForUnderAgeOfConsent);
    }
}

// Pins the expiry limit from both sides. The limit itself is excluded: at 14400 s after the load
// the ad is already gone, one microsecond earlier it can still be shown.
TEST_F(AdService, TheAppOpenAdIsUnavailableFromExactlyFourHoursAfterItsLoad) {
    start();
    ad->RequestAndLoadAppOpenAd();
    ASSERT_TRUE(waitFor([&] { return ad->IsAppOpenAdAvailable(); }));
    // The load finished during the last frame, at the clock's present moment.
    const engine::DateTime loaded = e().now();
    engine::ManualClock* clock = e().manualClock();
    ASSERT_NE(clock, nullptr);
    // The clock is set by hand because running four hours at 60 Hz would take 864,000 frames.
    clock->set(loaded.addSeconds(4 * 3600 - 1e-6));
    EXPECT_TRUE(ad->IsAppOpenAdAvailable());
    clock->set(loaded.addSeconds(4 * 3600));
    EXPECT_FALSE(ad->IsAppOpenAdAvailable());
    // Showing an expired ad must have no effect, so after another second nothing is on screen.
    ad->ShowAppOpenAd();
    frames(60);
    EXPECT_FALSE(sdk().fullScreen().has_value());
    // Not replaced by itself.
    EXPECT_EQ(sdk().loadCount(AdFormat::AppOpen), 1);
}

TEST_F(AdService, AnAppOpenAdThatClosesOrFailsToShowIsReplaced) {
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        start();
        ad->RequestAndLoadAppOpenAd();
        ASSERT_TRUE(waitFor([&] { return ad->IsAppOpenAdAvailable(); }));
        // The failure has to be armed before the show, since it applies to the next one.
        if (fails) sdk().failNextShow();
        ad->ShowAppOpenAd();
        if (!fails) {
            ASSERT_TRUE(waitFor([&] { return sdk().fullScreen().has_value(); }));
            watchToTheEnd();
        }
        // waitFor() tests its condition before stepping a frame, so readiness alone could still
        // mean the first ad. The load count of 2 below confirms the replacement.
        ASSERT_TRUE(waitFor([&] { return ad->IsAppOpenAdAvailable(); }));
        EXPECT_EQ(sdk().loadCount(AdFormat::AppOpen), 2);
    }
}

TEST_F(AdService, ARewardedAdThatFailsToShowCallsNoListenerAndReloads) {
    start();
    int rewards = 0, closes = 0;
    ad->OnRewardAdSuccess = [&] { ++rewards; };
    ad->OnRewardAdClosed = [&] { ++closes; };
    ad->RequestAndLoadRewardedAd();
    ASSERT_TRUE(waitFor([&] { return ad->EnableRewardAd(); }));
    sdk().failNextShow();
    ad->ShowRewardedAd();
    // The ad is spent as soon as the show is called, before a frame runs. This makes the wait that
    // follows a wait for the reloaded ad.
    EXPECT_FALSE(ad->EnableRewardAd());
    ASSERT_TRUE(waitFor([&] { return ad->EnableRewardAd(); }));
    // Gives late notices a second to arrive before the listeners are checked.
    frames(60);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(sdk().loadCount(AdFormat::Rewarded), 2);
    // A failed show is recorded too, as an entry that carries its error text.
    const auto shown = ad->shownAds();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].error.empty());
}

// The simulator can deliver the reward before or after the close. Both listeners must run once in
// either order, so the manager may not drop its reward handling when the close comes first.
TEST_F(AdService, AWatchedRewardedAdCallsBothListenersAndLoadsTheNextInEitherOrder) {
    for (bool rewardAfterClose : {false, true}) {
        SCOPED_TRACE(rewardAfterClose);
        engine::ServiceSettings s = adstest::granted();
        s.rewardAfterClose = rewardAfterClose;
        start(s);
        int rewards = 0, closes = 0;
        ad->OnRewardAdSuccess = [&] { ++rewards; };
        ad->OnRewardAdClosed = [&] { ++closes; };
        ad->RequestAndLoadRewardedAd();
        ASSERT_TRUE(waitFor([&] { return ad->EnableRewardAd(); }));
        ad->ShowRewardedAd();
        ASSERT_TRUE(waitFor([&] { return sdk().fullScreen().has_value(); }));
        watchToTheEnd();
        EXPECT_EQ(rewards, 1);
        EXPECT_EQ(closes, 1);
        EXPECT_TRUE(waitFor([&] { return ad->EnableRewardAd(); }));
        EXPECT_EQ(sdk().loadCount(AdFormat::Rewarded), 2);
    }
}

// Whoever waits for the finish listener must be released even when no ad appeared, unlike with a
// rewarded ad, whose listeners stay silent on a failed show.
TEST_F(AdService, AnInterstitialThatFailsToShowStillFinishes) {
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        start();
        int finished = 0;
        ad->OnInterstitialAdFinish = [&] { ++finished; };
        ad->RequestAndLoadInterstitialAd();
        ASSERT_TRUE(waitFor([&] { return ad->EnableInterstitialAd(); }));
        if (fails) sdk().failNextShow();
        ad->ShowInterstitialAd();
        if (!fails) {
            ASSERT_TRUE(waitFor([&] { return sdk().fullScreen().has_value(); }));
            // The ad is on screen but not closed, so it has not finished yet.
            EXPECT_EQ(finished, 0);
            watchToTheEnd();
        }
        ASSERT_TRUE(waitFor([&] { return finished > 0; }));
        // A further second, so that a second call of the listener or an unwanted reload would be
        // noticed.
        frames(60);
        EXPECT_EQ(finished, 1);
        // The service does not reload it itself.
        EXPECT_EQ(sdk().loadCount(AdFormat::Interstitial), 1);
    }
}

// Each row pairs a listener slot with the event that fires it. The event runs twice on the same
// manager: first with the slot assigned twice, where only the later function may be called, then
// with the slots emptied.
TEST_F(AdService, TheLastListenerSetWinsAndAnEmptiedSlotIsSkipped) {
    struct Case {
        const char* slot;
        std::function<void(AdManager&, std::function<void()>)> set;
        std::function<void(ServicesScene&, AdManager&)> trigger;
    };
    // The lambda must return void, because a failing ASSERT_TRUE leaves by a plain return. That
    // ends only the lambda, and the test that called it goes on.
    auto showRewarded = [](ServicesScene& t, AdManager& a) {
        a.RequestAndLoadRewardedAd();
        ASSERT_TRUE(t.waitFor([&] { return a.EnableRewardAd(); }));
        a.ShowRewardedAd();
        ASSERT_TRUE(t.waitFor([&] { return t.sdk().fullScreen().has_value(); }));
        t.watchToTheEnd();
    };
    const Case cases[] = {
        {"OnRewardAdSuccess", [](AdManager& a, auto fn) { a.OnRewardAdSuccess = fn; },
         showRewarded},
        {"OnRewardAdClosed", [](AdManager& a, auto fn) { a.OnRewardAdClosed = fn; }, showRewarded},
        {"OnInterstitialAdFinish", [](AdManager& a, auto fn) { a.OnInterstitialAdFinish = fn; },
         [](ServicesScene& t, AdManager& a) {
             a.RequestAndLoadInterstitialAd();
             ASSERT_TRUE(t.waitFor([&] { return a.EnableInterstitialAd(); }));
             a.ShowInterstitialAd();
             ASSERT_TRUE(t.waitFor([&] { return t.sdk().fullScreen().has_value(); }));
             t.watchToTheEnd();
         }},
        {"OnLoadBannerAd", [](AdManager& a, auto fn) { a.OnLoadBannerAd = [fn](float) { fn(); }; },
         [](ServicesScene& t, AdManager& a) {
             a.RequestBannerAd();
             ASSERT_TRUE(t.waitFor([&] { return a.bannerLoadFlag.load(); }));
             // The listener may be called after the flag is already set, so it gets two frames.
             t.frames(2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        start();
        int first = 0, last = 0;
        c.set(*ad, [&] { ++first; });
        c.set(*ad, [&] { ++last; });
        c.trigger(*this, *ad);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, 1);
        // Emptied: the same event calls nothing.
        ad->clearAllAction();
        // start() is not called in between, so an unchanged count of 1 comes from the emptied slot
        // and not from a new manager.
        c.trigger(*this, *ad);
        EXPECT_EQ(last, 1);
    }
}

TEST_F(AdService, TheBannerPublishesItsHeightWithItsLoadAndANewRequestStartsUnloaded) {
    start();
    float heard = 0;
    ad->OnLoadBannerAd = [&](float h) { heard = h; };
    ad->RequestBannerAd();
    EXPECT_FALSE(ad->bannerLoadFlag);
    ASSERT_TRUE(waitFor([&] { return ad->bannerLoadFlag.load(); }));
    frames(1);
    // 1080 x 2340 is a phone of 360 dp: 56 dp at 3 pixels per dp.
    EXPECT_FLOAT_EQ(ad->bannerHeight, 168.0f);
    // The listener's argument and the public field must hold the same height, so a layout may use
    // either.
    EXPECT_FLOAT_EQ(heard, 168.0f);
    ASSERT_EQ(sdk().banners().size(), 1u);
    ad->HideBannerAd();
    // Hiding removes the banner from the SDK instead of just covering it. Showing one again
    // therefore costs a new load, counted as the second below.
    EXPECT_TRUE(sdk().banners().empty());
    ad->RequestBannerAd();
    EXPECT_FALSE(ad->bannerLoadFlag);
    ASSERT_TRUE(waitFor([&] { return ad->bannerLoadFlag.load(); }));
    EXPECT_EQ(sdk().loadCount(AdFormat::Banner), 2);
}

// With a fill of 0 no request gets an ad. The load counts of 1 after five seconds show that no
// format asks again by itself, so a retry is up to the caller.
TEST_F(AdService, AFailedLoadLeavesTheFormatWithoutAnAdAndRetriesNothing) {
    engine::ServiceSettings s = adstest::granted();
    s.adsFill = 0;
    start(s);
    ad->RequestBannerAd();
    ad->RequestAndLoadInterstitialAd();
    ad->RequestAndLoadRewardedAd();
    ad->RequestAndLoadAppOpenAd();
    frames(300);
    EXPECT_FALSE(ad->bannerLoadFlag);
    // HasBanner() stays true after a failed load: it tells that a banner was requested, while
    // bannerLoadFlag tells whether it has content.
    EXPECT_TRUE(ad->HasBanner());
    EXPECT_FALSE(ad->EnableInterstitialAd());
    EXPECT_FALSE(ad->EnableRewardAd());
    EXPECT_FALSE(ad->IsAppOpenAdAvailable());
    for (AdFormat f :
         {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen})
        EXPECT_EQ(sdk().loadCount(f), 1) << engine::adFormatName(f);
    // Showing what is not ready does nothing.
    ad->ShowInterstitialAd();
    ad->ShowRewardedAd();
    ad->ShowAppOpenAd();
    frames(10);
    EXPECT_FALSE(sdk().fullScreen().has_value());
}

// Compares the unit id that the SDK received for each format with the one from the assets or, in
// the build with test ads, with the manager's constant.
TEST_F(AdService, EachRequestUsesTheAssetsUnitOrTheTestUnit) {
    struct Case {
        AdFormat format;
        const char* assetId;
        std::string testId;
    } cases[] = {
        {AdFormat::Banner, "clawcabinet-android-banner", AdManager::TEST_BANNER_ID_ANDROID},
        {AdFormat::Interstitial, "clawcabinet-android-interstitial",
         AdManager::TEST_INTERSTITIAL_ID_ANDROID},
        {AdFormat::Rewarded, "clawcabinet-android-rewarded", AdManager::TEST_REWARDED_ID_ANDROID},
        {AdFormat::AppOpen, "clawcabinet-android-app-open", AdManager::TEST_APP_OPEN_ID_ANDROID},
    };
    // Off in the shipped game's program, on in one of its own (tests/CMakeLists.txt).
    const bool test = game::DebugManager::DEBUG_TEST_AD;
    start();
    ad->RequestBannerAd();
    ad->RequestAndLoadInterstitialAd();
    ad->RequestAndLoadRewardedAd();
    ad->RequestAndLoadAppOpenAd();
    // Read without running a frame, as the unit id is known to the SDK from the request on.
    const auto rows = sdk().inspector().rows;
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::adFormatName(c.format));
        // Stays empty when the format has no row, which fails the comparison below.
        std::string used;
        for (const auto& row : rows)
            if (row.format == c.format) used = row.unitId;
        EXPECT_EQ(used, test ? c.testId : std::string(c.assetId));
    }
}

TEST_F(AdService, StatusMessagesReachTheLogOnlyWithTheDebugSwitch) {
    // Off in the shipped game's program, on in one of its own (tests/CMakeLists.txt).
    const bool debugOut = game::DebugManager::DEBUG_AD_DEBUG_OUT;
    start();
    // Capturing starts after start(), so messages from loading the scene do not enter the
    // comparison.
    testing::internal::CaptureStderr();
    // Called before anything is loaded, to produce the "not ready" message that must come first in
    // the log.
    ad->ShowInterstitialAd();
    ad->RequestAndLoadInterstitialAd();
    waitFor([&] { return ad->EnableInterstitialAd(); });
    frames(2);
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string expected = debugOut ? "Interstitial ad is not ready yet.\n"
                                            "Requesting Interstitial ad.\n"
                                            "Interstitial ad loaded.\n"
                                          : "";
    EXPECT_EQ(log, expected);
}

TEST_F(AdService, TheInspectorReportsWhetherItOpened) {
    // The outcome is visible only as status messages, which need this switch.
    ASSERT_TRUE(game::DebugManager::DEBUG_AD_DEBUG_OUT);  // a program of its own
    struct Case {
        bool started;
        std::string line;
    } cases[] = {
        {true, "Ad inspector opened successfully."},
        {false,
         "Ad inspector failed to open with error: Code: 0, Domain: sim.ads, Message: The ads SDK "
         "has not been started."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.started);
        start();
        // The other case leaves the SDK unstarted, which is what makes the inspector fail to open.
        if (c.started) {
            ad->mobileAdsInit();
            ASSERT_TRUE(waitFor([&] { return sdk().initialized(); }));
        }
        // Begins after the SDK's start, so that its messages stay out of the expected text.
        testing::internal::CaptureStderr();
        ad->OpenAdInspector();
        frames(60);
        // An opened inspector is closed and another second passes before the log is read, so
        // messages from before and after the closing are both compared.
        if (sdk().inspector().open) sdk().closeAdInspector();
        frames(60);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Opening Ad inspector.\n" + c.line + "\n");
        adstest::resetStatics();
    }
}

}  // namespace
