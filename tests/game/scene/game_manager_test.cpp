// The game scene controller: stage choice, sound switch, views, banner fitting and the way home.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "../json_scene.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/platform_module.h"
#include "engine/render/camera.h"
#include "engine/services/ads_sdk.h"
#include "engine/services/services.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/AdManager.h"
#include "game/CameraManager.h"
#include "game/DebugManager.h"
#include "game/GameManager.h"
#include "game/LayerFadeManager.h"
#include "game/LayerManager.h"
#include "game/OperationButtonManager.h"
#include "game/StageInfoManager.h"
#include "tests/frame.h"

namespace {

using game::GameManager;
using Mode = game::MenuManager::GAME_MODE;

// The game scene's controller with what it drives: two cameras, the sound and auto-view buttons,
// the banner backdrop, the five layers, its music and effect sources, four stages of each mode
// whose roots carry only their description, and the run's ad service on the simulators. The
// controller comes first, as in the game's scene, and starts inactive so a test can set the
// stage choice, the screen and the ads before its creation hooks.
const char* const kGameScene = R"({
  "objects": [
    { "name": "GameManager", "active": false, "components": [
      { "class": "GameManager",
        "mainView": "/Cameras/Main", "mainCamera": "/Cameras/Main", "sideView": "/Cameras/Side",
        "soundBtn": "/UI/Sound", "viewAutoBtn": "/UI/Auto", "adBackRoot": "/UI/AdBack",
        "itemRoot": "/ItemRoot",
        "BGM_NOMAL": "test_rest", "BGM_MOVE": "test_move", "BGM_DOWN": "test_drop",
        "stageData": ["test/free0", "test/free1", "test/free2", "test/free3"],
        "stageChallengeStageData":
          ["test/challenge0", "test/challenge1", "test/challenge2", "test/challenge3"] },
      { "class": "LayerManager", "layers":
          ["/UI/Main", "/UI/ReDialog", "/UI/Claer", "/UI/GiantClawWatchAd", "/UI/BlackFeed"] },
      { "class": "CameraManager", "mainCamera": "/Cameras/Main", "sideCamera": "/Cameras/Side" },
      { "class": "AudioSource", "playOnAwake": false },
      { "class": "AudioSource", "playOnAwake": false } ] },
    { "name": "Cameras", "children": [
      { "name": "Main", "position": [29.5, 17, -44], "components": [ { "class": "Camera" } ] },
      { "name": "Side", "position": [76, 17, 2.75], "active": false,
        "components": [ { "class": "Camera" } ] } ] },
    { "name": "UI", "components": [ { "class": "Canvas" } ], "children": [
      { "name": "Sound", "components": [ { "class": "OperationButtonManager",
          "enableImg": "/UI/Sound/Glow" } ],
        "children": [ { "name": "Glow", "components": [ { "class": "Image" } ] } ] },
      { "name": "Auto", "components": [ { "class": "OperationButtonManager",
          "enableImg": "/UI/Auto/Glow" } ],
        "children": [ { "name": "Glow", "components": [ { "class": "Image" } ] } ] },
      { "name": "AdBack", "active": false, "children": [
        { "name": "Strip", "components": [ { "class": "RectTransform" }, { "class": "Image" } ] } ] },
      { "name": "Main", "active": false,
        "components": [ { "class": "CanvasGroup" }, { "class": "LayerFadeManager" } ] },
      { "name": "ReDialog", "active": false,
        "components": [ { "class": "CanvasGroup" }, { "class": "LayerFadeManager" } ] },
      { "name": "Claer", "active": false,
        "components": [ { "class": "CanvasGroup" }, { "class": "LayerFadeManager" } ] },
      { "name": "GiantClawWatchAd", "active": false,
        "components": [ { "class": "CanvasGroup" }, { "class": "LayerFadeManager" } ] },
      { "name": "BlackFeed", "active": false,
        "components": [ { "class": "CanvasGroup" }, { "class": "LayerFadeManager" } ] } ] },
    { "name": "ItemRoot" },
    { "template": "services/PhoneServices" }
  ]
})";

