/*
 * Checks how lives, the refill moment, the review counter and the age year travel between the
 * game's static members and the settings store. Save tests change the statics and compare the
 * whole store; load tests fill the store, call the load and read the statics. The refill moment is
 * kept as text, so its parser and writer are tested on their own too. The last tests cover the
 * build switches that change what a load gives, with one case checked per program.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/storage/settings_store.h"
#include "game/DataManager.h"
#include "game/DebugManager.h"
#include "game/life_limit_text.h"
#include "tests/game/build_switches.h"
#include "tests/game/data/data_fixture.h"

namespace {

using engine::DateTime;
using engine::SettingsStore;
using game::AgeConfirmManager;
using game::DataManager;
using game::DebugManager;
using game::GameManager;
using Stored = std::map<std::string, SettingsStore::Value>;

class DataManagerTest : public data_test::DataTest {};

TEST_F(DataManagerTest, FreshStoreLoadsTheDefaultsAndWritesNothing) {
    // Values unlike the defaults, so the checks show that loading overwrites memory even when
    // nothing is stored.
    GameManager::lifeCount = 55;
    AgeConfirmManager::ad_able_yaer = 2001;
    DataManager::LoadData();
    EXPECT_EQ(GameManager::lifeCount, 10);
    EXPECT_EQ(GameManager::lifeRecoveryTime, DateTime::fromCivil(1980, 1, 1, 0, 0, 0));
    // This 0 is what the fixture's reset put in memory, not a default of the load; the next test
    // shows the difference.
    EXPECT_EQ(GameManager::reviewLateCount, 0);
    EXPECT_EQ(AgeConfirmManager::ad_able_yaer, -1);
    EXPECT_TRUE(store().all().empty());
}

TEST_F(DataManagerTest, ReviewCounterDefaultsToTheValueInMemory) {
    GameManager::reviewLateCount = 4;
    DataManager::LoadReviewRequest();
    EXPECT_EQ(GameManager::reviewLateCount, 4);
    // Once a value is stored it wins over the 4 in memory.
    store().setInt("REVIEW_COUNT", 2);
    DataManager::LoadReviewRequest();
    EXPECT_EQ(GameManager::reviewLateCount, 2);
}

// One save: change sets the statics, save writes them, and expected is the complete store
// afterwards.
struct SaveCase {
    const char* name;
    std::function<void()> change;
    void (*save)();
    Stored expected;
};

TEST_F(DataManagerTest, EachSaveWritesExactlyItsKeys) {
    const SaveCase cases[] = {
        {"coins",
         [] {
             GameManager::lifeCount = 3;
             GameManager::lifeRecoveryTime = DateTime::fromCivil(2024, 3, 3, 9, 5, 7);
         },
         &DataManager::SaveCoinInfo,
         {{"LIFE_COUNT", std::int64_t{3}}, {"LIFE_LIMIT", std::string("2024/03/03 09:05:07")}}},
        {"review",
         [] { GameManager::reviewLateCount = 6; },
         &DataManager::SaveReviewRequest,
         {{"REVIEW_COUNT", std::int64_t{6}}}},
        {"age year",
         [] { AgeConfirmManager::ad_able_yaer = 2019; },
         &DataManager::SaveAdYear,
         {{"MOLLIPOP_AD_YEAER", std::int64_t{2019}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine brings an empty store, so keys written by an earlier case cannot show up in
        // this one.
        makeEngine({});
        c.change();
        c.save();
        // Comparing the whole map catches an extra key as well as a wrong value. The stored type
        // counts too, which is why the expected numbers are spelled as std::int64_t.
        EXPECT_EQ(store().all(), c.expected);
    }
}

// One load: stored fills the store, then check reads only the statics the case is about, although
// LoadData reads them all.
struct LoadCase {
    const char* name;
    std::function<void(SettingsStore&)> stored;
    std::function<void()> check;
};

TEST_F(DataManagerTest, LoadsReadTheirKeys) {
    const LoadCase cases[] = {
        {"coins and refill",
         [](SettingsStore& s) {
             s.setInt("LIFE_COUNT", 0);
             s.setString("LIFE_LIMIT", "2030/12/31 23:59:58");
         },
         [] {
             EXPECT_EQ(GameManager::lifeCount, 0);
             EXPECT_EQ(GameManager::lifeRecoveryTime,
                       DateTime::fromCivil(2030, 12, 31, 23, 59, 58));
         }},
        {"coins without refill moment", [](SettingsStore& s) { s.setInt("LIFE_COUNT", 0); },
         [] {
             // Each key falls back on its own: a stored count is used even when the moment is
             // missing.
             EXPECT_EQ(GameManager::lifeCount, 0);
             EXPECT_EQ(GameManager::lifeRecoveryTime, DateTime::fromCivil(1980, 1, 1));
         }},
        {"empty refill text", [](SettingsStore& s) { s.setString("LIFE_LIMIT", ""); },
         [] { EXPECT_EQ(GameManager::lifeRecoveryTime, DateTime::fromCivil(1980, 1, 1)); }},
        {"unreadable refill text", [](SettingsStore& s) { s.setString("LIFE_LIMIT", "soon"); },
         [] { EXPECT_EQ(GameManager::lifeRecoveryTime, DateTime::fromCivil(1980, 1, 1)); }},
        {"out of range values are kept",
         [](SettingsStore& s) {
             // Loading does not clamp, so code that uses these values has to cope with a negative
             // count or a far year.
             s.setInt("LIFE_COUNT", -4);
             s.setInt("MOLLIPOP_AD_YEAER", 9999);
         },
         [] {
             EXPECT_EQ(GameManager::lifeCount, -4);
             EXPECT_EQ(AgeConfirmManager::ad_able_yaer, 9999);
         }},
        {"review and age year",
         [](SettingsStore& s) {
             s.setInt("REVIEW_COUNT", 7);
             s.setInt("MOLLIPOP_AD_YEAER", 2010);
         },
         [] {
             EXPECT_EQ(GameManager::reviewLateCount, 7);
             EXPECT_EQ(AgeConfirmManager::ad_able_yaer, 2010);
         }},
        {"a value of the other type reads as absent",
         [](SettingsStore& s) {
             // The text 5 is not converted to a number, nor is the number turned into a date, so
             // both keys give their defaults.
             s.setString("LIFE_COUNT", "5");
             s.setInt("LIFE_LIMIT", 20240303);
         },
         [] {
             EXPECT_EQ(GameManager::lifeCount, 10);
             EXPECT_EQ(GameManager::lifeRecoveryTime, DateTime::fromCivil(1980, 1, 1));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the store is renewed between cases. The statics still hold the last case's results,
        // so a default must really be written: the first case leaves a moment in 2030 and the
        // second expects 1980.
        makeEngine({});
        c.stored(store());
        DataManager::LoadData();
        c.check();
    }
}

TEST_F(DataManagerTest, RefillMomentRoundTripsToTheSecond) {
    GameManager::lifeCount = 2;
    // The text has whole seconds only. The extra 0.75 is cut off, not rounded, so 07.75 is written
    // as 07 and comes back as 07.
    GameManager::lifeRecoveryTime = DateTime::fromCivil(2024, 3, 3, 9, 5, 7).addSeconds(0.75);
    DataManager::SaveCoinInfo();
    EXPECT_EQ(store().getString("LIFE_LIMIT"), "2024/03/03 09:05:07");
    // Wipes memory, so that the values checked below can only have come from the store.
    GameManager::lifeRecoveryTime = DateTime::fromCivil(2000, 1, 1);
    GameManager::lifeCount = 0;
    DataManager::Load_LifeINfo();
    EXPECT_EQ(GameManager::lifeRecoveryTime, DateTime::fromCivil(2024, 3, 3, 9, 5, 7));
    EXPECT_EQ(GameManager::lifeCount, 2);
}

TEST(LifeLimitText, ParsesTheWrittenPatternAndShortFields) {
    struct Case {
        const char* text;
        std::optional<DateTime> expected;
    };
    // Fields may drop their leading zero, and the time may be left out, which means midnight. If a
    // time is given it needs all three fields after a single space, and nothing may follow it. The
    // date must exist: February 29 is accepted in 2024 but not in 2023, and hour 24 or minute 60
    // is refused. A five-digit year is refused as well.
    const Case cases[] = {
        {"2024/03/03 09:05:07", DateTime::fromCivil(2024, 3, 3, 9, 5, 7)},
        {"2024/3/3 9:5:7", DateTime::fromCivil(2024, 3, 3, 9, 5, 7)},
        {"1980/1/1", DateTime::fromCivil(1980, 1, 1)},
        {"2024/02/29 23:59:59", DateTime::fromCivil(2024, 2, 29, 23, 59, 59)},
        {"", std::nullopt},
        {"garbage", std::nullopt},
        {"2024-03-03 09:05:07", std::nullopt},
        {"2024/13/01", std::nullopt},
        {"2023/02/29", std::nullopt},
        {"2024/03/03 24:00:00", std::nullopt},
        {"2024/03/03 09:60:00", std::nullopt},
        {"2024/03/03 09:05", std::nullopt},
        {"2024/03/03 09:05:07 ", std::nullopt},
        {"2024/03/03T09:05:07", std::nullopt},
        {"12024/03/03", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(game::parseLifeLimit(c.text), c.expected) << c.text;
}

TEST(LifeLimitText, WritesZeroPaddedFields) {
    // A year below 1000 is padded to four digits.
    EXPECT_EQ(game::formatLifeLimit(DateTime::fromCivil(987, 1, 2, 3, 4, 5)),
              "0987/01/02 03:04:05");
    // Rounding the 0.9 up would carry through each field into 2025, so this shows that the
    // fraction is dropped.
    EXPECT_EQ(game::formatLifeLimit(DateTime::fromCivil(2024, 12, 31, 23, 59, 59).addSeconds(0.9)),
              "2024/12/31 23:59:59");
}

// This program links the shipped game.
TEST_F(DataManagerTest, EverySwitchIsOffInThisBuild) {
    // The fixed number makes adding or removing a switch fail here until this test is updated.
    EXPECT_EQ(DebugManager::switches.size(), 13u);
    for (const auto& s : DebugManager::switches) EXPECT_FALSE(*s.value) << s.name;
}

// The set holds the addresses of the switches that are on, so a case is matched by which flags
// they are and not by name.
struct SwitchCase {
    const char* name;
    std::set<const bool*> on;
    std::function<void()> check;
};

// Runs in the shipped game's program and in one program per case with the case's switches on
// (tests/CMakeLists.txt); each checks the case its build is.
TEST_F(DataManagerTest, BuildSwitchesChangeTheLoads) {
    const DateTime now = DateTime::fromCivil(2024, 3, 3, 9, 5, 7);
    const SwitchCase cases[] = {
        {"none",
         {},
         [] {
             EXPECT_EQ(GameManager::lifeCount, 37);
             EXPECT_EQ(GameManager::lifeRecoveryTime, DateTime::fromCivil(2024, 1, 2, 3, 4, 5));
             EXPECT_EQ(GameManager::reviewLateCount, 3);
         }},
        {"coin one", {&DebugManager::DEBUG_COIN_ONE}, [] { EXPECT_EQ(GameManager::lifeCount, 1); }},
        {"coin add",
         {&DebugManager::DEBUG_COIN_ADD},
         [] { EXPECT_EQ(GameManager::lifeCount, 10); }},
        {"coin one wins over coin add",
         {&DebugManager::DEBUG_COIN_ADD, &DebugManager::DEBUG_COIN_ONE},
         [] { EXPECT_EQ(GameManager::lifeCount, 1); }},
        {"coin zero",
         {&DebugManager::DEBUG_COIN_ZERO, &DebugManager::DEBUG_COIN_ONE},
         [now] {
             // The forced moment is 600 seconds after the engine's clock, 09:15:07, and not the
             // stored one. DEBUG_COIN_ONE is on as well, so this also shows that zero wins over
             // one.
             EXPECT_EQ(GameManager::lifeCount, 0);
             EXPECT_EQ(GameManager::lifeRecoveryTime, now.addSeconds(600));
         }},
        {"alternative store",
         {&DebugManager::ALT_STORE_MODE},
         [] {
             // Only the review counter is forced, from the stored 3 to 10; the lives still come
             // from the store.
             EXPECT_EQ(GameManager::reviewLateCount, 10);
             EXPECT_EQ(GameManager::lifeCount, 37);
         }},
    };
    // The sets must be equal, not just overlap, so a program with both coin add and coin one on
    // does not match the case for coin one alone.
    const SwitchCase* c = nullptr;
    for (const auto& k : cases)
        if (k.on == gametest::switchesOn()) c = &k;
    // A program built with a combination not listed above fails instead of passing without a
    // check.
    ASSERT_NE(c, nullptr) << "no case for the switches this program was built with";
    SCOPED_TRACE(c->name);
    engine::EngineConfig config;
    config.clockStart = now;
    // The clock is fixed through the configuration, so it has to be set before the engine is
    // built, and the store is filled after, since each engine starts with an empty one.
    makeEngine(config);
    // The stored 37 and 3 differ from the defaults and from the forced values, so a check can tell
    // a loaded value from a replaced one.
    store().setInt("LIFE_COUNT", 37);
    store().setString("LIFE_LIMIT", "2024/01/02 03:04:05");
    store().setInt("REVIEW_COUNT", 3);
    DataManager::LoadData();
    c->check();
}

}  // namespace
