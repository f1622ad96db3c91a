// The scenario runner answers what the services put on screen.
#include <gtest/gtest.h>

#include <atomic>

#include "engine/harness/scenario.h"
#include "engine/platform/services_scenario.h"
#include "services_fixture.h"

using namespace engine;
using nlohmann::json;
using services_test::ServicesTest;

namespace {

// Runs scenario steps against live services. The engine is started in SetUp(), so the tests can
// set requests going before the first step.
class ServiceSteps : public ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        start();
    }
    // Each call gets a new runner and has to register the service steps on it. The result is 0
    // when all steps pass and 1 when one fails, with the reason in message.
    int run(const json& steps, std::string& message) {
        ScenarioRunner runner(engine());
        addServiceScenarioSteps(runner);
        return runner.run(json{{"steps", steps}}, message);
    }
};

TEST_F(ServiceSteps, AnswerTheConsentFormFinishAnAdAndDumpTheAnalytics) {
    // The form, the ad and the analytics check are all set going here without waiting. Their
    // answers come in while the runner passes through its steps.
    consent().requestConsentInfoUpdate(
        {true}, [this](auto) { consent().loadAndShowConsentFormIfRequired([](auto) {}); });
    InterstitialAd::load(ads(), "unit", {}, [this](std::shared_ptr<InterstitialAd> ad, auto) {
        // The lambda holds the shared pointer, so the ad lives on after the load callback has
        // returned and until show() runs on the main thread.
        ads().runOnMainThread([ad] { ad->show(); });
    });
    analytics().checkAndFixDependencies([this](DependencyStatus) {
        analytics().logEvent(analytics::kEventLevelStart,
                             {{analytics::kParameterLevelName, std::string("TIME_WAIT")}});
    });
    std::string message;
    // The order matters: the form is answered first, then "until" allows up to 5 seconds for the
    // ad to appear. The countdown is read while the ad is up, and finishing must leave nothing
    // showing.
    int status = run(json::parse(R"([
        {"consent": "accept"},
        {"expect": {"get": "consent:answer", "equals": "granted"}},
        {"until": {"get": "ads:showing", "equals": "Interstitial"}, "timeout": 5},
        {"expect": {"get": "ads:countdown", "min": 1}},
        {"ad": "finish"},
        {"expect": {"get": "ads:showing", "equals": null}},
        {"expect": {"get": "network:online", "equals": true}}
    ])"),
                     message);
    EXPECT_EQ(status, 0) << message;
    // A second runner that ran no steps: its dump must take the event from the service, not from
    // what an earlier runner remembered.
    ScenarioRunner runner(engine());
    addServiceScenarioSteps(runner);
    json dump = runner.dump();
    ASSERT_TRUE(dump.contains("analytics"));
    ASSERT_EQ(dump["analytics"].size(), 1u);
    EXPECT_EQ(dump["analytics"][0]["event"], "level_start");
    EXPECT_EQ(dump["analytics"][0]["params"], json({{"level_name", "TIME_WAIT"}}));
}

TEST_F(ServiceSteps, AStepForSomethingThatNeverShowsFailsWithOneLine) {
    // The first three steps are well formed and fail when their timeout has passed; the last two
    // are refused for their value. The timeout is repeated in the message as given, so 0.5 reads
    // "0.5 s".
    struct Case {
        const char* step;
        const char* message;
    } cases[] = {
        {R"({"consent": "accept", "timeout": 1})",
         "step 0: the consent form did not show within 1 s"},
        {R"({"ad": "finish", "timeout": 0.5})",
         "step 0: a full-screen ad did not show within 0.5 s"},
        {R"({"review": "dismiss", "timeout": 1})",
         "step 0: the review prompt did not show within 1 s"},
        {R"({"review": 9})", "step 0: review expects \"dismiss\" or stars 1..5, found 9"},
        {R"({"ad": "watch"})", "step 0: ad expects finish|skip|close|click, found \"watch\""},
    };
    for (auto& c : cases) {
        std::string message;
        EXPECT_EQ(run(json::array({json::parse(c.step)}), message), 1) << c.step;
        EXPECT_EQ(message, c.message);
    }
}

}  // namespace

namespace {

class ServiceControlSteps : public ServicesTest {
  protected:
    // Loads one ad of the format and runs frames until its answer came; true when it filled.
    template <class Ad>
    bool loadFills() {
        // Three states: -1 while no answer has come, 0 for a load without an ad and 1 for a filled
        // one. It is atomic because the callback may run on another thread.
        std::atomic<int> answer{-1};
        Ad::load(ads(), "unit", {}, [&answer](std::shared_ptr<Ad> ad, std::optional<AdError>) {
            answer = ad ? 1 : 0;
        });
        // Stops at the first answer, or after 600 frames, when the expectation below reports the
        // silence.
        for (int i = 0; i < 600 && answer < 0; ++i) frames(1);
        EXPECT_GE(answer.load(), 0) << "the load never answered";
        return answer == 1;
    }

