// What the service overlay draws, headless: its UI nodes as the layout has them, in step with
// the simulators' state, and where touches to it go.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/harness/scenario.h"
#include "engine/overlay/overlay_module.h"
#include "engine/platform/platform_module.h"
#include "engine/platform/services_scenario.h"
#include "engine/platform/ui_scenario.h"
#include "engine/services/ads_sdk.h"
#include "engine/services/consent_sdk.h"
#include "engine/services/review_sdk.h"
#include "engine/services/services.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_module.h"
#include "tests/frame.h"

namespace {

using namespace engine;
using nlohmann::json;

// Reads the game's Input as the game's own components do (the camera drag, the keys).
class GameInputReader : public Component {
  public:
    // Running totals since the engine started. Tests that tap more than once save the value first
    // and compare against it.
    int began = 0, keyDowns = 0, keyUps = 0;
    void onUpdate() override {
        const Input* in = Input::of(engine());
        // The comparison adds 1 for a touch in its first frame and 0 later, so a held finger
        // counts once.
        for (const Touch& t : in->touches()) began += t.phase == TouchPhase::Began;
        keyDowns += in->buttonDown(0);
        keyUps += in->buttonUp(0);
    }
};

// Each test gets an engine with its own data directory, plus a script runner that clicks objects
// by path. The game button and the input reader lie under the overlay and show which touches get
// through to the game. Tests change the simulators' state, run frames, and then compare the nodes
// that were laid out.
class Overlay : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "claw-overlay-XXXXXX").string();
        // mkdtemp writes the real name over the X characters in place, so it needs a writable
        // buffer, and the string holds the directory's path afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        start();
    }
    void TearDown() override {
        // The runner was built on the engine, so it goes first; the directory goes last, once the
        // engine that was given it is gone.
        runner_.reset();
        engine_.reset();
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // An engine as the app installs it: platform (input, screen), UI, services, overlay; a
    // game scene with a button over the whole screen and an Input reader.
    void start(int width = 540, int height = 1170, ServiceSettings settings = {}, int insetTop = 0,
               int insetBottom = 0) {
        // SetUp has already started one engine, and tests call this again for another screen,
        // other settings or a fresh case. The new engine gets the same data directory, so whatever
        // was saved there is still present.
        runner_.reset();
        engine_.reset();
        EngineConfig config;
        config.dataDir = dir_;
        config.screenWidth = width;
        config.screenHeight = height;
        // A fixed start keeps the engine's date from depending on the day the tests run.
        config.clockStart = DateTime::fromCivil(2024, 5, 1, 12, 0, 0);
        engine_ = std::make_unique<Engine>(config);
        PlatformConfig pc;
        pc.width = width;
        pc.height = height;
        pc.insetTop = insetTop;
        pc.insetBottom = insetBottom;
        engine_->addModule(std::make_unique<PlatformModule>(pc));
        ui_ = engine_->addModule(std::make_unique<UiModule>());
        installServices(*engine_, settings);
        overlay_ = engine_->addModule(std::make_unique<ServiceOverlayModule>());
        Scene& scene = engine_->resetScene("Game");
        SceneObject* canvas = scene.createObject("GameCanvas");
        canvas->addComponent<Canvas>();
        SceneObject* b = scene.createObject("Everywhere", canvas);
        // Stretched over the whole canvas, the button gets any tap that the overlay does not take.
        b->addComponent<RectTransform>()->stretch();
        b->addComponent<Image>();
        gameButton_ = b->addComponent<Button>();
        // Only the clicks start again from zero here. The counts of rewards and closed ads carry
        // on over a second start within the same test.
        gameClicks_ = 0;
        gameButton_->onClick.subscribe([this] { ++gameClicks_; });
        reader_ = scene.createObject("Reader")->addComponent<GameInputReader>();
        runner_ = std::make_unique<ScenarioRunner>(*engine_);
        addUiScenarioSteps(*runner_);
        addServiceScenarioSteps(*runner_);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->runFrame(kFrame);
    }
    // Rounds up to whole frames, so at least the asked time passes. The small subtraction keeps a
    // quotient such as 180.0000000001 from becoming 181 frames.
    void seconds(double s) { frames(int(std::ceil(s / kFrame - 1e-9))); }
    AdsSdk& ads() { return AdsSdk::of(*engine_); }
    Input& input() { return *Input::of(*engine_); }

    // Runs script steps; fails the test on a failed step.
    void steps(const char* text) {
        std::string message;
        EXPECT_EQ(runner_->run(json{{"steps", json::parse(text)}}, message), 0) << message;
    }
    // For steps that are meant to fail: hands back the runner's result, 0 for success, and its
    // message instead of failing the test.
    int failingSteps(const char* text, std::string& message) {
        return runner_->run(json{{"steps", json::parse(text)}}, message);
    }

    // The laid-out node of the object at an overlay path (null: not drawn).
    const UiNode* drawn(const std::string& path) {
        SceneObject* o = engine_->persistentScene().find(path);
        // Null has two causes: there is no object at the path, or the object is there but the
        // layout has no node for it. The tests read a node before they run more frames and fetch
        // it again afterwards.
        return o ? ui_->layout().node(o) : nullptr;
    }
    // Searches below the object too, so a button's path gives its caption. It does not ask whether
    // the text is drawn; that takes drawn(). A missing text returns its path, which then appears
    // in the failed comparison.
    std::string text(const std::string& path) {
        SceneObject* o = engine_->persistentScene().find(path);
        Text* t = o ? o->getComponentInChildren<Text>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }
    // The node's rectangle in screen pixels.
    ScreenRect pixels(const UiNode& n) {
        glm::vec2 mn, mx;
        n.bounds(mn, mx);
        const UiLayout& l = ui_->layout();
        // The bounds are in the canvas's own units, so both corners are converted before the size
        // is taken. Screen y grows upwards: the result's y is the lower edge.
        mn = l.toScreen(n.canvas, mn);
        mx = l.toScreen(n.canvas, mx);
        return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
    }
    // Press and release fall in separate frames, so that the game sees a touch begin before it
    // ends. Both calls must use the same id to be one touch.
    void tap(glm::vec2 p) {
        input().touchDown(50, p);
        frames(1);
        input().touchUp(50, p);
        frames(1);
    }

    // Loads a test ad of the format and shows it once loaded; counts its rewards and closes.
    void showAd(AdFormat format) {
        // Subscribes before the ad is shown, so that no close can be missed.
        auto shown = [this](FullScreenAd& ad) {
            ad.onAdFullScreenContentClosed.set([this] { ++closed_; });
        };
        if (format == AdFormat::Rewarded)
            RewardedAd::load(ads(), "unit-r", {},
                             [this, shown](std::shared_ptr<RewardedAd> ad, auto) {
                                 // The load callback passes the rest to the main thread. The
                                 // lambda holds the shared pointer by value, which keeps the ad
                                 // alive until it runs.
                                 ads().runOnMainThread([this, ad, shown] {
                                     shown(*ad);
                                     ad->show([this](const Reward& r) { rewards_ += r.amount; });
                                 });
                             });
        else if (format == AdFormat::Interstitial)
            InterstitialAd::load(ads(), "unit-i", {},
                                 [this, shown](std::shared_ptr<InterstitialAd> ad, auto) {
                                     ads().runOnMainThread([ad, shown] {
                                         shown(*ad);
                                         ad->show();
                                     });
                                 });
        else
            AppOpenAd::load(ads(), "unit-a", {},
                            [this, shown](std::shared_ptr<AppOpenAd> ad, auto) {
                                ads().runOnMainThread([ad, shown] {
                                    shown(*ad);
                                    ad->show();
                                });
                            });
        // Loading takes time, so this runs up to 120 frames, and stops as soon as the SDK reports
        // an ad on screen. The overlay may not have drawn it yet, which is why tests run one more
        // frame.
        for (int i = 0; i < 120 && !ads().fullScreen(); ++i) frames(1);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(ads().fullScreen().has_value()) << "the test ad did not show";
    }

    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<ScenarioRunner> runner_;
    // These pointers refer to objects the engine owns. start() replaces them, so copies taken
    // before it are no longer valid.
    UiModule* ui_ = nullptr;
    ServiceOverlayModule* overlay_ = nullptr;
    Button* gameButton_ = nullptr;
    GameInputReader* reader_ = nullptr;
    int gameClicks_ = 0;
    // Atomic because the SDK's callbacks may add to these from another thread while the test reads
    // them.
    std::atomic<double> rewards_{0};
    std::atomic<int> closed_{0};
};

