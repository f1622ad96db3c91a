// The coin wallet in the shipped game scene: coins spent and stored, the refill countdown and
// the refill, the video reward's window, and granted coins counted up on the dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/ads_sdk.h"
#include "wallet_scene.h"

namespace coinstest {
namespace {

// One countdown reading: the language, the seconds left until the refill and the full label
// expected for them.
struct CountdownCase {
    const char* lang;
    double secondsLeft;
    const char* shown;
};

// WalletScene already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class Countdown : public WalletScene, public ::testing::WithParamInterface<CountdownCase> {};

// The half frame added to the refill moment leaves secondsLeft minus 1/120 s when the label is
// written. For 545.7 that is about 545.69 s, shown as 09 and 05: fractions are cut off, not
// rounded.
TEST_P(Countdown, ShowsMinutesAndWholeSeconds) {
    const CountdownCase& c = GetParam();
    makeEngine(c.lang, [](engine::SettingsStore& s) {
        s.setInt("LIFE_COUNT", 0);
        // Half an hour after the clock's start, so the refill is not due and the scene enters in
        // COIN_WAIT; the test then replaces this moment with its own.
        s.setString("LIFE_LIMIT", "2024/05/01 12:30:00");
    });
    enter();
    ASSERT_EQ(coins->coin_work_status, Stat::COIN_WAIT);
    ASSERT_TRUE(dialogOpen());
    // The frame advances the clock by 1/60 s before the countdown reads it.
    GameManager::lifeRecoveryTime = e().now().addSeconds(c.secondsLeft + kFrame * 0.5);
    frame();
    EXPECT_EQ(text(kCountdown), c.shown);
}

// The 0.4 s cases show 00 and 00 while time is still left. The last case is 3723.2 s, or 1 h 2 min
// 3.2 s: the label carries only the minutes within the hour, so the hour is dropped.
INSTANTIATE_TEST_SUITE_P(
    Wallet, Countdown,
    ::testing::Values(CountdownCase{"ja", 9 * 60 + 5.7, "あと:09ふん 05びょう"},
                      CountdownCase{"en", 9 * 60 + 5.7, "Wait:09min 05sec"},
                      CountdownCase{"ja", 0.4, "あと:00ふん 00びょう"},
                      CountdownCase{"en", 0.4, "Wait:00min 00sec"},
                      CountdownCase{"en", 60 * 60 + 2 * 60 + 3.2, "Wait:02min 03sec"}));

using Wallet = WalletScene;

TEST_F(Wallet, EmptyWalletFaceInBothLanguages) {
    for (const char* lang : {"ja", "en"}) {
        SCOPED_TRACE(lang);
        makeEngine(lang, [](engine::SettingsStore& s) {
            s.setInt("LIFE_COUNT", 0);
            s.setString("LIFE_LIMIT", "2024/05/01 12:10:00");
        });
        // The refill is ten minutes off, so entry shows the waiting face and not the granted one.
        enter();
        const bool ja = std::string(lang) == "ja";
        EXPECT_EQ(text(kPanel + "/Title"), ja ? "コインがなくなりました" : "You have no coin.");
        EXPECT_EQ(text(kPanel + "/TimeGetArea/Gift/FreeGift"),
                  ja ? "10コインの\nプレゼント！" : "Free gift\n10 coins");
        EXPECT_EQ(text(kPanel + "/AdVideoArea/WatchAdVide"),
                  ja ? "広告動画を見て\n30コインゲット" : "Watch AD Video\nand get 30 coins");
        EXPECT_EQ(text(kPanel + "/AdVideoArea/AdMovieBtn/Label"),
                  ja ? "広告動画\nを見る" : "Watch\nAD Video");
        EXPECT_EQ(text(kPanel + "/CoinGetInfoArea/GetCoinTitle"),
                  ja ? "コインをゲット！" : "You have coins");
        EXPECT_TRUE(shown(kPanel + "/Title"));
        EXPECT_TRUE(shown(kPanel + "/TimeGetArea"));
        EXPECT_FALSE(shown(kPanel + "/CoinGetInfoArea"));
        // No video is ready in this run: the offer stays hidden.
        EXPECT_FALSE(shown(kPanel + "/AdVideoArea"));
        // With no coin left the button that starts a play is hidden.
        EXPECT_FALSE(shown("/UI/Main/SafeArea/Bottom/RightButton"));
        // Drops this language's scene and removes its data folder before makeEngine points dir_ at
        // the next one; otherwise the first folder would stay on disk. The framework's own call
        // afterwards finds nothing left to remove, which does no harm.
        TearDown();
    }
}

// No settings are stored beforehand, so the wallet starts from its default of 10. Each play takes
// one coin, and the counter on screen and the row in the file must agree after each one.
TEST_F(Wallet, TenPlaysFromAFreshInstallEmptyTheWalletAndSetTheRefill) {
    makeEngine("en");
    enter();
    EXPECT_EQ(coins->coin_work_status, Stat::COIN_FULL);
    EXPECT_EQ(text(kCounter), "10");
    EXPECT_FALSE(dialogOpen());
    engine::DateTime tenthStart;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(shown("/UI/Main/SafeArea/Bottom/RightButton")) << "play " << i;
        if (i == 9) {
            // Waiting for home here makes the same wait inside play() return without running a
            // frame, so tenthStart is the clock's value when the button is pressed.
            ASSERT_TRUE(runUntil(
                [&] { return arm->status == game::armManager::ARM_STATUS::HOME_POSION; }, 60));
            tenthStart = e().now();
        }
        play();
        // A failed ASSERT inside play() leaves only play(), so the loop has to stop the test
        // itself.
        if (HasFatalFailure()) return;
        EXPECT_EQ(text(kCounter), std::to_string(9 - i));
        EXPECT_EQ(storedRow("LIFE_COUNT"), std::to_string(9 - i));
    }
    // The refill is counted from the start of the play that took the last coin, 600 s on, and not
    // from the claw's return home.
    EXPECT_EQ(storedRow("LIFE_LIMIT"), storedMoment(tenthStart.addSeconds(600)));
    // Back home with an empty wallet: the dialog with the countdown.
    ASSERT_TRUE(dialogOpen());
    EXPECT_EQ(coins->coin_work_status, Stat::COIN_WAIT);
    frame();
    // Only the prefix is compared, as the time left depends on how long the tenth play took.
    EXPECT_EQ(text(kCountdown).substr(0, 5), "Wait:");
    EXPECT_FALSE(shown("/UI/Main/SafeArea/Bottom/RightButton"));
}

// The refill comes due 20 s after the clock's start, while the dialog is already open.
TEST_F(Wallet, RefillDueWithTheDialogOpenAddsTenCoinsOneByOne) {
    makeEngine("en", [](engine::SettingsStore& s) {
        s.setInt("LIFE_COUNT", 0);
        s.setString("LIFE_LIMIT", "2024/05/01 12:00:20");
    });
    enter();
    ASSERT_EQ(coins->coin_work_status, Stat::COIN_WAIT);
    std::vector<std::string> counts;
    std::vector<std::string> stored;
    double tenthAt = -1;
    ASSERT_TRUE(runUntil(
        [&] {
            // The label keeps its text over many frames, so an entry is added only when it
            // changes. The stored row is read in that same frame, which shows that each coin is
            // saved as it is counted and not at the end of the grant.
            const std::string c = text(kCounts);
            if (!c.empty() && (counts.empty() || counts.back() != c)) {
                counts.push_back(c);
                stored.push_back(storedRow("LIFE_COUNT").value_or(""));
                if (c == "+10") tenthAt = e().time().gameTime();
            }
            return tenthAt >= 0;
        },
        60));
    EXPECT_EQ(counts, (std::vector<std::string>{"+1", "+2", "+3", "+4", "+5", "+6", "+7", "+8",
                                                "+9", "+10"}));
    EXPECT_EQ(stored,
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(text(kCounter), "10");
    EXPECT_EQ(coinEvents(), (std::vector<std::string>{"TIME_WAIT"}));
    // The granted face stays 3 s after the tenth coin, then the dialog closes.
    seconds(2.9);
    // 2.9 s and then 0.2 s put the two checks on either side of the 3 s mark.
    EXPECT_EQ(text(kCounts), "+10");
    EXPECT_FALSE(shown("/UI/Main/SafeArea/Bottom/RightButton"));
    seconds(0.2);
    EXPECT_EQ(text(kCounts), "");
    EXPECT_TRUE(shown("/UI/Main/SafeArea/Bottom/RightButton"));
    EXPECT_TRUE(runUntil([&] { return !dialogOpen(); }, 2));
    EXPECT_EQ(storedRow("LIFE_COUNT"), "10");
    // Closing the dialog adds no second event.
    EXPECT_EQ(coinEvents().size(), 1u);
}

// The stored moment lies ten minutes before the clock's start, so the wallet goes straight to the
// granted face. The coins are still counted up one by one.
TEST_F(Wallet, RefillDueWhileAwayIsGrantedOnEntryWithoutAnEvent) {
    makeEngine("ja", [](engine::SettingsStore& s) {
        s.setInt("LIFE_COUNT", 0);
        s.setString("LIFE_LIMIT", "2024/05/01 11:50:00");
    });
    enter();
    EXPECT_TRUE(shown(kPanel + "/CoinGetInfoArea"));
    EXPECT_FALSE(shown(kPanel + "/Title"));
    ASSERT_TRUE(runUntil([&] { return text(kCounts) == "+10"; }, 30));
    EXPECT_EQ(text(kCounter), "10");
    EXPECT_EQ(storedRow("LIFE_COUNT"), "10");
    ASSERT_TRUE(runUntil([&] { return !dialogOpen(); }, 10));
    EXPECT_TRUE(coinEvents().empty());
}

// The seconds from closing the video to the reward notice, then the coins and the events expected
// after it.
struct RewardCase {
    double noticeAfterClose;
    int coinsAfter;
    std::vector<std::string> events;
};

class VideoReward : public WalletScene, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(VideoReward, CountsOnlyWithinASecondOfTheClose) {
    const RewardCase& c = GetParam();
    makeEngine("en", [](engine::SettingsStore& s) {
        s.setInt("LIFE_COUNT", 0);
        s.setString("LIFE_LIMIT", "2024/05/01 12:10:00");
    });
    enter();
    ASSERT_EQ(coins->coin_work_status, Stat::COIN_WAIT);
    // The dialog asks for a video; it is ready after the ad service's latency.
    ASSERT_TRUE(runUntil([&] { return shown(kPanel + "/AdVideoArea"); }, 5));
    auto& sdk = engine::AdsSdk::of(e());
    // Set before the video is asked for, so that it applies to this showing.
    sdk.setRewardNoticeOffset(c.noticeAfterClose);
    coins->WatchAdVide();
    ASSERT_TRUE(runUntil([&] { return sdk.fullScreen().has_value(); }, 5));
    sdk.finishCountdown();
    ASSERT_TRUE(sdk.closeFullScreen());
    // Long enough for both notices, at 0.5 s and 1.1 s, to arrive. The wait below tests its
    // condition before running a frame, so a status still at COIN_WAIT could end it before the
    // notice came.
    seconds(3);
    ASSERT_TRUE(runUntil(
        [&] {
            return coins->coin_work_status == Stat::COIN_FULL ||
                   coins->coin_work_status == Stat::COIN_WAIT;
        },
        30));
    EXPECT_EQ(text(kCounter), std::to_string(c.coinsAfter));
    EXPECT_EQ(storedRow("LIFE_COUNT"), std::to_string(c.coinsAfter));
    EXPECT_EQ(coinEvents(), c.events);
    if (c.coinsAfter > 0) {
        EXPECT_TRUE(runUntil([&] { return !dialogOpen(); }, 2));
    } else {
        // Without the reward the empty-wallet face stays, offering the next video.
        EXPECT_TRUE(dialogOpen());
        EXPECT_TRUE(runUntil([&] { return shown(kPanel + "/AdVideoArea"); }, 5));
    }
}

// One notice on each side of the one-second limit: 0.5 s grants 30 coins and one event, 1.1 s
// grants nothing and records nothing.
INSTANTIATE_TEST_SUITE_P(Wallet, VideoReward,
                         ::testing::Values(RewardCase{0.5, 30, {"AD_WATCH"}},
                                           RewardCase{1.1, 0, {}}));

// Starts from 5 coins, so the label counts the grant from +1 while the stored row goes on from 6
// to 8.
TEST_F(Wallet, GotPrizeCountsUpThreeCoinsOnTheDialog) {
    makeEngine("en", [](engine::SettingsStore& s) { s.setInt("LIFE_COUNT", 5); });
    enter();
    ASSERT_FALSE(dialogOpen());
    seconds(1);
    coins->GetItem_addCoin();
    std::vector<std::pair<std::string, std::string>> seen;
    ASSERT_TRUE(runUntil(
        [&] {
            const std::string c = text(kCounts);
            if (!c.empty() && (seen.empty() || seen.back().first != c))
                seen.push_back({c, storedRow("LIFE_COUNT").value_or("")});
            // COIN_FULL is also the resting state before the grant, so this wait relies on
            // GetItem_addCoin leaving it at once; otherwise it would end with nothing seen.
            return coins->coin_work_status == Stat::COIN_FULL;
        },
        10));
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                        {"+1", "6"}, {"+2", "7"}, {"+3", "8"}}));
    // COIN_FULL is reached with 8 coins here, so it does not stand for a wallet of ten.
    EXPECT_EQ(text(kCounter), "8");
    EXPECT_EQ(coinEvents(), (std::vector<std::string>{"ITEM_GET"}));
    EXPECT_TRUE(shown("/UI/Main/SafeArea/Bottom/RightButton"));
}

}  // namespace
}  // namespace coinstest
