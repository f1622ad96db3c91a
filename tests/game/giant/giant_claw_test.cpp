// The giant claw on the real game scene: the get button, the offer and its video, the use button
// with its count, the giant hands for one play, and the uses kept in the stored settings.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "../build_switches.h"
#include "../json_scene.h"
#include "engine/app/app.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/harness/scenario.h"
#include "engine/services/ads_sdk.h"
#include "engine/services/analytics_sdk.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/AdManager.h"
#include "game/AnalyticsManager.h"
#include "game/DebugManager.h"
#include "game/GameManager.h"
#include "game/GiantClawManager.h"
#include "game/MenuManager.h"
#include "game/armManager.h"
#include "game/game_setup.h"

namespace {

namespace fs = std::filesystem;
using game::GameManager;
using game::GiantClawManager;
using Mode = GiantClawManager::GIANT_CLAW_MODE;
using nlohmann::json;

const std::string kBottom = "/UI/Main/SafeArea/Bottom";
const std::string kGet = kBottom + "/GiantClawGet";
const std::string kUse = kBottom + "/GiantClawUse";
const std::string kOffer = "/UI/GiantClawWatchAd";
const std::string kWatch = kOffer + "/Card/WatchButton";
const std::string kClose = kOffer + "/Card/CloseButton";

// These statics belong to the process, not to an engine, so values left by one test would leak
// into the next. The fixture resets them before and after each test, and restart() does so between
// launches.
void resetStatics() {
    GameManager::gameMode = game::MenuManager::GAME_MODE::FREE_STAGE;
    GameManager::stageNo = 0;
    GameManager::lifeCount = 10;
    GameManager::soundFlg = true;
    game::MenuManager::allUseCoinCount = 0;
    game::AdManager::mobileAdInitCallStatus = game::AdManager::AD_INIT_CALL::NOT_CALL;
    game::AdManager::over18Years = false;
    game::AnalyticsManager::runOn = false;
}

// A device that has allowed ads and is online, with videos that always fill.
engine::ServiceSettings online() {
    engine::ServiceSettings s;
    s.consent = engine::ConsentMode::Granted;
    s.adsLatency = 0.5;  // every notice of the video comes this long after the player's act
    return s;
}

class GiantClaw : public ::testing::Test {
  protected:
    void SetUp() override {
        gametest::registerTypesOnce();
        resetStatics();
        std::string pattern = (fs::temp_directory_path() / "claw-giant-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer it is given, so pattern holds the real folder
        // name only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The engine is destroyed before its data folder is deleted, so nothing it owns still uses
        // the files. The error_code overload keeps a failed removal from throwing out of TearDown.
        stop();
        resetStatics();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // The game as the program runs it, headless, on free stage `stage`, with this data folder.
    void start(int stage = 0, engine::ServiceSettings services = online()) {
        // Stopping first lets a test call start() repeatedly. The stage number must be set and the
        // modules installed before GameScene loads, and the runner needs a live engine before the
        // module and game steps are added to it.
        stop();
        GameManager::stageNo = stage;
        engine::AppOptions options;
        options.headless = true;
        options.config.headless = true;
        options.config.lang = "en";
        options.config.dataDir = dir_;
        options.services = services;
        const engine::GameSetup setup = game::makeGameSetup();
        engine_ = std::make_unique<engine::Engine>(options.config);
        engine::installModules(*engine_, options, setup);
        engine_->loadSceneNow("GameScene");
        run_ = std::make_unique<engine::ScenarioRunner>(*engine_);
        engine::addModuleScenarioSteps(*run_);
        setup.addScenarioSteps(*run_);
    }
    void stop() {
        // The runner was built on a reference to the engine, so it has to go first. The members
        // are declared in the order that gives the same result on destruction.
        run_.reset();
        engine_.reset();
    }
    // The player quits and launches again: the same data folder, everything else anew.
    void restart(int stage = 0) {
        stop();
        // A new process would begin with fresh statics, so what survives a restart can come only
        // from the data folder. This also discards values such as lifeCount that a test set
        // beforehand.
        resetStatics();
        start(stage);
    }

    // Runs one runner step; the failure message, or none when it passed.
    std::optional<std::string> step(const json& s) {
        std::string message;
        // The single step is wrapped in a scenario of its own. The runner returns 0 on success;
        // otherwise its message becomes the result, which lets a test expect a refusal as well as
        // a success.
        if (run_->run(json{{"steps", json::array({s})}}, message) == 0) return std::nullopt;
        return message;
    }
    void expectStep(const json& s) {
        const auto failed = step(s);
        // The message is dereferenced only when the expectation fails, which is exactly when the
        // optional holds a value.
        EXPECT_FALSE(failed) << *failed;
    }
    void seconds(double s) { run_->seconds(s); }

    engine::Engine& e() { return *engine_; }
    engine::SceneObject* obj(const std::string& path) {
        engine::SceneObject* o = e().scene().find(path);
        // A wrong path is recorded as a test failure here. Without that, checks such as
        // EXPECT_FALSE(shown(path)) would pass on an object that does not exist.
        if (!o) ADD_FAILURE() << "no " << path;
        return o;
    }
    bool shown(const std::string& path) {
        engine::SceneObject* o = obj(path);
        return o && o->activeInHierarchy();
    }
    bool pressable(const std::string& path) {
        engine::SceneObject* o = obj(path);
        auto* b = o ? o->getComponent<engine::Button>() : nullptr;
        // Being interactable is not enough: a button under a hidden parent does not count as
        // pressable.
        return b && o->activeInHierarchy() && b->interactable;
    }
    std::string text(const std::string& path) {
        engine::SceneObject* o = obj(path);
        auto* t = o ? o->getComponent<engine::Text>() : nullptr;
        return t ? t->text : "<no text>";
    }
    GiantClawManager* giant() { return e().findFirst<GiantClawManager>(); }
    game::armManager* arm() { return e().findFirst<game::armManager>(); }
    GameManager* gm() { return e().findFirst<GameManager>(); }
    // All four hand parts are checked, so a half-finished swap makes both this and normalHandsOn()
    // false.
    bool giantHandsOn() {
        return shown("/Claw/Body/Hand_L/Giant") && shown("/Claw/Body/Hand_R/Giant") &&
               !shown("/Claw/Body/Hand_L/Normal") && !shown("/Claw/Body/Hand_R/Normal");
    }
    bool normalHandsOn() {
        return !shown("/Claw/Body/Hand_L/Giant") && !shown("/Claw/Body/Hand_R/Giant") &&
               shown("/Claw/Body/Hand_L/Normal") && shown("/Claw/Body/Hand_R/Normal");
    }
    // The effect clip that was played last.
    std::shared_ptr<engine::AudioClip> lastEffect() {
        return GameManager::SeAudio ? GameManager::SeAudio->clip : nullptr;
    }

    // What another process would find in the stored settings now.
    std::optional<std::int64_t> storedCount() {
        // Opening a second store on the same file shows only what has really been saved, not a
        // count still held in the game's memory. A missing key or a value of another type gives
        // nullopt, which tests tell apart from a stored 0.
        engine::SettingsStore other(dir_ / "settings.sqlite3");
        const auto all = other.all();
        auto it = all.find("GIANT_CLAW_COUNT");
        if (it == all.end()) return std::nullopt;
        const auto* v = std::get_if<std::int64_t>(&it->second);
        return v ? std::optional(*v) : std::nullopt;
    }
    void forgetStoredSettings() {
        // The running engine is shut down first, so the file is not deleted under an open store
        // and nothing is written back later.
        stop();
        fs::remove(dir_ / "settings.sqlite3");
    }
    // Puts a count in the stored settings before a launch.
    void storeCount(std::int64_t n) {
        // Call this before start() or restart() loads the scene; the tests rely on the count being
        // picked up at launch. The ASSERT leaves only this helper, not the calling test.
        engine::SettingsStore other(dir_ / "settings.sqlite3");
        other.setInt("GIANT_CLAW_COUNT", n);
        ASSERT_TRUE(other.save());
    }

    // Waits for the get button, opens the offer and starts the video.
    void openOfferAndWatch() {
        // The button appears only once a video has loaded, so this waits on the manager's mode,
        // for at most 5 seconds, instead of a fixed time.
        expectStep(
            {{"until", {{"get", "GiantClawManager.giantClawMode"}, {"equals", "WAIT_WATCH_AD"}}},
             {"timeout", 5}});
        seconds(0.5);
        expectStep({{"click", kGet}});
        seconds(0.5);
        EXPECT_TRUE(shown(kOffer));
        expectStep({{"click", kWatch}});
        seconds(0.2);
    }

    fs::path dir_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::ScenarioRunner> run_;
};

TEST_F(GiantClaw, AnotherClawTypeNeverShowsEitherButtonWhateverTheStoredCount) {
    // free_2 pushes, free_3 has one arm, free_4 has front and back blades.
    for (int stage : {2, 3, 4}) {
        // On a normal claw a count of 0 leads to the get button and 5 to the use button, so the
        // two counts cover both ways a button could wrongly appear.
        for (int count : {0, 5}) {
            SCOPED_TRACE("stage " + std::to_string(stage) + ", count " + std::to_string(count));
            storeCount(count);
            restart(stage);
            seconds(3);  // a video has long loaded by now
            EXPECT_EQ(giant()->giantClawMode, Mode::ANOTHER_CLAW_MODE);
            EXPECT_FALSE(shown(kGet));
            EXPECT_FALSE(shown(kUse));
            // The coin wallet's dialog coming and going does not bring them either.
            giant()->ChangeGiantClawButton();
            giant()->setButtonActive(true);
            seconds(0.5);
            EXPECT_FALSE(shown(kGet));
            EXPECT_FALSE(shown(kUse));
            // The claw type hides the buttons but must not touch the player's saved uses.
            EXPECT_EQ(storedCount(), count);
        }
    }
}

TEST_F(GiantClaw, TheGetButtonWaitsForAVideoThatCanBeShown) {
    struct Case {
        const char* what;
        bool offline;
        double fill;
        int coins;
        bool getShown;
        bool getPressable;
    } cases[] = {
        {"online, video ready", false, 1.0, 10, true, true},
        {"online, no coin", false, 1.0, 0, true, false},
        {"offline", true, 1.0, 10, false, false},
        {"no video fills", false, 0.0, 10, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stop();
        resetStatics();
        // The coins are set after resetStatics(), which would put them back to 10. That is why
        // this loop does not use restart().
        GameManager::lifeCount = c.coins;
        engine::ServiceSettings s = online();
        s.offline = c.offline;
        s.adsFill = c.fill;
        start(0, s);
        // No frame has run since the launch, so even the case with a ready video must begin with
        // the button hidden.
        EXPECT_FALSE(shown(kGet));  // nothing has loaded yet
        seconds(3);
        EXPECT_EQ(shown(kGet), c.getShown);
        EXPECT_EQ(pressable(kGet), c.getPressable);
        EXPECT_FALSE(shown(kUse));
        if (c.getShown) {
            EXPECT_EQ(text(kGet + "/Label"), "Get\nGiant Claw");
        }
    }
}

TEST_F(GiantClaw, WatchingTheVideoToTheEndGivesTheUseButtonWithFiveUses) {
    start();
    openOfferAndWatch();
    // The video is on screen: the offer is gone and so are both buttons, and the music stops.
    EXPECT_FALSE(shown(kOffer));
    EXPECT_FALSE(shown(kGet));
    EXPECT_FALSE(shown(kUse));
    ASSERT_TRUE(engine::AdsSdk::of(e()).fullScreen());
    EXPECT_EQ(engine::AdsSdk::of(e()).fullScreen()->format, engine::AdFormat::Rewarded);
    EXPECT_FALSE(gm()->bgmAudio->isPlaying());
    EXPECT_TRUE(gm()->skipOpenAd);

    expectStep({{"ad", "finish"}});
    // The notices arrive 0.5 s after the finish, so 1.5 s leaves room for the reward and the
    // button change.
    seconds(1.5);
    EXPECT_TRUE(shown(kUse));
    EXPECT_TRUE(pressable(kUse));
    EXPECT_FALSE(shown(kGet));
    EXPECT_EQ(text(kUse + "/Count"), "5");
    EXPECT_EQ(text(kUse + "/Title"), "Giant Claw");
    EXPECT_EQ(storedCount(), 5);
    EXPECT_TRUE(gm()->bgmAudio->isPlaying());
    EXPECT_FALSE(gm()->skipOpenAd);
    // The analytics events are counted rather than searched for, so a watch reported twice fails
    // as well.
    int reported = 0;
    for (const auto& ev : engine::AnalyticsSdk::of(e()).events())
        if (ev.name == "level_start" && ev.params.value("level_name", "") == "GIANT_CLAW_AD_WATCH")
            ++reported;
    EXPECT_EQ(reported, 1);
}

// With the 0.5 s latency the close is noticed 0.5 s after the finish. A reward 0.5 s later arrives
// at 1.0 s, inside the one-second window; one 1.5 s later arrives at 2.0 s, after the window ended
// at 1.5 s. The checks at 0.8 s and 3.3 s fall before and after both.
TEST_F(GiantClaw, ALateRewardNoticeCountsWithinASecondOfTheClose) {
    struct Case {
        double noticeAfterClose;
        bool rewarded;
    } cases[] = {{0.5, true}, {1.5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noticeAfterClose);
        // Without this the five uses saved by the first case would be loaded in the second and
        // show the use button there.
        forgetStoredSettings();
        restart();
        // The delay is set after the restart because a restart builds a new engine and runner.
        expectStep({{"reward_notice", c.noticeAfterClose}});
        openOfferAndWatch();
        expectStep({{"ad", "finish"}});
        seconds(0.8);
        // Still waiting for the notice: nothing shown yet.
        EXPECT_FALSE(shown(kUse));
        seconds(2.5);
        EXPECT_EQ(shown(kUse), c.rewarded);
        // In the unrewarded case the key must be absent altogether, not written as 0.
        EXPECT_EQ(storedCount(), c.rewarded ? std::optional<std::int64_t>(5) : std::nullopt);
        if (c.rewarded) {
            EXPECT_EQ(text(kUse + "/Count"), "5");
        } else {
            // The next video has loaded: the offer can be taken again.
            EXPECT_TRUE(shown(kGet));
            EXPECT_TRUE(pressable(kGet));
        }
        EXPECT_TRUE(gm()->bgmAudio->isPlaying());
    }
}

TEST_F(GiantClaw, SkippingTheVideoGivesNoUsesAndTheOfferComesBack) {
    start();
    openOfferAndWatch();
    expectStep({{"ad", "skip"}});
    // Three seconds cover the close, the wait for a reward that never comes, and the loading of
    // the next video.
    seconds(3);
    EXPECT_FALSE(shown(kUse));
    EXPECT_TRUE(shown(kGet));
    EXPECT_EQ(storedCount(), std::nullopt);
    EXPECT_FALSE(gm()->skipOpenAd);
}

TEST_F(GiantClaw, AVideoThatFailsToShowGivesTheButtonsBack) {
    start();
    expectStep({{"until", {{"get", "GiantClawManager.giantClawMode"}, {"equals", "WAIT_WATCH_AD"}}},
                {"timeout", 5}});
    // The failure is armed before the watch button is clicked, since that click is what asks for
    // the video to be shown.
    engine::AdsSdk::of(e()).failNextShow();
    expectStep({{"click", kGet}});
    seconds(0.5);
    expectStep({{"click", kWatch}});
    seconds(3);
    EXPECT_FALSE(engine::AdsSdk::of(e()).fullScreen());
    EXPECT_TRUE(shown(kGet));
    EXPECT_TRUE(pressable(kGet));
    EXPECT_TRUE(gm()->bgmAudio->isPlaying());
    EXPECT_FALSE(gm()->skipOpenAd);
}

TEST_F(GiantClaw, TheOfferClosesWithoutAVideo) {
    start();
    expectStep({{"until", {{"get", "GiantClawManager.giantClawMode"}, {"equals", "WAIT_WATCH_AD"}}},
                {"timeout", 5}});
    expectStep({{"click", kGet}});
    seconds(0.5);
    EXPECT_TRUE(shown(kOffer));
    // The offer covers the claw buttons.
    EXPECT_TRUE(step({{"click", kBottom + "/RightButton"}}).has_value());
    expectStep({{"click", kClose}});
    seconds(0.5);
    EXPECT_FALSE(shown(kOffer));
    EXPECT_FALSE(engine::AdsSdk::of(e()).fullScreen());
    EXPECT_TRUE(shown(kGet));
}

// Starts from one use so that a single play goes through every state: use button, giant hands with
// no button, then normal hands with the offer. The loaded video matters, because otherwise the get
// button could be missing for lack of an ad.
TEST_F(GiantClaw, TheLastUseFitsTheGiantHandsForOnePlay) {
    storeCount(1);
    start();
    seconds(3);  // a video is ready too
    ASSERT_TRUE(shown(kUse));
    EXPECT_EQ(text(kUse + "/Count"), "1");
    EXPECT_TRUE(normalHandsOn());

    expectStep({{"click", kUse}});
    EXPECT_TRUE(giantHandsOn());
    // No time passes between the click and this check, so the use is saved at the press and not
    // when the play ends.
    EXPECT_EQ(storedCount(), 0);
    EXPECT_EQ(lastEffect(), gm()->SE_UseGiantClow);
    seconds(1);
    EXPECT_FALSE(shown(kUse));
    // The count is 0 and a video is ready, yet the offer stays away while the giant hands are
    // still fitted.
    EXPECT_FALSE(shown(kGet));
    EXPECT_TRUE(giant()->getUseGaiantClaw());

    // The step returns when the play is over, so the hands can be checked straight after it.
    expectStep({{"play_at", {30, 3}}});
    EXPECT_TRUE(normalHandsOn());
    EXPECT_EQ(lastEffect(), gm()->SE_RetNormalClow);
    EXPECT_FALSE(giant()->getUseGaiantClaw());
    // With no use left and a video ready, the offer is back.
    seconds(0.5);
    EXPECT_TRUE(shown(kGet));
    EXPECT_TRUE(pressable(kGet));
    EXPECT_FALSE(shown(kUse));
}

TEST_F(GiantClaw, TheUseButtonCannotBePressedDuringAPlay) {
    storeCount(3);
    start();
    seconds(1);
    ASSERT_TRUE(pressable(kUse));
    // The claw is driven with separate presses because play_at returns only after the play,
    // leaving no frames in between to watch.
    expectStep({{"press", kBottom + "/RightButton"}});
    seconds(0.3);
    expectStep({{"release", kBottom + "/RightButton"}});
    seconds(0.2);
    expectStep({{"press", kBottom + "/BackButton"}});
    seconds(0.3);
    expectStep({{"release", kBottom + "/BackButton"}});
    int framesPressable = 0, framesOfPlay = 0;
    // The limit of 3600 frames stops the loop if the claw never comes home; the pressable check
    // after the loop would then fail.
    while (arm()->status != game::armManager::ARM_STATUS::HOME_POSION && framesOfPlay < 60 * 60) {
        ++framesOfPlay;
        if (pressable(kUse)) ++framesPressable;
        if (framesOfPlay == 120) {
            EXPECT_TRUE(shown(kUse));
            EXPECT_TRUE(step({{"click", kUse}}).has_value());  // refused: not pressable
        }
        run_->frame();
    }
    // Proves that the play lasted long enough for the refused click at frame 120 to have been
    // tried.
    ASSERT_GT(framesOfPlay, 120);
    EXPECT_EQ(framesPressable, 0);
    EXPECT_TRUE(normalHandsOn());
    EXPECT_EQ(storedCount(), 3);
    EXPECT_EQ(text(kUse + "/Count"), "3");
    // Home again: it can be pressed.
    EXPECT_TRUE(pressable(kUse));
    expectStep({{"click", kUse}});
    EXPECT_TRUE(giantHandsOn());
    EXPECT_EQ(text(kUse + "/Count"), "2");
    // Two uses are left, so it is the fitted giant hands, not an empty count, that block the
    // button.
    EXPECT_FALSE(pressable(kUse));  // one use per play
}

TEST_F(GiantClaw, UsesSurviveARestart) {
    start();
    openOfferAndWatch();
    expectStep({{"ad", "finish"}});
    seconds(1.5);
    ASSERT_EQ(text(kUse + "/Count"), "5");
    restart();
    seconds(0.5);
    EXPECT_TRUE(shown(kUse));
    EXPECT_EQ(text(kUse + "/Count"), "5");
    // The use is spent just before the restart, so the 4 below must have been saved at once. The
    // giant hands themselves are not kept: the player returns with normal ones.
    expectStep({{"click", kUse}});
    restart();
    seconds(0.5);
    EXPECT_EQ(text(kUse + "/Count"), "4");
    EXPECT_TRUE(normalHandsOn());
}

TEST_F(GiantClaw, LeavingRightAfterPressingUseSpendsTheUse) {
    storeCount(2);
    start();
    seconds(1);
    expectStep({{"click", kUse}});
    // Home is pressed with no frame run by the test in between, the tightest chance for the use to
    // be lost or given back.
    expectStep({{"click", "/UI/Main/SafeArea/Top/HomeButton"}});
    expectStep({{"until", {{"get", "scene"}, {"equals", "MenuScene"}}}, {"timeout", 30}});
    EXPECT_EQ(storedCount(), 1);
    // The scene is loaded again in the same engine, so this checks that no giant state carries
    // over between scenes, unlike the restart test.
    expectStep({{"load", "GameScene"}});
    seconds(1);
    EXPECT_TRUE(shown(kUse));
    EXPECT_EQ(text(kUse + "/Count"), "1");
    EXPECT_TRUE(normalHandsOn());
}

// Runs in one program per case, built with the case's switches on (tests/CMakeLists.txt).
TEST_F(GiantClaw, BuildSwitchesForceTheLoadedCount) {
    using game::DebugManager;
    struct Case {
        // A case is identified by the addresses of its switches, so it matches only when exactly
        // that set is on. With both on, the zero switch wins and no use button is shown.
        std::set<const bool*> on;
        const char* shownCount;  // null: no use button
    } cases[] = {
        {{&DebugManager::DEBUG_GIANT_COUNT_FIVE}, "5"},
        {{&DebugManager::DEBUG_GIANT_COUNT_ZERO}, nullptr},
        {{&DebugManager::DEBUG_GIANT_COUNT_FIVE, &DebugManager::DEBUG_GIANT_COUNT_ZERO}, nullptr}};
    const Case* c = nullptr;
    for (const Case& k : cases)
        if (k.on == gametest::switchesOn()) c = &k;
    ASSERT_NE(c, nullptr) << "no case for the switches this program was built with";
    // Three differs from both forced values, so a switch that had no effect would show up as a
    // count of 3.
    storeCount(3);
    restart();
    // The set-up is run again for the normal claw by hand, so the forced count must also hold when
    // the count is loaded a second time.
    giant()->initGiantClaw(game::armManager::ARM_TYPE::NORMAL);
    seconds(0.2);
    EXPECT_EQ(shown(kUse), c->shownCount != nullptr);
    if (c->shownCount) {
        EXPECT_EQ(text(kUse + "/Count"), c->shownCount);
    }
}

TEST(GiantClawLabels, TheButtonsAndTheOfferSpeakThePlayersLanguage) {
    struct Case {
        const char* lang;
        const char* get;
        const char* title;
        const char* offer;
        const char* watch;
    } cases[] = {
        {"ja", "ゲット\nビッグハンド", "ビッグハンド",
         "広告動画を見て\nビッグハンド(５回分)をゲット", "広告動画\nを見る"},
        {"en", "Get\nGiant Claw", "Giant Claw", "Watch AD Video And\nGet Gaint Claw(5 Times)",
         "Watch\nAD Video"},
    };
    gametest::registerTypesOnce();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        resetStatics();
        engine::AppOptions options;
        options.headless = true;
        options.config.headless = true;
        options.config.lang = c.lang;
        // The language is part of the engine's configuration, so each one gets an engine of its
        // own, destroyed at the end of the pass.
        engine::Engine e(options.config);
        engine::installModules(e, options, game::makeGameSetup());
        e.loadSceneNow("GameScene");
        // Reads the text without asking whether the object is visible, so the closed offer and
        // hidden buttons can be checked right after loading, with no ad and no frames run.
        auto textOf = [&](const std::string& path) {
            engine::SceneObject* o = e.scene().find(path);
            auto* t = o ? o->getComponent<engine::Text>() : nullptr;
            return t ? t->text : "<no text>";
        };
        EXPECT_EQ(textOf(kGet + "/Label"), c.get);
        EXPECT_EQ(textOf(kUse + "/Title"), c.title);
        EXPECT_EQ(textOf(kOffer + "/Card/Message"), c.offer);
        EXPECT_EQ(textOf(kWatch + "/Label"), c.watch);
    }
}

}  // namespace