const std::string kAd = "/ServiceOverlay/FullScreenAd";

TEST_F(Overlay, NothingIsDrawnWhileNoServiceShowsAnything) {
    frames(30);
    EXPECT_EQ(drawn("/ServiceOverlay"), nullptr);
    // A default cover is not modal and claims no area, so touches go to the game.
    EXPECT_EQ(input().cover(), InputCover{});
    // The middle of the 540 by 1170 screen. The tap must reach both the game's button and its
    // Input.
    tap({270, 585});
    EXPECT_EQ(gameClicks_, 1);
    EXPECT_EQ(reader_->began, 1);
}

TEST_F(Overlay, ARewardedTestAdCountsDownThenShowsItsCloseButtonAndEarnsTheReward) {
    showAd(AdFormat::Rewarded);
    frames(1);
    const UiNode* ad = drawn(kAd);
    ASSERT_NE(ad, nullptr);
    EXPECT_FLOAT_EQ(ad->alpha, 1.0f);
    // It covers the whole screen, opaque.
    ScreenRect r = pixels(*ad);
    EXPECT_FLOAT_EQ(r.width, 540);
    EXPECT_FLOAT_EQ(r.height, 1170);
    EXPECT_FLOAT_EQ(engine_->persistentScene().find(kAd)->getComponent<Image>()->color.a, 1.0f);
    EXPECT_EQ(text(kAd + "/Badge"), "Test Ad");
    EXPECT_EQ(text(kAd + "/Format"), "Rewarded");
    EXPECT_EQ(text(kAd + "/Countdown"), "10");
    EXPECT_NE(drawn(kAd + "/Skip"), nullptr);
    EXPECT_EQ(drawn(kAd + "/Close"), nullptr);
    // The number follows the time left.
    seconds(3.0);
    // A little over 3 of the 10 seconds have passed. The number rounds up, so just under 7 seconds
    // left reads 7.
    EXPECT_EQ(text(kAd + "/Countdown"), "7");
    // Now about 9.5 seconds are gone. The last half second still reads 1, and the ad cannot be
    // closed yet.
    seconds(6.5);
    EXPECT_EQ(text(kAd + "/Countdown"), "1");
    EXPECT_EQ(drawn(kAd + "/Close"), nullptr);
    EXPECT_EQ(rewards_, 0);
    // Brings the total just past 10 seconds, which ends the countdown.
    seconds(0.6);
    // Over: the close button where the number was, no skipping; the reward comes from the
    // SDK's thread after its latency.
    EXPECT_EQ(drawn(kAd + "/Countdown"), nullptr);
    EXPECT_EQ(drawn(kAd + "/Skip"), nullptr);
    const UiNode* close = drawn(kAd + "/Close");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(text(kAd + "/Close"), "×");
    EXPECT_FLOAT_EQ(close->alpha, 1.0f);
    seconds(0.6);
    EXPECT_EQ(rewards_, 10);
    // Its close button closes it in the SDK, and the overlay goes.
    steps(R"([{"click": "/ServiceOverlay/FullScreenAd/Close"}])");
    EXPECT_FALSE(ads().fullScreen().has_value());
    // The SDK drops the ad at the click, but its closed callback needs some time to arrive.
    seconds(0.6);
    EXPECT_EQ(closed_, 1);
    // Closing must not pay the reward a second time.
    EXPECT_EQ(rewards_, 10);
    EXPECT_EQ(drawn(kAd), nullptr);
    EXPECT_EQ(drawn("/ServiceOverlay"), nullptr);
    EXPECT_FALSE(input().cover().modal);
}