// The stage templates, and two-second tunes in place of the music (quick to synthesise).
gametest::AssetFiles stagesAndMusic() {
    gametest::AssetFiles files;
    for (const char* tune : {"test_rest", "test_move", "test_drop"})
        files[std::string("sounds/") + tune + ".json"] =
            R"({"tempo": 120, "waveform": "sine", "notes": "C4:4"})";
    // Makes eight templates, free0 to free3 and challenge0 to challenge3. The object's name and
    // its stageName are the same, so a test can tell from either which entry was built.
    for (const char* mode : {"free", "challenge"})
        for (int i = 0; i < 4; ++i) {
            const std::string name = mode + std::to_string(i);
            files["templates/test/" + name + ".json"] = nlohmann::json{
                {"name", name},
                {"components",
                 {{{"class", "StageInfoManager"},
                   {"stageName", name}}}}}.dump();
        }
    return files;
}

// The fixture loads the scene with the controller still inactive. A test first sets the statics,
// insets or ads it needs and then calls start(), which lets the controller run its creation hooks.
class GameScene : public ::testing::Test {
  protected:
    void SetUp() override {
        // Mode, stage number and sound switch are statics that outlive a test, so they are set
        // back here before each one.
        GameManager::gameMode = Mode::FREE_STAGE;
        GameManager::stageNo = 0;
        GameManager::soundFlg = true;
        platform = e.addModule(std::make_unique<engine::PlatformModule>());
        platform->screen().setSize(1080, 2340);
        engine::ServiceSettings services;
        services.consent = engine::ConsentMode::Granted;
        // The platform, the screen size and the services are in place before the scene loads,
        // because the scene brings in the ad service that runs on them.
        engine::installServices(e, services);
        scene.load();
        // Already set at this point although the controller has not started: the ad service comes
        // from its own template, which is active from the load.
        ads = game::AdManager::instance.get();
        ASSERT_NE(ads, nullptr);
        mainCam = scene.get<engine::Camera>("/Cameras/Main");
        sideCam = scene.get<engine::Camera>("/Cameras/Side");
        soundBtn = scene.get<game::OperationButtonManager>("/UI/Sound");
        autoBtn = scene.get<game::OperationButtonManager>("/UI/Auto");
        adBack = scene.object("/UI/AdBack");
        ctrl = scene.object("/GameManager");
        gm = scene.get<GameManager>("/GameManager");
        layers = scene.get<game::LayerManager>("/GameManager");
        cameras = scene.get<game::CameraManager>("/GameManager");
        // Both sources sit on the controller's object and are told apart by their order alone: the
        // first plays the music, the second the effects. Swapping them in the scene text would
        // swap bgm and se.
        const auto sources = ctrl->getComponents<engine::AudioSource>();
        ASSERT_EQ(sources.size(), 2u);
        bgm = sources[0];
        se = sources[1];
    }
    void start() {
        // Activation is what sets off the controller's creation hooks; the frame after it lets the
        // started scene run once.
        ctrl->setActive(true);
        e.runFrame(kFrame);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.runFrame(kFrame);
    }
    // Frames until done() holds; false after `seconds` of game time.
    bool waitFor(const std::function<bool()>& done, double seconds = 5.0) {
        // The condition is tested before each frame, so one that already holds costs no frame, and
        // once more after the last. Five seconds are about 300 frames.
        for (int i = 0; i < int(seconds / kFrame) && !done(); ++i) e.runFrame(kFrame);
        return done();
    }
    engine::AdsSdk& sdk() { return engine::AdsSdk::of(e); }
    std::optional<engine::AdFormat> onScreen() {
        // An empty result means that nothing covers the screen, and it compares unequal to any
        // format.
        auto s = sdk().fullScreen();
        return s ? std::optional(s->format) : std::nullopt;
    }
    engine::SceneObject* stage() const {
        // Null until the controller has built a stage under the item root.
        return gm->itemRoot->childCount() ? gm->itemRoot->child(0) : nullptr;
    }

