/*
 * Loads, shows, closes and destroys ads through AdsSdk and compares three things: the callbacks
 * that arrive, what the SDK says is on screen, and the inspector's row for each format. Fixture
 * tests call start() with their settings first, ask for ads, then step the engine with frames() or
 * seconds() until the latency has passed. Callbacks come on an SDK thread, so results cross to the
 * test through atomics or the mutex in Recorder; runOnMainThread is the way back to the main
 * thread. The banner size tests build an engine of their own, because there the screen size is the
 * input.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "services_fixture.h"

using namespace engine;
using services_test::ServicesTest;

namespace {

// What a handler saw, with the thread it ran on.
struct Recorder {
    // Handlers add events on the SDK thread while the test reads them on the main thread, so add()
    // and get() both take this lock.
    std::mutex m;
    std::vector<std::string> events;
    // Goes from true to false and never back, so one event on the main thread is enough to fail a
    // test. It is also true when nothing was recorded, which is why tests check the list of events
    // beside it.
    bool offMain = true;
    void add(const std::string& e, bool onMain) {
        std::lock_guard lock(m);
        events.push_back(e);
        if (onMain) offMain = false;
    }
    // Returns a copy made under the lock, so the caller can compare it while a handler adds more.
    std::vector<std::string> get() {
        std::lock_guard lock(m);
        return events;
    }
};

// Must be called on the main thread, because it takes the calling thread as the one to compare
// with. The handlers keep a reference to the recorder, so it has to outlive any event of the ad;
// the add lambda itself is local and is therefore copied into each handler.
void watch(FullScreenAd& ad, Recorder& r) {
    auto main = std::this_thread::get_id();
    auto add = [&r, main](const std::string& e) { r.add(e, std::this_thread::get_id() == main); };
    ad.onAdFullScreenContentOpened.set([add] { add("opened"); });
    ad.onAdImpressionRecorded.set([add] { add("impression"); });
    ad.onAdPaid.set([add](const AdValue& v) { add("paid " + v.currencyCode); });
    ad.onAdClicked.set([add] { add("clicked"); });
    ad.onAdFullScreenContentClosed.set([add] { add("closed"); });
    ad.onAdFullScreenContentFailed.set([add](const AdError& e) { add("failed: " + e.message); });
}

// One way a load can end. A fill of 1.0 or 0.0 makes the outcome certain, so these cases do not
// hang on the random seed. errorCode decides the expected callback arguments as well as the
// expected inspector state.
struct LoadCase {
    const char* name;
    double fill;
    bool offline;
    std::string unitId;
    std::optional<int> errorCode;  // none: the ad loads
};

class AdLoads : public ServicesTest, public ::testing::WithParamInterface<LoadCase> {};
class Ads : public ServicesTest {};

TEST_P(AdLoads, AnswerOnTheSdkThreadAfterTheLatency) {
    const LoadCase& c = GetParam();
    ServiceSettings s;
    s.adsFill = c.fill;
    s.offline = c.offline;
    s.adsLatency = 1.5;
    start(s);
    for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen}) {
        SCOPED_TRACE(adFormatName(format));
        std::atomic<int> answers = 0;
        std::atomic<bool> gotAd = false, onSdkThread = true;
        std::optional<AdError> error;
        // The ad parameter is auto because the three load functions below each hand over a
        // different ad type.
        auto done = [&](auto ad, std::optional<AdError> e) {
            if (onMain()) onSdkThread = false;
            gotAd = ad != nullptr;
            error = e;
            // Counted last: error is a plain variable, and the test reads it only after it has
            // seen answers reach 1.
            ++answers;
        };
        if (format == AdFormat::Interstitial)
            InterstitialAd::load(ads(), c.unitId, {}, done);
        else if (format == AdFormat::Rewarded)
            RewardedAd::load(ads(), c.unitId, {}, done);
        else
            AppOpenAd::load(ads(), c.unitId, {}, done);
        // 1.4 s is just short of the 1.5 s latency, so no answer may be there yet. The next 0.2 s
        // make 1.6 s, and exactly one must be. Failed loads have to wait out the latency too.
        seconds(1.4);
        EXPECT_EQ(answers, 0);
        seconds(0.2);
        ASSERT_EQ(answers, 1);
        EXPECT_TRUE(onSdkThread);
        EXPECT_EQ(gotAd, !c.errorCode);
        EXPECT_EQ(error.has_value(), c.errorCode.has_value());
        if (error && c.errorCode) {
            EXPECT_EQ(error->code, *c.errorCode);
        }
        // Rows are indexed by the format's number: 0 banner, 1 interstitial, 2 rewarded, 3 app
        // open. Later tests use these numbers directly.
        auto row = ads().inspector().rows[std::size_t(format)];
        EXPECT_EQ(row.state, c.errorCode ? AdState::FailedToLoad : AdState::Loaded);
        EXPECT_EQ(row.unitId, c.unitId);
    }
}

// The offline case keeps a fill of 1.0, so its error can only come from being offline. The names
// become part of the test names, where gtest accepts only letters, digits and underscores, and no
// duplicates.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdLoads,
    ::testing::Values(LoadCase{"filled", 1.0, false, "unit-1", std::nullopt},
                      LoadCase{"no_fill", 0.0, false, "unit-1", AdError::kNoFill},
                      LoadCase{"offline", 1.0, true, "unit-1", AdError::kNetworkError},
                      LoadCase{"no_unit_id", 1.0, false, "", AdError::kInvalidRequest}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ads, FillIsTheShareOfLoadsThatSucceedAndTheSeedRepeatsIt) {
    auto run = [&](std::uint64_t seed) {
        ServiceSettings s;
        s.adsFill = 0.3;
        // With no latency a single frame brings all 400 answers. They must be in before run()
        // returns, since the callbacks write into its local vector.
        s.adsLatency = 0;
        s.seed = seed;
        start(s);
        std::vector<bool> filled(400);
        // The callback takes i by value because it runs after the loop has moved on; filled is
        // captured by reference and keeps one result per load, in order, so that two runs can be
        // compared load by load.
        for (int i = 0; i < 400; ++i)
            InterstitialAd::load(ads(), "unit", {},
                                 [&, i](auto ad, auto) { filled[std::size_t(i)] = ad != nullptr; });
        frames(1);
        return filled;
    };
    auto a = run(7);
    int n = int(std::count(a.begin(), a.end(), true));
    // The spread of such a count is sqrt(400 * 0.3 * 0.7), about 9, so both limits lie more than
    // four spreads away from 120.
    EXPECT_GT(n, 80);  // 30% of 400 is 120
    EXPECT_LT(n, 160);
    EXPECT_EQ(run(7), a);
    EXPECT_NE(run(8), a);
}

TEST_F(Ads, HandedOverActionsRunOnTheMainThreadDuringTheNextFrame) {
    start();
    std::atomic<int> loads = 0;
    // Plain variables are enough here, unlike loads: the action that writes them is expected on
    // the main thread, which also reads them.
    int ran = 0;
    bool ranOnMain = false;
    InterstitialAd::load(ads(), "unit", {}, [&](auto, auto) {
        ++loads;
        ads().runOnMainThread([&] {
            ++ran;
            ranOnMain = onMain();
        });
    });
    while (loads == 0) frames(1);
    EXPECT_EQ(ran, 0);  // handed over in this frame: not run yet
    frames(1);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(ranOnMain);
    // Further frames must not run the action again: it leaves the queue once it has run.
    frames(3);
    EXPECT_EQ(ran, 1);
}

TEST_F(Ads, AnAdKeepsItsLoadTimeOnTheEngineClockAndTheRequestConfiguration) {
    ServiceSettings s;
    s.adsLatency = 2;
    start(s);
    RequestConfiguration child{MaxAdContentRating::G, TagForChildDirectedTreatment::True};
    ads().setRequestConfiguration(child);
    EXPECT_EQ(ads().requestConfiguration(), child);
    std::shared_ptr<AppOpenAd> ad;
    // The ad's load time is measured from this reading of the engine clock. An answer arrives on a
    // frame, not exactly at 2 s, so the check allows 1.5 / 60 = 0.025 s, one and a half frames at
    // 60 a second.
    DateTime asked = engine().now();
    AppOpenAd::load(ads(), "open", {}, [&](auto a, auto) { ad = a; });
    seconds(2.5);
    ASSERT_TRUE(ad);
    // Loaded 2 s after the request, in the frame that passed it.
    EXPECT_NEAR(ad->loadedAt().secondsSince(asked), 2.0, 1.5 / 60);
    EXPECT_EQ(ad->requestConfiguration(), child);
    EXPECT_TRUE(ad->canShowAd());
    // The configuration changes for later loads only.
    ads().setRequestConfiguration(
        {MaxAdContentRating::MA, TagForChildDirectedTreatment::Unspecified});
    EXPECT_EQ(ad->requestConfiguration(), child);
    // The inspector shows the configuration now in force, while the ad above still has the one it
    // was loaded with.
    EXPECT_EQ(ads().inspector().configuration.maxAdContentRating, MaxAdContentRating::MA);
}

// A loaded full-screen ad of the format, with its events recorded.
template <class Ad>
std::shared_ptr<Ad> loadOne(AdsSdk& sdk, const std::function<void()>& frames) {
    // Stays null when the load fails. The loop below still ends then, because a failed load calls
    // back as well.
    std::shared_ptr<Ad> ad;
    std::atomic<bool> done = false;
    Ad::load(sdk, "unit", {}, [&](auto a, auto) {
        ad = a;
        // Set after ad, so once the loop sees it the pointer is in place.
        done = true;
    });
    while (!done) frames();
    return ad;
}

// Tests of ads that are already loaded: SetUp starts the services with fixed countdowns, and
// load() returns an ad whose events go to rec.
class FullScreen : public ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        ServiceSettings s;
        s.adsLatency = 0.25;
        // The tests below step time against these two countdowns, 5 s and 10 s; a change here
        // changes the seconds they must wait.
        s.interstitialSeconds = 5;
        s.rewardedSeconds = 10;
        start(s);
    }
    template <class Ad>
    std::shared_ptr<Ad> load() {
        auto ad = loadOne<Ad>(ads(), [this] { frames(1); });
        watch(*ad, rec);
        return ad;
    }
    // Shared by all ads that a test gets from load(), so the events of two ads end up in one list,
    // in order of arrival.
    Recorder rec;
};

TEST_F(FullScreen, AnInterstitialCountsDownThenShowsItsCloseButton) {
    auto ad = load<InterstitialAd>();
    ASSERT_TRUE(ad);
    ad->show();
    // The ad is used up by show() itself, not by closing it.
    EXPECT_FALSE(ad->canShowAd());
    auto st = ads().fullScreen();
    ASSERT_TRUE(st);
    EXPECT_EQ(st->format, AdFormat::Interstitial);
    EXPECT_EQ(st->label, "Test Ad: Interstitial");
    EXPECT_FALSE(st->closeButton);
    seconds(1);
    EXPECT_EQ(rec.get(), (std::vector<std::string>{"opened", "impression", "paid USD"}));
    // 5 s of countdown less the 1 s that has passed. Until it reaches zero, closing is refused.
    EXPECT_NEAR(ads().fullScreen()->secondsLeft, 4.0, 1e-6);
    EXPECT_FALSE(ads().closeFullScreen());
    EXPECT_FALSE(ads().skipFullScreen());  // only a rewarded ad can be skipped
    EXPECT_TRUE(ads().clickFullScreen());
    // 1 + 4 s complete the countdown. That only brings the close button: the ad stays up until
    // closeFullScreen().
    seconds(4);
    ASSERT_TRUE(ads().fullScreen());
    EXPECT_TRUE(ads().fullScreen()->closeButton);
    EXPECT_EQ(ads().inspector().rows[1].state, AdState::Showing);
    EXPECT_TRUE(ads().closeFullScreen());
    EXPECT_FALSE(ads().fullScreen());
    // The ad leaves the screen at once, but its closed event arrives later on the SDK thread, so
    // the test waits before reading the list.
    seconds(0.5);
    EXPECT_EQ(rec.get(),
              (std::vector<std::string>{"opened", "impression", "paid USD", "clicked", "closed"}));
    EXPECT_TRUE(rec.offMain);
    EXPECT_EQ(ads().inspector().rows[1].state, AdState::Closed);
    // Shown once only.
    ad->show();
    seconds(0.5);
    EXPECT_EQ(rec.get().back(), "failed: The ad has already been shown.");
    EXPECT_FALSE(ads().fullScreen());
}

// One path through a rewarded ad, with the exact list of notices it must give.
struct RewardCase {
    const char* name;
    bool skip;              // the player skips during the countdown
    bool rewardAfterClose;  // the SDK's order of the two notices
    std::vector<std::string> expected;
};

class Rewarded : public ServicesTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(Rewarded, TheRewardComesWhenTheCountdownCompletesAndNeverWhenSkipped) {
    const RewardCase& c = GetParam();
    ServiceSettings s;
    s.adsLatency = 0.1;
    s.rewardedSeconds = 10;
    s.rewardAfterClose = c.rewardAfterClose;
    start(s);
    auto ad = loadOne<RewardedAd>(ads(), [this] { frames(1); });
    ASSERT_TRUE(ad);
    Recorder rec;
    auto main = std::this_thread::get_id();
    // Only the closed and reward notices are recorded, without watch(), so the list shows nothing
    // but their order.
    ad->onAdFullScreenContentClosed.set(
        [&] { rec.add("closed", std::this_thread::get_id() == main); });
    ad->show([&](const Reward& r) {
        rec.add("reward " + r.type + " " + std::to_string(int(r.amount)),
                std::this_thread::get_id() == main);
    });
    EXPECT_TRUE(ads().fullScreen()->canSkip);
    seconds(3);
    if (c.skip) {
        EXPECT_TRUE(ads().skipFullScreen());
    } else {
        EXPECT_FALSE(ads().closeFullScreen());
        // 3 + 7 s reach the 10 s countdown. The reward is earned at that point, skipping is no
        // longer offered and closing is allowed.
        seconds(7);
        EXPECT_TRUE(ads().fullScreen()->rewardEarned);
        EXPECT_FALSE(ads().fullScreen()->canSkip);
        EXPECT_TRUE(ads().closeFullScreen());
    }
    seconds(1);
    EXPECT_EQ(rec.get(), c.expected);
    EXPECT_TRUE(rec.offMain);
    // Nothing more comes later.
    seconds(12);
    // The 12 s waited are longer than the whole countdown, so a reward still running after a skip
    // would have appeared by now.
    EXPECT_EQ(rec.get(), c.expected);
}

// Both skipped cases expect the same list: without a reward there is no order to choose.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rewarded,
    ::testing::Values(RewardCase{"watched", false, false, {"reward Reward 10", "closed"}},
                      RewardCase{
                          "watched_reward_late", false, true, {"closed", "reward Reward 10"}},
                      RewardCase{"skipped", true, false, {"closed"}},
                      RewardCase{"skipped_reward_late", true, true, {"closed"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FullScreen, AShowThatFailsPutsNothingOnScreenAndUsesTheAdUp) {
    auto ad = load<RewardedAd>();
    ASSERT_TRUE(ad);
    ads().failNextShow();
    bool rewarded = false;
    ad->show([&](const Reward&) { rewarded = true; });
    EXPECT_FALSE(ads().fullScreen());
    EXPECT_FALSE(ad->canShowAd());
    // Longer than the 10 s countdown, so a reward counted down behind the failed show would have
    // arrived.
    seconds(11);
    ASSERT_EQ(rec.get().size(), 1u);
    // rfind from position 0 tests only how the text starts, leaving the message itself open.
    EXPECT_EQ(rec.get()[0].rfind("failed: ", 0), 0u);
    EXPECT_FALSE(rewarded);
    // Only one show fails.
    auto next = load<RewardedAd>();
    next->show([](const Reward&) {});
    EXPECT_TRUE(ads().fullScreen());
}

TEST_F(FullScreen, ADestroyedAdCannotShowAndNoHandlerRunsAfterDestroy) {
    auto ad = load<InterstitialAd>();
    ad->show();
    ad->destroy();  // on screen: it stays until the player closes it
    ASSERT_TRUE(ads().fullScreen());
    // Ends the countdown without waiting 5 s, since closing is refused before that.
    ads().finishCountdown();
    EXPECT_TRUE(ads().closeFullScreen());
    seconds(1);
    // Not even the opened event of the earlier show() gets through: destroy() came before any
    // frame could deliver it.
    EXPECT_TRUE(rec.get().empty());

    auto other = load<AppOpenAd>();
    other->destroy();
    EXPECT_FALSE(other->canShowAd());
    other->show();
    EXPECT_FALSE(ads().fullScreen());
    EXPECT_EQ(ads().inspector().rows[3].state, AdState::Destroyed);
}

TEST_F(FullScreen, OneFullScreenAdAtATime) {
    auto a = load<InterstitialAd>();
    auto b = load<AppOpenAd>();
    a->show();
    b->show();
    seconds(0.5);
    EXPECT_EQ(ads().fullScreen()->format, AdFormat::Interstitial);
    // The refused ad reports its failure while the first one stays on screen.
    EXPECT_EQ(rec.get().back(), "failed: Another full-screen ad is showing.");
}

// A screen and the banner it must get. Pixels are dp times density: 1080 px at 3.0 is 360 dp wide,
// and a height of 56 dp is 168 px.
struct BannerCase {
    int width, height;  // screen pixels
    double density;
    int heightDp;
    float heightPx;
};

class BannerSizes : public ::testing::TestWithParam<BannerCase> {};

TEST_P(BannerSizes, AnchoredAdaptiveHeightForTheScreenWidth) {
    const BannerCase& c = GetParam();
    // Only the screen size is set, so the density checked below has to follow from it.
    EngineConfig config;
    config.screenWidth = c.width;
    config.screenHeight = c.height;
    Engine e(config);
    installServices(e, {});
    AdsSdk& sdk = AdsSdk::of(e);
    EXPECT_DOUBLE_EQ(sdk.density(), c.density);
    AdSize size = sdk.currentOrientationAnchoredAdaptiveBannerSize(AdSize::kFullWidth);
    EXPECT_EQ(size.height, c.heightDp);
    auto banner = sdk.createBannerView("b", size, AdPosition::Bottom);
    EXPECT_FLOAT_EQ(banner->heightInPixels(), c.heightPx);
    EXPECT_FLOAT_EQ(banner->widthInPixels(), float(c.width));
}

// In landscape the screen's height sets the limit: 1080 / 3 = 360 dp, and 15% of that is 54 dp, or
// 162 px.
INSTANTIATE_TEST_SUITE_P(Cases, BannerSizes,
                         ::testing::Values(BannerCase{1080, 2340, 3.0, 56, 168},  // phone, 360 dp
                                           BannerCase{540, 1170, 1.5, 56, 84},
                                           BannerCase{720, 1280, 2.0, 56, 112},
                                           BannerCase{320, 480, 1.0, 50, 50},       // small phone
                                           BannerCase{1536, 2048, 2.0, 90, 180},    // tablet
                                           BannerCase{2340, 1080, 3.0, 54, 162}));  // landscape

TEST(BannerRule, HeightGrowsWithWidthBetweenFiftyAndNinety) {
    EXPECT_EQ(anchoredAdaptiveHeightDp(320, 640), 50);
    // The heights fit 50/320 of the width: 411 * 50 / 320 is 64.2, so 64. A width of 1000 would
    // give 156 and is held to 90.
    EXPECT_EQ(anchoredAdaptiveHeightDp(411, 800), 64);
    EXPECT_EQ(anchoredAdaptiveHeightDp(1000, 2000), 90);
    EXPECT_EQ(anchoredAdaptiveHeightDp(411, 360), 54);  // 15% of a short screen
    // 15% of 200 is only 30, so the minimum of 50 wins over the limit for short screens.
    EXPECT_EQ(anchoredAdaptiveHeightDp(200, 200), 50);
}

TEST_F(Ads, ABannerIsAStripAtTheBottomOnceLoadedAndShown) {
    ServiceSettings s;
    s.adsLatency = 0.5;
    start(s);
    AdSize size = ads().currentOrientationAnchoredAdaptiveBannerSize(AdSize::kFullWidth);
    auto banner = ads().createBannerView("banner-unit", size, AdPosition::Bottom);
    Recorder rec;
    auto main = std::this_thread::get_id();
    float heightSeen = 0;
    banner->onBannerAdLoaded.set([&] {
        // Written before rec.add(): the recorder's lock then passes this plain float on to the
        // test, which reads it after get(). The height must already be known inside the loaded
        // handler.
        heightSeen = banner->heightInPixels();
        rec.add("loaded", std::this_thread::get_id() == main);
    });
    banner->onAdImpressionRecorded.set(
        [&] { rec.add("impression", std::this_thread::get_id() == main); });
    banner->loadAd();
    EXPECT_TRUE(ads().banners().empty());
    EXPECT_EQ(ads().inspector().rows[0].state, AdState::Loading);
    // 0.6 s is just past the 0.5 s latency: the banner is loaded, but its impression comes a
    // little later, as a separate event.
    seconds(0.6);
    EXPECT_EQ(rec.get(), (std::vector<std::string>{"loaded"}));
    seconds(0.5);
    EXPECT_EQ(rec.get(), (std::vector<std::string>{"loaded", "impression"}));
    EXPECT_TRUE(rec.offMain);
    EXPECT_FLOAT_EQ(heightSeen, 168);
    auto strips = ads().banners();
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].y, 0);
    EXPECT_EQ(strips[0].height, 168);
    EXPECT_EQ(strips[0].width, 1080);
    EXPECT_EQ(strips[0].label, "Test Ad: Banner");

    // Hiding keeps the loaded ad, so show() brings the strip back at once without another load.
    banner->hide();
    EXPECT_TRUE(ads().banners().empty());
    EXPECT_EQ(ads().inspector().rows[0].detail, "hidden");
    banner->show();
    EXPECT_EQ(ads().banners().size(), 1u);
    seconds(1);
    EXPECT_EQ(rec.get().size(), 2u);  // one impression per loaded ad
    banner->destroy();
    EXPECT_TRUE(ads().banners().empty());
    EXPECT_EQ(ads().inspector().rows[0].state, AdState::Destroyed);
}

TEST_F(Ads, ABannerDestroyedBeforeItsLoadAnswersCallsNothing) {
    start();
    auto banner = ads().createBannerView("b", AdSize::banner(), AdPosition::Bottom);
    std::atomic<int> calls = 0;
    banner->onBannerAdLoaded.set([&] { ++calls; });
    // Failures are counted too, so a load that destroy() turned into an error would also be
    // noticed.
    banner->onBannerAdLoadFailed.set([&](const AdError&) { ++calls; });
    banner->loadAd();
    banner->destroy();
    seconds(2);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(ads().banners().empty());
}

TEST_F(Ads, StartUpReportsItsStatusAndTheInspectorListsTheFourFormats) {
    start();
    std::atomic<bool> reported = false;
    std::optional<InitializationStatus> status;
    // Starts out holding an error, so finding it empty at the end proves that the callback cleared
    // it. The count of answers shows that the first error really came from a call.
    std::optional<AdError> inspectorError = AdError{};
    std::atomic<int> inspectorAnswers = 0;
    // Before start-up the inspector cannot open.
    ads().openAdInspector([&](std::optional<AdError> e) {
        inspectorError = e;
        ++inspectorAnswers;
    });
    seconds(1);
    ASSERT_EQ(inspectorAnswers, 1);
    ASSERT_TRUE(inspectorError);
    EXPECT_FALSE(ads().inspector().open);

    ads().initialize([&](std::optional<InitializationStatus> s) {
        status = s;
        reported = true;
    });
    // initialize() only begins the start-up; the SDK counts as initialized later, when the status
    // has been reported.
    EXPECT_FALSE(ads().initialized());
    seconds(1);
    ASSERT_TRUE(reported);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->adapters.begin()->second.state, AdapterStatus::State::Ready);
    EXPECT_TRUE(ads().initialized());

    // Loaded only to give the inspector a row to show, so no callback is passed.
    InterstitialAd::load(ads(), "inter", {}, nullptr);
    ads().openAdInspector([&](std::optional<AdError> e) {
        inspectorError = e;
        ++inspectorAnswers;
    });
    seconds(1);
    auto insp = ads().inspector();
    EXPECT_TRUE(insp.open);
    EXPECT_EQ(inspectorAnswers, 1);  // it answers when it closes
    ASSERT_EQ(insp.rows.size(), 4u);
    std::vector<std::string> names, states;
    for (auto& r : insp.rows) {
        names.push_back(adFormatName(r.format));
        states.push_back(adStateName(r.state));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Banner", "Interstitial", "Rewarded", "App open"}));
    EXPECT_EQ(states, (std::vector<std::string>{"not requested", "loaded", "not requested",
                                                "not requested"}));
    EXPECT_TRUE(ads().closeAdInspector());
    // A second close finds nothing open. It returns false and gives no further answer, so the
    // count below stays at 2.
    EXPECT_FALSE(ads().closeAdInspector());
    seconds(1);
    EXPECT_EQ(inspectorAnswers, 2);
    EXPECT_FALSE(inspectorError);
}

}  // namespace

namespace {

TEST_F(Ads, TheEnginesEndStopsTheSdkThreadsBeforeTheGameObjectsGo) {
    ServiceSettings s;
    s.timing = SdkTiming::RealTime;
    s.adsLatency = 0.05;
    start(s);
    std::atomic<int> answers = 0;
    InterstitialAd::load(ads(), "unit", {}, [&](auto, auto) { ++answers; });
    consent().requestConsentInfoUpdate({}, [&](auto) { ++answers; });
    // No frame has run since the two requests, so both are still open. After the quit and the loss
    // of the scene, deliverAll() must find nothing to hand out, as a late callback could touch
    // objects that are gone.
    engine().requestQuit();
    engine().resetScene();  // the scenes going at the end of a run
    ads().worker().deliverAll();
    consent().worker().deliverAll();
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(ads().worker().pending(), 0u);
}

TEST_F(Ads, AnOwnedHandOverIsSkippedOnceItsOwnerIsGone) {
    start();
    auto* owner = engine().scene().createObject("Owner");
    int ran = 0;
    ads().runOnMainThread(*owner, [&] { ++ran; });
    ads().runOnMainThread([&] { ++ran; });
    // Destroyed after the hand-over but before the frame that would run it. The second action has
    // no owner and still runs, so the count is 1; 2 would mean the owner was not checked.
    owner->destroy();
    frames(1);
    EXPECT_EQ(ran, 1);
}

}  // namespace
