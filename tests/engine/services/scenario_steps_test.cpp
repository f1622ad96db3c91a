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

class ServiceSteps : public ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        start();
    }
    int run(const json& steps, std::string& message) {
        ScenarioRunner runner(engine());
        addServiceScenarioSteps(runner);
        return runner.run(json{{"steps", steps}}, message);
    }
};

TEST_F(ServiceSteps, AnswerTheConsentFormFinishAnAdAndDumpTheAnalytics) {
    consent().requestConsentInfoUpdate(
        {true}, [this](auto) { consent().loadAndShowConsentFormIfRequired([](auto) {}); });
    InterstitialAd::load(ads(), "unit", {}, [this](std::shared_ptr<InterstitialAd> ad, auto) {
        ads().runOnMainThread([ad] { ad->show(); });
    });
    analytics().checkAndFixDependencies([this](DependencyStatus) {
        analytics().logEvent(analytics::kEventLevelStart,
                             {{analytics::kParameterLevelName, std::string("TIME_WAIT")}});
    });
    std::string message;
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
    ScenarioRunner runner(engine());
    addServiceScenarioSteps(runner);
    json dump = runner.dump();
    ASSERT_TRUE(dump.contains("analytics"));
    ASSERT_EQ(dump["analytics"].size(), 1u);
    EXPECT_EQ(dump["analytics"][0]["event"], "level_start");
    EXPECT_EQ(dump["analytics"][0]["params"], json({{"level_name", "TIME_WAIT"}}));
}

TEST_F(ServiceSteps, AStepForSomethingThatNeverShowsFailsWithOneLine) {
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