    // Must stay declared above e, which refers to the engine inside it.
    gametest::JsonScene scene{kGameScene, stagesAndMusic()};
    engine::Engine& e = scene.e;
    engine::PlatformModule* platform = nullptr;
    engine::Camera* mainCam = nullptr;
    engine::Camera* sideCam = nullptr;
    game::OperationButtonManager* soundBtn = nullptr;
    game::OperationButtonManager* autoBtn = nullptr;
    engine::SceneObject* adBack = nullptr;
    engine::SceneObject* ctrl = nullptr;
    GameManager* gm = nullptr;
    game::LayerManager* layers = nullptr;
    game::CameraManager* cameras = nullptr;
    engine::AudioSource* bgm = nullptr;
    engine::AudioSource* se = nullptr;
    game::AdManager* ads = nullptr;
};

// Mode and number together choose the entry: number 3 in challenge mode takes the fourth template
// of the challenge list. The stage's description then holds the controller and has handed over its
// stage name.
TEST_F(GameScene, TheModeAndNumberPickTheStageAndItsDescriptionIsApplied) {
    GameManager::gameMode = Mode::CHALLENGE_STAGE;
    GameManager::stageNo = 3;
    start();
    ASSERT_NE(stage(), nullptr);
    EXPECT_EQ(stage()->name(), "challenge3");
    auto* info = stage()->getComponent<game::StageInfoManager>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->gameMng, gm);
    EXPECT_EQ(gm->stageName, "challenge3");
}

// The same number as in the challenge test, so just the mode can make the difference between the
// two stages.
TEST_F(GameScene, FreeModeWithTheSameNumberBuildsTheFreeEntry) {
    GameManager::gameMode = Mode::FREE_STAGE;
    GameManager::stageNo = 3;
    start();
    ASSERT_NE(stage(), nullptr);
    EXPECT_EQ(stage()->name(), "free3");
    EXPECT_EQ(gm->stageName, "free3");
}

TEST_F(GameScene, TheSoundSwitchOnEntryMutesOrUnmutesBothSourcesAndShowsOnTheButton) {
    start();
    // onStart is called again below and builds another stage each time. The old one is destroyed
    // first, with a frame for the removal to take effect, so that stages do not pile up under the
    // root.
    gm->itemRoot->child(0)->destroy();
    e.runFrame(kFrame);
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        GameManager::soundFlg = on;
        // Called directly to repeat the entry with the other switch setting. The setting itself
        // must survive the entry; the sources and the button follow it.
        gm->onStart();
        EXPECT_EQ(GameManager::soundFlg, on);
        EXPECT_EQ(bgm->mute, !on);
        ASSERT_NE(GameManager::SeAudio, nullptr);
        EXPECT_EQ(GameManager::SeAudio->mute, !on);
        EXPECT_EQ(soundBtn->status, on ? game::OperationButtonManager::OP_BUTTON_STATUS::ON
                                       : game::OperationButtonManager::OP_BUTTON_STATUS::OFF);
        // The button flips both sources and the look.
        gm->OnSoundButton();
        // One press inverts what the entry set up. With the switch off at entry, both sources are
        // heard afterwards and the glow is on.
        EXPECT_EQ(GameManager::soundFlg, !on);
        EXPECT_EQ(bgm->mute, on);
        EXPECT_EQ(se->mute, on);
        EXPECT_EQ(soundBtn->enableImg->object().activeSelf(), !on);
        gm->itemRoot->child(0)->destroy();
        e.runFrame(kFrame);
    }
}

// The sound switch sets the mute flag and does not stop the source, so the tune runs on silently
// with the same clip and can be heard again on unmuting.
TEST_F(GameScene, MutingKeepsTheMusicPlaying) {
    start();
    gm->StartBGM(GameManager::BGM_MODE::BGM_MOVE);
    gm->OnSoundButton();
    frames(10);
    EXPECT_TRUE(bgm->mute);
    EXPECT_TRUE(bgm->isPlaying());
    EXPECT_EQ(bgm->clip, gm->BGM_MOVE);
}