    int run(const json& steps, std::string& message) {
        ScenarioRunner runner(engine());
        addServiceScenarioSteps(runner);
        return runner.run(json{{"steps", steps}}, message);
    }
};

TEST_F(ServiceControlSteps, NextLoadAnswersAheadOfTheFillRateOnceEach) {
    ServiceSettings s;
    // At a fill rate of 0 no load fills by itself, so a success below can only come from the
    // queue.
    s.adsFill = 0;
    start(s);
    std::string message;
    // Answers are queued by format and add up over steps: interstitial holds one fill, rewarded
    // holds a fill and then a failure.
    ASSERT_EQ(run(json::parse(R"([{"next_load": {"interstitial": "fill", "rewarded": "fill"}},
                                  {"next_load": {"rewarded": "fail"}}])"),
                  message),
              0)
        << message;
    EXPECT_TRUE(loadFills<InterstitialAd>());
    // The single queued answer was used up by the load before, so this one falls back to the rate
    // of 0.
    EXPECT_FALSE(loadFills<InterstitialAd>()) << "then the fill rate again";
    EXPECT_TRUE(loadFills<RewardedAd>());
    EXPECT_FALSE(loadFills<RewardedAd>()) << "the queued failure";
    // An unknown format, an unknown answer and an array in place of an object: each must fail with
    // a message that starts with the step's name.
    for (const char* bad : {R"({"next_load": {"poster": "fill"}})",
                            R"({"next_load": {"banner": "yes"}})", R"({"next_load": []})"}) {
        EXPECT_EQ(run(json::array({json::parse(bad)}), message), 1) << bad;
        EXPECT_EQ(message.rfind("step 0: next_load", 0), 0u) << message;
    }
}

TEST_F(ServiceControlSteps, TheRewardNoticeComesTheGivenTimeBeforeOrAfterTheClosedNotice) {
    // The sign picks the order: -0.5 puts the reward half a second before the closed notice, 0.5
    // half a second after it.
    for (double offset : {-0.5, 0.5}) {
        ServiceSettings s;
        s.adsLatency = 0.1;
        s.rewardedSeconds = 1;
        start(s);
        std::string message;
        ASSERT_EQ(run(json::array({json{{"reward_notice", offset}}}), message), 0) << message;
        std::shared_ptr<RewardedAd> ad;
        RewardedAd::load(ads(), "unit", {}, [&](std::shared_ptr<RewardedAd> a, auto) {
            // The pointer is assigned on the main thread, the same one that polls it in the loop
            // below, so it needs no lock.
            ads().runOnMainThread([&ad, a] { ad = a; });
        });
        for (int i = 0; i < 120 && !ad; ++i) frames(1);
        ASSERT_TRUE(ad);
        // Guards order, which the notices append to while the test reads it from the main thread.
        std::mutex m;
        std::vector<std::string> order;
        ad->onAdFullScreenContentClosed.set([&] {
            std::lock_guard lock(m);
            order.push_back("closed");
        });
        ad->show([&](const Reward&) {
            std::lock_guard lock(m);
            order.push_back("reward");
        });
        // Longer than the ad's 1 second, so its time is up and yet no notice may have come: both
        // wait for the close, even with a negative offset.
        seconds(1.2);
        {
            std::lock_guard lock(m);
            EXPECT_TRUE(order.empty()) << "nothing before the close";
        }
        ASSERT_TRUE(ads().closeFullScreen());
        // The notices are 0.5 s apart, so 0.3 s after the close exactly one has arrived. The
        // further second below is ample for the other.
        seconds(0.3);
        {
            std::lock_guard lock(m);
            EXPECT_EQ(order.size(), 1u) << offset << ": only the first notice yet";
        }
        seconds(1);
        std::lock_guard lock(m);
        EXPECT_EQ(order, (offset < 0 ? std::vector<std::string>{"reward", "closed"}
                                     : std::vector<std::string>{"closed", "reward"}))
            << offset;
    }
}

// Keeps each value passed to onPause(), in order of arrival, so that missing, repeated and swapped
// calls all show.
struct PauseRecorder : Component {
    std::vector<bool> pauses;
    void onPause(bool paused) override { pauses.push_back(paused); }
};

TEST_F(ServiceControlSteps, PauseAndOfflineStepsReachTheGameAndTheNetwork) {
    start();
    // The scene is made after start(), in the engine that run() hands to the runner. The raw
    // pointer is good while that scene stays in place.
    auto* rec = engine().resetScene("T").createObject("R")->addComponent<PauseRecorder>();
    std::string message;
    ASSERT_EQ(run(json::parse(R"([{"pause": true}, {"pause": false},
                                  {"offline": true},
                                  {"expect": {"get": "network:online", "equals": false}},
                                  {"offline": false},
                                  {"expect": {"get": "network:online", "equals": true}}])"),
                  message),
              0)
        << message;
    // Exactly two calls: the offline steps that follow must not pause the component.
    EXPECT_EQ(rec->pauses, (std::vector<bool>{true, false}));
    // The text "yes" is not taken as true; the step wants a JSON boolean and fails with the value
    // it found.
    EXPECT_EQ(run(json::parse(R"([{"pause": "yes"}])"), message), 1);
    EXPECT_EQ(message, "step 0: pause expects true or false, found \"yes\"");
}

}  // namespace