TEST_F(Overlay, ARewardedAdSkippedDuringItsCountdownEarnsNothing) {
    showAd(AdFormat::Rewarded);
    seconds(4);
    EXPECT_EQ(text(kAd + "/Skip"), "Skip (no reward)");
    steps(R"([{"click": "/ServiceOverlay/FullScreenAd/Skip"}])");
    EXPECT_FALSE(ads().fullScreen().has_value());
    // Only 6 seconds of the countdown were left, so 12 would also bring out a reward that came
    // late. Skipping still counts as closing the ad.
    seconds(12);
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(rewards_, 0);
    EXPECT_EQ(drawn(kAd), nullptr);
}

TEST_F(Overlay, EachFullScreenFormatIsLabelledWithItsNameAndCountdown) {
    struct Case {
        AdFormat format;
        const char* name;
        const char* first;  // the countdown's first number
        double seconds;
        bool skip;
    } cases[] = {
        {AdFormat::Interstitial, "Interstitial", "5", 5, false},
        {AdFormat::Rewarded, "Rewarded", "10", 10, true},
        {AdFormat::AppOpen, "App open", "3", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine for each format, so no ad or cover is left from the case before.
        start();
        showAd(c.format);
        frames(1);
        EXPECT_EQ(text(kAd + "/Badge"), "Test Ad");
        EXPECT_EQ(text(kAd + "/Format"), c.name);
        EXPECT_EQ(text(kAd + "/Countdown"), c.first);
        EXPECT_EQ(drawn(kAd + "/Skip") != nullptr, c.skip);
        // Closing is refused until the countdown ends: no close button to press.
        std::string message;
        // The runner returns 1 for a failed step and counts steps from 0. The button's object
        // already exists but is inactive, hence "not active" in the message.
        EXPECT_EQ(failingSteps(R"([{"click": "/ServiceOverlay/FullScreenAd/Close"}])", message), 1);
        EXPECT_EQ(message, "step 0: /ServiceOverlay/FullScreenAd/Close is not active");
        // Some frames have passed since the ad appeared, so waiting the full length surely takes
        // the countdown past its end.
        seconds(c.seconds);
        EXPECT_NE(drawn(kAd + "/Close"), nullptr);
        steps(R"([{"click": "/ServiceOverlay/FullScreenAd/Close"}])");
        EXPECT_FALSE(ads().fullScreen().has_value());
    }
}

TEST_F(Overlay, AFullScreenAdTakesEveryTouchAndPressFromTheGame) {
    // A key held since before the ad is still let go in the game.
    input().gameButton(0, true);
    frames(1);
    EXPECT_EQ(reader_->keyDowns, 1);
    showAd(AdFormat::Interstitial);
    frames(1);
    EXPECT_TRUE(input().cover().modal);
    // The press came before the ad, so its release must get through even under a modal cover;
    // otherwise the game would think the key is still held.
    input().gameButton(0, false);
    frames(1);
    EXPECT_EQ(reader_->keyUps, 1);
    int began = reader_->began;
    tap({270, 585});
    tap({20, 20});
    // This press begins under the ad, so neither it nor its release may reach the game: both
    // totals stay at 1.
    input().gameButton(0, true);
    frames(1);
    input().gameButton(0, false);
    frames(1);
    // Neither the game's UI nor its Input saw them; the UI knows the touches were the ad's.
    EXPECT_EQ(gameClicks_, 0);
    EXPECT_EQ(reader_->began, began);
    EXPECT_EQ(reader_->keyDowns, 1);
    EXPECT_EQ(reader_->keyUps, 1);
    std::string message;
    EXPECT_EQ(failingSteps(R"([{"click": "/GameCanvas/Everywhere"}])", message), 1);
    // rfind from position 0 tests how the message starts, and leaves open what follows the
    // covering object's path.
    EXPECT_EQ(message.rfind("step 0: /GameCanvas/Everywhere is covered by " + kAd, 0), 0u)
        << message;
    // A touch that began on the ad stays the ad's after it goes.
    ads().finishCountdown();
    // The countdown was ended by hand instead of waiting for it; this frame brings up the close
    // button.
    frames(1);
    SceneObject* close = engine_->persistentScene().find(kAd + "/Close");
    const UiNode* closeNode = ui_->layout().node(close);
    ASSERT_NE(closeNode, nullptr);
    // Touches are given in screen pixels, so the node's centre is converted from canvas units
    // first.
    glm::vec2 c = ui_->layout().toScreen(closeNode->canvas, closeNode->center());
    input().touchDown(60, c);
    frames(1);
    input().touchUp(60, c);
    // The release closes the ad. The second frame would show a touch that leaked to the game once
    // the cover had gone.
    frames(2);
    EXPECT_FALSE(ads().fullScreen().has_value());
    EXPECT_EQ(reader_->began, began);
    EXPECT_EQ(gameClicks_, 0);
    // Afterwards the game has its touches back.
    tap({270, 585});
    EXPECT_EQ(gameClicks_, 1);
    EXPECT_EQ(reader_->began, began + 1);
}

TEST_F(Overlay, TheBannerStripIsTheSdksPixelHeightAtTheBottom) {
    struct Case {
        // The rows hold no expected height, because the strip is compared with what the SDK's view
        // reports. The first two are both 360 dp wide: 540 / 1.5 and 1080 / 3.
        int width, height, insetBottom;
    } cases[] = {
        {540, 1170, 0},    // 1.5 px per dp: 56 dp, 84 px
        {1080, 2340, 0},   // 3 px per dp
        {1080, 2340, 63},  // above a home bar
        {1536, 2048, 0},   // a tablet: 90 dp
        {720, 1280, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        start(c.width, c.height, {}, 0, c.insetBottom);
        auto view = ads().createBannerView("unit-b", AdSize{AdSize::kFullWidth, 0, true},
                                           AdPosition::Bottom);
        view->loadAd();
        // Gives the simulated load time to finish before the strip is looked up.
        seconds(1);
        ASSERT_EQ(ads().banners().size(), 1u);
        const UiNode* n = drawn("/ServiceOverlay/Banners/Banner");
        ASSERT_NE(n, nullptr);
        ScreenRect r = pixels(*n);
        EXPECT_NEAR(r.height, view->heightInPixels(), 1e-3);
        EXPECT_NEAR(r.width, view->widthInPixels(), 1e-3);
        EXPECT_NEAR(r.width, float(c.width), 1e-3);
        EXPECT_NEAR(r.x, 0, 1e-3);
        // Measured from the bottom, the strip begins where the inset ends: at 63 px with the home
        // bar, otherwise at 0.
        EXPECT_NEAR(r.y, float(c.insetBottom), 1e-3);
        EXPECT_EQ(text("/ServiceOverlay/Banners/Banner"), "Test Ad: Banner");
        EXPECT_FLOAT_EQ(n->alpha, 1.0f);
        // Not modal: a touch on the strip is the banner's, one above it the game's.
        EXPECT_FALSE(input().cover().modal);
        int began = reader_->began;
        // The middle of the strip: with a height of 84 px and no inset, this is y = 42.
        tap({float(c.width) / 2, float(c.insetBottom) + view->heightInPixels() / 2});
        EXPECT_EQ(reader_->began, began);
        EXPECT_EQ(gameClicks_, 0);
        // Two pixels above the strip, y = 86 in that case, the touch belongs to the game again.
        tap({float(c.width) / 2, float(c.insetBottom) + view->heightInPixels() + 2});
        EXPECT_EQ(reader_->began, began + 1);
        EXPECT_EQ(gameClicks_, 1);
        // Hidden, it goes from the screen and gives the touches back.
        view->hide();
        frames(1);
        EXPECT_EQ(drawn("/ServiceOverlay/Banners/Banner"), nullptr);
        // A banner claims its own rectangle instead of the whole screen; a list without areas
        // leaves the game uncovered.
        EXPECT_TRUE(input().cover().areas.empty());
        view->destroy();
    }
}

TEST_F(Overlay, TheConsentFormsButtonsAnswerTheSdk) {
    struct Case {
        const char* button;
        ConsentAnswer answer;
    } cases[] = {{"Accept", ConsentAnswer::Granted}, {"Decline", ConsentAnswer::Denied}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        start();
        // Both cases run on the same data directory, so the second must not start with the first
        // one's answer.
        ConsentSdk::of(*engine_).reset();
        // The first step asks for the form, the second runs on until the SDK reports it as
        // showing.
        steps(R"([{"show": "consent"}, {"until": {"get": "consent:form", "equals": true}}])");
        frames(1);
        const std::string form = "/ServiceOverlay/ConsentForm";
        const UiNode* n = drawn(form);
        ASSERT_NE(n, nullptr);
        EXPECT_FLOAT_EQ(n->alpha, 1.0f);
        EXPECT_EQ(text(form + "/Title"), "Your privacy");
        EXPECT_NE(text(form + "/Message").find("If you decline, no ads are requested."),
                  std::string::npos);
        EXPECT_EQ(text(form + "/Accept"), "Accept");
        EXPECT_EQ(text(form + "/Decline"), "Decline");
        EXPECT_TRUE(input().cover().modal) << "the game waits for the answer";
        // The game is dimmed, not hidden.
        EXPECT_LT(engine_->persistentScene().find(form)->getComponent<Image>()->color.a, 1.0f);
        int began = reader_->began;
        // A tap in the corner, outside the buttons, must not reach the game behind the dimmed
        // background.
        tap({20, 20});
        EXPECT_EQ(reader_->began, began);
        EXPECT_EQ(gameClicks_, 0);
        // Builds the step from the case, for example a click on
        // /ServiceOverlay/ConsentForm/Accept.
        steps(("[{\"click\": \"" + form + "/" + c.button + "\"}]").c_str());
        EXPECT_EQ(ConsentSdk::of(*engine_).answer(), c.answer);
        EXPECT_FALSE(ConsentSdk::of(*engine_).formShowing());
        EXPECT_EQ(drawn(form), nullptr);
    }
}

TEST_F(Overlay, TheReviewPromptRatesOrIsDismissed) {
    struct Case {
        const char* button;
        const char* record;
    } cases[] = {{"Star1", "rated 1"}, {"Star4", "rated 4"}, {"NotNow", "dismissed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        start();
        steps(R"([{"show": "review"}, {"until": {"get": "review:prompt", "equals": true}}])");
        const std::string prompt = "/ServiceOverlay/ReviewPrompt";
        ASSERT_NE(drawn(prompt), nullptr);
        for (int i = 1; i <= 5; ++i)
            EXPECT_NE(drawn(prompt + "/Star" + std::to_string(i)), nullptr) << i;
        EXPECT_EQ(text(prompt + "/NotNow"), "Not now");
        EXPECT_TRUE(input().cover().modal);
        steps(("[{\"click\": \"" + prompt + "/" + c.button + "\"}]").c_str());
        EXPECT_FALSE(ReviewSdk::of(*engine_).promptShowing());
        // The last record is the one this click made, so "Star4" must have added "rated 4".
        EXPECT_EQ(ReviewSdk::of(*engine_).records().back().what, c.record);
        EXPECT_EQ(drawn(prompt), nullptr);
        EXPECT_FALSE(input().cover().modal);
    }
}

TEST_F(Overlay, TheAdInspectorListsTheFourFormatsAndTheirStates) {
    // With a fill of 0 an ad request fails with "No fill.", so the rows can show a failure as well
    // as formats not yet requested.
    ServiceSettings noFill;
    noFill.adsFill = 0;
    start(540, 1170, noFill);
    // The callback ignores the outcome, since the test reads it from the inspector's row. This is
    // the only format requested so far.
    RewardedAd::load(ads(), "unit-r", {}, [](auto, auto) {});
    steps(R"([{"show": "inspector"}, {"until": {"get": "ads:inspector", "equals": true}}])");
    frames(1);
    const std::string rows = "/ServiceOverlay/AdInspector/Rows/";
    struct Row {
        const char* node;
        const char* name;
        const char* state;
    } expected[] = {
        {"Banner", "Banner", "not requested"},
        {"Interstitial", "Interstitial", "not requested"},
        {"Rewarded", "Rewarded", "failed to load (No fill.)"},
        {"AppOpen", "App open", "not requested"},
    };
    for (const Row& r : expected) {
        EXPECT_EQ(text(rows + r.node + "/Name"), r.name);
        EXPECT_EQ(text(rows + r.node + "/State"), r.state);
    }
    EXPECT_EQ(text("/ServiceOverlay/AdInspector/Status"), "SDK started");
    // A small card at the top: the game keeps the rest of the screen.
    const UiNode* card = drawn("/ServiceOverlay/AdInspector");
    ASSERT_NE(card, nullptr);
    ScreenRect r = pixels(*card);
    // The card's upper edge lies 20 px below the top of the screen, at 1150.
    EXPECT_NEAR(r.y + r.height, 1170 - 20, 1e-3);
    EXPECT_LT(r.height, 1170 / 3.0f);
    EXPECT_FALSE(input().cover().modal);
    // The card is lower than 390 px and ends at 1150, so y = 300 is well below it and the tap is
    // the game's.
    tap({270, 300});
    EXPECT_EQ(gameClicks_, 1);
    int began = reader_->began;
    // This point is 20 px above the card's lower edge, so the card takes the touch.
    tap({r.x + r.width / 2, r.y + 20});
    EXPECT_EQ(reader_->began, began);
    EXPECT_EQ(gameClicks_, 1);
    // The states follow the SDK.
    auto view = ads().createBannerView("unit-b", AdSize::banner(), AdPosition::Bottom);
    frames(1);
    // Creating a view is not yet a request; the state changes only after loadAd() and the time its
    // answer takes.
    EXPECT_EQ(text(rows + "Banner/State"), "not requested");
    view->loadAd();
    seconds(1);
    EXPECT_EQ(text(rows + "Banner/State"), "failed to load (No fill.)");
    steps(R"([{"click": "/ServiceOverlay/AdInspector/Close"}])");
    EXPECT_FALSE(ads().inspector().open);
    EXPECT_EQ(drawn("/ServiceOverlay/AdInspector"), nullptr);
}

TEST_F(Overlay, TheCornerButtonsKeepClearOfTheTopInset) {
    start(1080, 2340, {}, 120, 0);
    showAd(AdFormat::Rewarded);
    frames(1);
    for (const char* corner : {"/Countdown", "/Skip"}) {
        const UiNode* n = drawn(kAd + corner);
        ASSERT_NE(n, nullptr) << corner;
        ScreenRect r = pixels(*n);
        // The upper edge must stay at or below 2340 - 120 = 2220, out of the inset.
        EXPECT_LE(r.y + r.height, 2340 - 120) << corner;
    }
}

TEST_F(Overlay, TheOverlayIsMadeAgainIfThePersistentSceneLosesIt) {
    showAd(AdFormat::Interstitial);
    frames(1);
    ASSERT_NE(overlay_->root(), nullptr);
    // Only the drawn objects are destroyed. The ad is still up in the SDK, and from that state the
    // overlay has to build itself again.
    overlay_->root()->destroy();
    frames(2);
    ASSERT_NE(drawn(kAd), nullptr);
    EXPECT_EQ(text(kAd + "/Format"), "Interstitial");
}

}  // namespace