// ViewChange returns the cameras home just when the view really changes, so repeating the current
// view keeps what the player has panned. The displaced side camera shows the difference.
TEST_F(GameScene, ViewChangeToTheCurrentViewDoesNotResetTheCameras) {
    start();
    gm->ViewChange(1);
    EXPECT_TRUE(sideCam->object().activeSelf());
    EXPECT_FALSE(mainCam->object().activeSelf());
    const glm::vec3 moved = cameras->sideCameraHomePos + glm::vec3(0, 2, 3);
    sideCam->object().setPosition(moved);
    gm->ViewChange(1);
    EXPECT_EQ(sideCam->object().position(), moved);
    // The button always resets them.
    gm->OnChangeViewButton();
    // The button flips the view, here from 1 to 0, and homes the cameras whichever way it goes.
    // The side camera is back home even though it has just gone out of view.
    EXPECT_EQ(gm->viewMode, 0);
    EXPECT_TRUE(mainCam->object().activeSelf());
    EXPECT_EQ(sideCam->object().position(), cameras->sideCameraHomePos);
    sideCam->object().setPosition(moved);
    gm->OnChangeViewButton();
    EXPECT_EQ(gm->viewMode, 1);
    EXPECT_EQ(sideCam->object().position(), cameras->sideCameraHomePos);
}

// Auto view is on from the start. The button's status follows viewAuto, and a press in the OFF
// look still works, which the second press shows.
TEST_F(GameScene, AutoViewButtonTogglesAndStaysPressableInBothLooks) {
    start();
    EXPECT_EQ(autoBtn->status, game::OperationButtonManager::OP_BUTTON_STATUS::ON);
    gm->OnAutoViewButton();
    EXPECT_FALSE(gm->viewAuto);
    EXPECT_EQ(autoBtn->status, game::OperationButtonManager::OP_BUTTON_STATUS::OFF);
    gm->OnAutoViewButton();
    EXPECT_TRUE(gm->viewAuto);
    EXPECT_EQ(autoBtn->status, game::OperationButtonManager::OP_BUTTON_STATUS::ON);
}

TEST_F(GameScene, TheSceneFadesInFromBlackOverTheMainLayer) {
    start();
    EXPECT_TRUE(layers->layerActive[int(GameManager::LAYER_NO::Main)]);
    EXPECT_TRUE(layers->layerActive[int(GameManager::LAYER_NO::BlackFeed)]);
    // 40 frames are about 0.67 seconds, enough for the black layer to fade and switch itself off
    // while the main layer stays.
    frames(40);
    EXPECT_FALSE(layers->layerActive[int(GameManager::LAYER_NO::BlackFeed)]);
    EXPECT_TRUE(layers->layerActive[int(GameManager::LAYER_NO::Main)]);
}

// The backdrop height is the top inset plus the banner height plus 5. Until the banner has loaded
// its height counts as 0, giving 95; with the banner it is 90 + 168 + 5 = 263.
TEST_F(GameScene, ALateBannerRefitsTheViewOnceWithItsHeightAndShowsIt) {
    platform->screen().setInsets(90, 40);
    // As the menu leaves it: requested and hidden.
    ads->RequestBannerAd();
    ads->HideBannerAd();
    start();
    EXPECT_FLOAT_EQ(gm->backdropHeight, 90.0f + 0.0f + 5.0f);
    // adjust3Dview stays false until the banner has been dealt with, which makes it the condition
    // to wait for.
    EXPECT_FALSE(gm->adjust3Dview);
    EXPECT_TRUE(sdk().banners().empty());
    ASSERT_TRUE(waitFor([&] { return gm->adjust3Dview; }));
    // A 360 dp phone at 3 pixels per dp: a 56 dp banner.
    EXPECT_FLOAT_EQ(gm->backdropHeight, 90.0f + 168.0f + 5.0f);
    ASSERT_EQ(sdk().banners().size(), 1u);
    EXPECT_FLOAT_EQ(sdk().banners()[0].height, 168.0f);
    EXPECT_TRUE(adBack->activeSelf());
    // Never refitted again in this visit.
    ads->bannerHeight = 300.0f;
    frames(5);
    // A second fit would have used the changed height and given 90 + 300 + 5 = 395.
    EXPECT_FLOAT_EQ(gm->backdropHeight, 263.0f);
}

// The fit still counts as done once the banner has loaded, though neither the banner nor its
// backdrop appears. The switch must be on when this test runs, hence the check at the start.
TEST_F(GameScene, WithTheBannerSwitchedOffItIsNeitherShownNorMadeRoomFor) {
    ASSERT_TRUE(game::DebugManager::DEBUG_BANNAR_HIDE);  // a program of its own
    ads->RequestBannerAd();
    ads->HideBannerAd();
    start();
    ASSERT_TRUE(waitFor([&] { return ads->bannerLoadFlag.load(); }));
    frames(2);
    EXPECT_TRUE(gm->adjust3Dview);
    EXPECT_TRUE(sdk().banners().empty());
    EXPECT_FALSE(adBack->activeSelf());
}

