// Analytics: reports dropped until the SDK's dependency check answers, never enabled when it
// fails, each event of its predefined kind with the game's texts, and the report at quit.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "game/AppEndingManager.h"
#include "services_scene.h"

namespace {

using adstest::ServicesScene;
using game::AnalyticsManager;

// The tests call the static report methods of AnalyticsManager and compare what the simulated SDK
// recorded, by event name and parameter text. Reports go out only while the static runOn is true;
// start() clears it and the answered dependency check sets it, so the tests wait for it before
// they report. The first test instead looks at the time before that answer.
class Analytics : public ServicesScene {};

// Comparing the whole JSON text makes key order and value types count: a value of 4 does not match
// "4".
std::string paramsOf(const engine::AnalyticsEvent& ev) {
    return ev.params.dump();
}

TEST_F(Analytics, ReportsAreDroppedUntilTheCheckAnswersAndNeverEnabledWhenItFails) {
    struct Case {
        bool available;
        std::size_t events;
        std::string log;
    } cases[] = {
        {true, 1, ""},
        {false, 0, "Could not resolve all analytics dependencies: UnavailableMissing\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available);
        engine::ServiceSettings s = adstest::granted();
        s.analyticsAvailable = c.available;
        start(s);
        // Capturing begins before the first frame so that the failure message cannot be missed.
        testing::internal::CaptureStderr();
        frames(1);  // the check is asked for on the first frame
        // Sent while the check is unanswered. It must be lost, not queued: even when analytics is
        // available, one event arrives, the one named "after".
        AnalyticsManager::OnLogOutSelectStageInfo(AnalyticsManager::SELECT_MODE_FREE_STAGE,
                                                  "before");
        frames(120);
        EXPECT_EQ(AnalyticsManager::runOn, c.available);
        AnalyticsManager::OnLogOutSelectStageInfo(AnalyticsManager::SELECT_MODE_FREE_STAGE,
                                                  "after");
        frames(1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.log);
        const auto events = analytics().events();
        ASSERT_EQ(events.size(), c.events);
        if (c.available) {
            EXPECT_EQ(paramsOf(events[0]), R"({"content_type":"FREE_STAGE","item_id":"after"})");
        }
    }
}

TEST_F(Analytics, EachReportIsOneEventOfItsKindWithTheGamesTexts) {
    start();
    ASSERT_TRUE(waitFor([] { return AnalyticsManager::runOn; }));
    AnalyticsManager::OnLogOutSelectStageInfo(AnalyticsManager::SELECT_MODE_COLLECTION,
                                              "collection");
    AnalyticsManager::OnLogOutGetItemInfo("METAL_TYRANNO_GIANT_CLAW");
    AnalyticsManager::OnLogOutGetCoinInfo(AnalyticsManager::COIN_GET_AD_WATCH);
    AnalyticsManager::OnLogOutStageEndInfo("toy_box", 4, false);
    // The last argument alters the name sent: true turns "toy_box" into "toy_box_get", false
    // leaves it as it is.
    AnalyticsManager::OnLogOutStageEndInfo("toy_box", 3, true);
    const struct {
        const char* name;
        const char* params;
    } expected[] = {
        {"select_content", R"({"content_type":"COLLECTION","item_id":"collection"})"},
        {"unlock_achievement", R"({"achievement_id":"METAL_TYRANNO_GIANT_CLAW"})"},
        {"level_start", R"({"level_name":"AD_WATCH"})"},
        {"earn_virtual_currency", R"({"virtual_currency_name":"toy_box","value":4})"},
        {"earn_virtual_currency", R"({"virtual_currency_name":"toy_box_get","value":3})"},
    };
    const auto events = analytics().events();
    // Must stop the test on a mismatch, because the loop below indexes `expected` by the number of
    // recorded events.
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].name, expected[i].name);
        EXPECT_EQ(paramsOf(events[i]), expected[i].params);
    }
}

TEST_F(Analytics, QuittingReportsTheCoinsSpentInTheRun) {
    // A run without spending is reported as well, with the value 0.
    for (int spent : {12, 0}) {
        SCOPED_TRACE(spent);
        start();
        ASSERT_TRUE(waitFor([] { return AnalyticsManager::runOn; }));
        // Set after start(), which resets the counter to 0.
        game::MenuManager::allUseCoinCount = spent;
        // Quitting is requested before run(), so that the loop ends and the report at quit is
        // sent.
        e().requestQuit();
        e().run();
        const auto events = analytics().events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].name, "earn_virtual_currency");
        EXPECT_EQ(paramsOf(events[0]),
                  R"({"virtual_currency_name":"app_end","value":)" + std::to_string(spent) + "}");
    }
}

TEST_F(Analytics, TheMessagingHandlersEndWithTheirManager) {
    start();
    ASSERT_TRUE(waitFor([] { return AnalyticsManager::runOn; }));
    EXPECT_EQ(analytics().subscriptions(), 2u);
    engine::PushMessage m;
    m.title = "hello";
    // Delivered while the handlers are subscribed, so they run once with a live manager.
    analytics().deliverMessage(m);
    frames(60);
    // Analytics sits on the same object as the ad manager, so destroying that object ends both.
    game::AdManager::instance->object().destroy();
    frames(1);
    // Both subscriptions must be gone, or a later message would reach a handler whose manager no
    // longer exists.
    EXPECT_EQ(analytics().subscriptions(), 0u);
    // Logging stays on for the run.
    EXPECT_TRUE(AnalyticsManager::runOn);
}

}  // namespace
