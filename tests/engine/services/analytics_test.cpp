/*
 * Drives the analytics service as a game would and checks what it keeps. Events go in through
 * logEvent() and come back two ways: from the database file through the sqlite3 command-line tool,
 * and through the service's own events(). The tests call start() and then check(), because events
 * logged before the dependency check has answered are refused. A second start() within a test acts
 * as the next run over the same stored file. The final test leaves events aside and follows push
 * notices from subscription to unsubscription.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "services_fixture.h"

using namespace engine;
using namespace engine::analytics;
using services_test::ServicesTest;

namespace {

// The sqlite3 tool's answer to a query on the file, as JSON rows.
nlohmann::json sqliteTool(const std::filesystem::path& db, const std::string& query) {
    // The shell sees the path in single quotes and the query in double quotes, so a path with a
    // single quote, or a query with a double quote, dollar sign or backquote, would break the
    // command.
    std::string cmd = "sqlite3 -json '" + db.string() + "' \"" + query + "\"";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return nullptr;
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // A failing tool or a rejected query yields null, which is not an array, so its output is
    // never parsed.
    if (::pclose(p) != 0) return nullptr;
    // The tool prints nothing at all when no row matches. Parsing that blank text would fail, so
    // it is turned into an empty array here.
    if (out.find_first_not_of(" \n") == std::string::npos) return nlohmann::json::array();
    // The last argument turns exceptions off: malformed output becomes a discarded value that
    // fails is_array().
    return nlohmann::json::parse(out, nullptr, false);
}

class Analytics : public ServicesTest {
  protected:
    // Starts the dependency check and runs frames until its callback has answered. The callback
    // works on another thread; it writes the plain status before the atomic done, so the status is
    // complete once the loop sees done.
    DependencyStatus check() {
        std::atomic<bool> done = false;
        std::atomic<bool> offMain = true;
        DependencyStatus status = DependencyStatus::Available;
        analytics().checkAndFixDependencies([&](DependencyStatus s) {
            if (onMain()) offMain = false;
            status = s;
            done = true;
        });
        while (!done) frames(1);
        EXPECT_TRUE(offMain);
        return status;
    }
    // The game's four events.
    void logTheFour() {
        analytics().logEvent(kEventSelectContent,
                             {{kParameterContentType, std::string("FREE_STAGE")},
                              {kParameterItemId, std::string("stage_3")}});
        analytics().logEvent(kEventUnlockAchievement,
                             {{kParameterAchievementId, std::string("METAL_TYRANNO_GIANT_CLAW")}});
        analytics().logEvent(kEventLevelStart, {{kParameterLevelName, std::string("AD_WATCH")}});
        // The one event with a number among its parameters: 12 must stay a JSON number in the
        // stored text, without quotes.
        analytics().logEvent(kEventEarnVirtualCurrency,
                             {{kParameterVirtualCurrencyName, std::string("app_end")},
                              {kParameterValue, std::int64_t(12)}});
    }
};

TEST_F(Analytics, EventsBeforeTheCheckAreDroppedThenEachIsARowTheSqliteToolReads) {
    start();
    EXPECT_EQ(analytics().dependencyStatus(), DependencyStatus::UnavailableOther);
    EXPECT_FALSE(analytics().logEvent(kEventLevelStart, {{kParameterLevelName, std::string("x")}}));
    EXPECT_EQ(check(), DependencyStatus::Available);
    logTheFour();

    // The path and table are those the service itself writes. Ordering by id gives the rows in the
    // order of logging.
    auto rows = sqliteTool(dir() / "analytics.sqlite3",
                           "SELECT id, time, name, params FROM events ORDER BY id");
    ASSERT_TRUE(rows.is_array()) << rows;
    ASSERT_EQ(rows.size(), 4u);
    std::vector<std::string> names, params;
    for (auto& r : rows) {
        names.push_back(r["name"]);
        params.push_back(r["params"]);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"select_content", "unlock_achievement",
                                               "level_start", "earn_virtual_currency"}));
    // The text is compared whole, so key order, the lack of spaces and the unquoted 12 are all
    // part of what is checked.
    EXPECT_EQ(params,
              (std::vector<std::string>{R"({"content_type":"FREE_STAGE","item_id":"stage_3"})",
                                        R"({"achievement_id":"METAL_TYRANNO_GIANT_CLAW"})",
                                        R"({"level_name":"AD_WATCH"})",
                                        R"({"virtual_currency_name":"app_end","value":12})"}));
    EXPECT_EQ(rows[0]["id"], 1);
    // Thirteen characters reach from the year to the hour, so minutes and seconds play no part.
    EXPECT_EQ(rows[0]["time"].get<std::string>().substr(0, 13), "2024-05-01T12");
    // The SDK reads back the same.
    auto events = analytics().events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[3].params["value"], 12);
}

TEST_F(Analytics, StoredEventsSurviveTheRunAndTheNextRunAppends) {
    start();
    check();
    logTheFour();
    start();
    // Read before check() in the new run: the four stored events are visible even while logging is
    // still off.
    EXPECT_EQ(analytics().events().size(), 4u);
    check();
    analytics().logEvent(kEventLevelStart, {{kParameterLevelName, std::string("TIME_WAIT")}});
    auto rows = sqliteTool(dir() / "analytics.sqlite3", "SELECT id, name FROM events");
    ASSERT_EQ(rows.size(), 5u);
    // Ids go on from the stored rows: four from the first run, so the new event gets 5.
    EXPECT_EQ(rows[4]["id"], 5);
}

TEST_F(Analytics, UnavailableDependenciesKeepLoggingOffAndNameTheStatus) {
    ServiceSettings s;
    s.analyticsAvailable = false;
    start(s);
    DependencyStatus st = check();
    EXPECT_EQ(st, DependencyStatus::UnavailableMissing);
    EXPECT_STREQ(dependencyStatusName(st), "UnavailableMissing");
    // check() has answered, but not with Available, so these four calls must leave nothing behind.
    logTheFour();
    EXPECT_TRUE(analytics().events().empty());
    EXPECT_EQ(sqliteTool(dir() / "analytics.sqlite3", "SELECT * FROM events").size(), 0u);
}

TEST_F(Analytics, NamesThePhoneSdkRefusesAreDroppedWithALogLine) {
    start();
    check();
    // One broken rule a row: an empty name, a leading digit, a space, a reserved prefix, 41
    // characters, and finally a good event name with a hyphen in its parameter name.
    struct Case {
        std::string event, param;
    } cases[] = {{"", "p"},
                 {"9lives", "p"},
                 {"has space", "p"},
                 {"firebase_x", "p"},
                 {std::string(41, 'a'), "p"},
                 {"ok_event", "bad-name"}};
    for (auto& c : cases) {
        // Captured anew for each case, so every refusal must write its own log line.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(analytics().logEvent(c.event, {{c.param, std::string("v")}})) << c.event;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("not allowed"), std::string::npos);
    }
    EXPECT_TRUE(analytics().events().empty());
    // The event name from the last refused case passes once its parameter name is good. A long
    // value is cut rather than refused: 150 characters go in and 100 are stored.
    EXPECT_TRUE(analytics().logEvent("ok_event", {{"p", std::string(150, 'x')}}));
    EXPECT_EQ(analytics().events()[0].params["p"].get<std::string>().size(), 100u);
}

TEST_F(Analytics, MessagingNotificationsReachSubscribersUntilTheyUnsubscribe) {
    start();
    std::atomic<int> tokens = 0, messages = 0;
    std::string token;
    // The string is written before the atomic counter goes up, so a test that has seen tokens at 1
    // can read token.
    auto t = analytics().subscribeTokenReceived([&](const std::string& tk) {
        token = tk;
        ++tokens;
    });
    auto m = analytics().subscribeMessageReceived([&](const PushMessage& msg) {
        EXPECT_EQ(msg.title, "Hello");
        ++messages;
    });
    // Both subscriptions exist before check() runs, so the token notice cannot go out ahead of its
    // subscriber.
    EXPECT_EQ(analytics().subscriptions(), 2u);
    check();
    seconds(1);
    EXPECT_EQ(tokens, 1);
    EXPECT_EQ(token, analytics().token());
    EXPECT_EQ(token.rfind("sim-token-", 0), 0u);
    analytics().deliverMessage({"sender", "m1", "Hello", "body", {}});
    seconds(1);
    EXPECT_EQ(messages, 1);
    analytics().unsubscribe(m);
    analytics().unsubscribe(t);
    EXPECT_EQ(analytics().subscriptions(), 0u);
    analytics().deliverMessage({"sender", "m2", "Hello", "body", {}});
    seconds(1);
    // Still 1 after the second delivery: m2 was sent with no subscriber left.
    EXPECT_EQ(messages, 1);
}

}  // namespace