TEST_F(GameScene, HomeWithAnInterstitialLoadsTheMenuOnlyWhenItCloses) {
    ads->RequestAndLoadInterstitialAd();
    ads->RequestAndLoadAppOpenAd();
    ads->RequestBannerAd();
    start();
    // Waits for both ads, the banner fit and the end of the fade-in. With the black layer gone,
    // finding it active after the button press can only mean the fade-out.
    ASSERT_TRUE(waitFor([&] {
        return ads->EnableInterstitialAd() && ads->IsAppOpenAdAvailable() && gm->adjust3Dview &&
               !layers->layerActive[int(GameManager::LAYER_NO::BlackFeed)];
    }));
    gm->StartBGM(GameManager::BGM_MODE::BGM_NORMAL);
    // Dummy handlers, set so that the checks below can see the way home clear them. Handlers left
    // behind would outlive the scene, because the ad service lives on into the menu.
    ads->OnRewardAdClosed = [] {};
    ads->OnRewardAdSuccess = [] {};
    ads->OnLoadBannerAd = [](float) {};
    gm->OnClickHomeButton();
    EXPECT_FALSE(bgm->isPlaying());
    EXPECT_FALSE(ads->OnRewardAdClosed);
    EXPECT_FALSE(ads->OnRewardAdSuccess);
    EXPECT_FALSE(ads->OnLoadBannerAd);
    EXPECT_TRUE(sdk().banners().empty());
    EXPECT_TRUE(layers->layerActive[int(GameManager::LAYER_NO::BlackFeed)]);
    // The interstitial comes up when the fade to black has ended, not at the press itself.
    ASSERT_TRUE(waitFor([&] { return onScreen() == engine::AdFormat::Interstitial; }));
    EXPECT_TRUE(gm->ToMenuFlg);
    EXPECT_TRUE(gm->skipOpenAd);
    // A resume while the interstitial shows brings no app-open ad.
    e.setPaused(true);
    e.setPaused(false);
    frames(60);
    EXPECT_EQ(onScreen(), engine::AdFormat::Interstitial);
    // The app-open ad is still in stock, so the resume did not use it up, and the scene has not
    // changed behind the interstitial.
    EXPECT_TRUE(ads->IsAppOpenAdAvailable());
    EXPECT_EQ(e.scene().name(), "Test");
    // The countdown has to be finished before the close is accepted, and the menu is loaded after
    // that close.
    sdk().finishCountdown();
    ASSERT_TRUE(sdk().closeFullScreen());
    ASSERT_TRUE(waitFor([&] { return e.scene().name() == "MenuScene"; }));
    // One load was asked for by the test; the second is the replacement for the ad just used.
    EXPECT_EQ(sdk().loadCount(engine::AdFormat::Interstitial), 2);
    // The run's ad service is the same one.
    EXPECT_EQ(game::AdManager::instance.get(), ads);
}

// FadeOutEnd is called directly, which skips the button and the fade. The failed show has to be
// treated like a close: the menu loads and a replacement is requested, so the player is not left
// on a black screen.
TEST_F(GameScene, AnInterstitialThatFailsToShowStillTakesThePlayerToTheMenu) {
    ads->RequestAndLoadInterstitialAd();
    start();
    ASSERT_TRUE(waitFor([&] { return ads->EnableInterstitialAd(); }));
    sdk().failNextShow();
    gm->FadeOutEnd();
    EXPECT_TRUE(gm->skipOpenAd);
    ASSERT_TRUE(waitFor([&] { return e.scene().name() == "MenuScene"; }));
    EXPECT_FALSE(onScreen().has_value());
    EXPECT_EQ(sdk().loadCount(engine::AdFormat::Interstitial), 2);
}

// Two cases without an ad to show. With the service present, the end of the fade requests an
// interstitial for next time, so the count rises by one; with no service the count stays and the
// null instance must be tolerated.
TEST_F(GameScene, WithoutAnInterstitialTheMenuLoadsStraightAfterTheFade) {
    for (bool withService : {true, false}) {
        SCOPED_TRACE(withService);
        const int requests = sdk().loadCount(engine::AdFormat::Interstitial);
        game::AdManager::instance = withService ? ads : nullptr;
        // The flag is set on the way home, so it is cleared to let the second pass go through the
        // same steps as the first.
        gm->ToMenuFlg = false;
        gm->FadeOutEnd();
        EXPECT_FALSE(onScreen().has_value());
        EXPECT_FALSE(gm->skipOpenAd);
        // No frame runs in this test, so the load is still pending and the old scene, with its
        // controller, can be used for the second pass.
        EXPECT_EQ(e.pendingSceneLoad(), "MenuScene");
        EXPECT_EQ(sdk().loadCount(engine::AdFormat::Interstitial),
                  requests + (withService ? 1 : 0));
        game::AdManager::instance = ads;
    }
}

// A pause followed by a resume stands for the player leaving the app and coming back. The ad
// belongs to the resume: the 30 frames spent paused must not bring it up.
TEST_F(GameScene, AResumeDuringPlayShowsTheAppOpenAd) {
    start();
    e.setPaused(true);
    e.setPaused(false);
    frames(30);
    EXPECT_FALSE(onScreen().has_value());  // none available
    ads->RequestAndLoadAppOpenAd();
    ASSERT_TRUE(waitFor([&] { return ads->IsAppOpenAdAvailable(); }));
    e.setPaused(true);
    frames(30);
    EXPECT_FALSE(onScreen().has_value());  // nothing on pause
    e.setPaused(false);
    ASSERT_TRUE(waitFor([&] { return onScreen() == engine::AdFormat::AppOpen; }));
    sdk().finishCountdown();
    ASSERT_TRUE(sdk().closeFullScreen());
    // The next one loads by itself; blocked, it is not shown.
    ASSERT_TRUE(waitFor([&] { return ads->IsAppOpenAdAvailable(); }));
    // The ad is known to be available here, so the block alone keeps it off the screen.
    gm->SetSkipOpenAd(true);
    e.setPaused(true);
    e.setPaused(false);
    frames(60);
    EXPECT_FALSE(onScreen().has_value());
}

// Once the fade-out has ended, StartBGM refuses all three modes, so a late call from play cannot
// start music over the change of scene.
TEST_F(GameScene, NoMusicStartsOnceTheSceneIsLeaving) {
    start();
    gm->FadeOutEnd();
    for (auto mode : {GameManager::BGM_MODE::BGM_NORMAL, GameManager::BGM_MODE::BGM_MOVE,
                      GameManager::BGM_MODE::BGM_DOWN}) {
        gm->StartBGM(mode);
        EXPECT_FALSE(bgm->isPlaying());
    }
}

TEST_F(GameScene, TheStageClearAwardGoesHomeWhenItsDialogCloses) {
    start();
    // Lets the opening fade finish first; otherwise the black layer would still be active and the
    // check after the first call would fail.
    frames(40);
    // Without coinGet_wait_flag the end of a coin award leaves the scene alone. With it set, the
    // same call clears the flag and starts the fade home, so the flag works for one award.
    gm->Finish_AddCoin();
    EXPECT_FALSE(layers->layerActive[int(GameManager::LAYER_NO::BlackFeed)]);
    gm->coinGet_wait_flag = true;
    gm->Finish_AddCoin();
    EXPECT_FALSE(gm->coinGet_wait_flag);
    EXPECT_TRUE(layers->layerActive[int(GameManager::LAYER_NO::BlackFeed)]);
}

TEST_F(GameScene, CoinsSpentAreCountedForTheVisitAndTheRun) {
    start();
    // The count for the run is a static that earlier tests may have raised, so the check is on the
    // difference. The count for the visit belongs to the controller and starts at 0.
    const int before = game::MenuManager::allUseCoinCount;
    gm->UseCoinAdd();
    gm->UseCoinAdd();
    EXPECT_EQ(gm->useCoinCount, 2);
    EXPECT_EQ(game::MenuManager::allUseCoinCount, before + 2);
}

}  // namespace
