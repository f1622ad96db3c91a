// The game scene controller: stage choice, sound switch, views, banner fitting and the way home.
#include <gtest/gtest.h>

#include "engine/app/engine_types.h"
#include "engine/assets/asset_library.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/platform_module.h"
#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/AdManager.h"
#include "game/CameraManager.h"
#include "game/GameManager.h"
#include "game/LayerFadeManager.h"
#include "game/LayerManager.h"
#include "game/OperationButtonManager.h"
#include "game/StageInfoManager.h"
#include "game/register_types.h"

namespace {

using game::GameManager;
using Mode = game::MenuManager::GAME_MODE;

constexpr double kFrame = 1.0 / 60.0;

void registerOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::registerEngineTypes(engine::Registry::get());
    game::registerGameTypes();
}

// An ad service that records what the scene asks of it.
class FakeAds : public game::AdManager {
  public:
    bool interstitialReady = false;
    bool appOpenReady = false;
    int interstitialsShown = 0, appOpenShown = 0, bannersShown = 0, bannersHidden = 0,
        interstitialRequests = 0;
    bool HasBanner() const override { return true; }
    void ShowBannerAd() override { ++bannersShown; }
    void HideBannerAd() override { ++bannersHidden; }
    void RequestAndLoadInterstitialAd() override { ++interstitialRequests; }
    bool EnableInterstitialAd() const override { return interstitialReady; }
    void ShowInterstitialAd() override { ++interstitialsShown; }
    bool IsAppOpenAdAvailable() const override { return appOpenReady; }
    void ShowAppOpenAd() override { ++appOpenShown; }
};

// A stage template held in memory: its root carries only the description.
struct MemoryTemplate {
    engine::JsonAsset json;
    engine::TemplateAsset tmpl;
    explicit MemoryTemplate(const std::string& name) {
        json.file = "templates/test/" + name + ".json";
        json.json = {{"name", name},
                     {"components", {{{"class", "StageInfoManager"}, {"stageName", name}}}}};
        json.text = json.json.dump();
        tmpl.name = "test/" + name;
        tmpl.source = &json;
    }
};

class GameScene : public ::testing::Test {
  protected:
    void SetUp() override {
        registerOnce();
        engine::AssetLibrary::of(e);
        GameManager::gameMode = Mode::FREE_STAGE;
        GameManager::stageNo = 0;
        GameManager::soundFlg = true;
        game::AdManager::instance = nullptr;
        platform = e.addModule(std::make_unique<engine::PlatformModule>());
        platform->screen().setSize(1080, 2340);
        auto& s = e.resetScene("GameScene");

        auto* cams = s.createObject("Cameras");
        mainCam = s.createObject("Main", cams)->addComponent<engine::Camera>();
        mainCam->object().setPosition({29.5f, 17, -44});
        sideCam = s.createObject("Side", cams)->addComponent<engine::Camera>();
        sideCam->object().setPosition({76, 17, 2.75f});
        sideCam->object().setActive(false);

        auto* ui = s.createObject("UI");
        ui->addComponent<engine::Canvas>();
        auto makeButton = [&](const char* name) {
            auto* b = s.createObject(name, ui);
            auto* op = b->addComponent<game::OperationButtonManager>();
            op->enableImg = s.createObject("Glow", b)->addComponent<engine::Image>();
            return op;
        };
        soundBtn = makeButton("Sound");
        autoBtn = makeButton("Auto");
        adBack = s.createObject("AdBack", ui);
        auto* strip = s.createObject("Strip", adBack);
        strip->addComponent<engine::RectTransform>();
        strip->addComponent<engine::Image>();
        adBack->setActive(false);

        ctrl = s.createObject("GameManager");
        ctrl->setActive(false);  // fields first, then the creation hooks
        gm = ctrl->addComponent<GameManager>();
        layers = ctrl->addComponent<game::LayerManager>();
        layers->layers.clear();
        for (const char* n : {"Main", "ReDialog", "Claer", "GiantClawWatchAd", "BlackFeed"}) {
            auto* l = s.createObject(n, ui);
            l->addComponent<engine::CanvasGroup>();
            l->addComponent<game::LayerFadeManager>();
            l->setActive(false);
            layers->layers.push_back(l);
        }
        cameras = ctrl->addComponent<game::CameraManager>();
        cameras->mainCamera = mainCam;
        cameras->sideCamera = sideCam;
        bgm = ctrl->addComponent<engine::AudioSource>();
        se = ctrl->addComponent<engine::AudioSource>();
        bgm->playOnAwake = se->playOnAwake = false;

        gm->mainView = gm->mainCamera = mainCam;
        gm->sideView = sideCam;
        gm->soundBtn = soundBtn;
        gm->viewAutoBtn = autoBtn;
        gm->adBackRoot = adBack;
        gm->itemRoot = s.createObject("ItemRoot");
        for (int i = 0; i < 4; ++i) {
            free_.push_back(std::make_unique<MemoryTemplate>("free" + std::to_string(i)));
            challenge_.push_back(std::make_unique<MemoryTemplate>("challenge" + std::to_string(i)));
            gm->stageData[std::size_t(i)] = &free_.back()->tmpl;
            gm->stageChallengeStageData[std::size_t(i)] = &challenge_.back()->tmpl;
        }
        gm->BGM_NOMAL = clip("rest");
        gm->BGM_MOVE = clip("move");
        gm->BGM_DOWN = clip("drop");
    }
    void TearDown() override { game::AdManager::instance = nullptr; }
    static std::shared_ptr<engine::AudioClip> clip(const std::string& name) {
        return std::make_shared<engine::AudioClip>(name, std::vector<float>(44100 * 2, 0.0f));
    }
    void start() {
        ctrl->setActive(true);
        e.runFrame(kFrame);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.runFrame(kFrame);
    }
    engine::SceneObject* stage() const {
        return gm->itemRoot->childCount() ? gm->itemRoot->child(0) : nullptr;
    }

    engine::Engine e;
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
    std::vector<std::unique_ptr<MemoryTemplate>> free_, challenge_;
};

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
    gm->itemRoot->child(0)->destroy();
    e.runFrame(kFrame);
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        GameManager::soundFlg = on;
        gm->onStart();
        EXPECT_EQ(GameManager::soundFlg, on);
        EXPECT_EQ(bgm->mute, !on);
        ASSERT_NE(GameManager::SeAudio, nullptr);
        EXPECT_EQ(GameManager::SeAudio->mute, !on);
        EXPECT_EQ(soundBtn->status, on ? game::OperationButtonManager::OP_BUTTON_STATUS::ON
                                       : game::OperationButtonManager::OP_BUTTON_STATUS::OFF);
        // The button flips both sources and the look.
        gm->OnSoundButton();
        EXPECT_EQ(GameManager::soundFlg, !on);
        EXPECT_EQ(bgm->mute, on);
        EXPECT_EQ(se->mute, on);
        EXPECT_EQ(soundBtn->enableImg->object().activeSelf(), !on);
        gm->itemRoot->child(0)->destroy();
        e.runFrame(kFrame);
    }
}

TEST_F(GameScene, MutingKeepsTheMusicPlaying) {
    start();
    gm->StartBGM(GameManager::BGM_MODE::BGM_MOVE);
    gm->OnSoundButton();
    frames(10);
    EXPECT_TRUE(bgm->mute);
    EXPECT_TRUE(bgm->isPlaying());
    EXPECT_EQ(bgm->clip, gm->BGM_MOVE);
}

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
    EXPECT_EQ(gm->viewMode, 0);
    EXPECT_TRUE(mainCam->object().activeSelf());
    EXPECT_EQ(sideCam->object().position(), cameras->sideCameraHomePos);
    sideCam->object().setPosition(moved);
    gm->OnChangeViewButton();
    EXPECT_EQ(gm->viewMode, 1);
    EXPECT_EQ(sideCam->object().position(), cameras->sideCameraHomePos);
}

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
    frames(40);
    EXPECT_FALSE(layers->layerActive[int(GameManager::LAYER_NO::BlackFeed)]);
    EXPECT_TRUE(layers->layerActive[int(GameManager::LAYER_NO::Main)]);
}

TEST_F(GameScene, ALateBannerRefitsTheViewOnceWithItsHeight) {
    platform->screen().setInsets(90, 40);
    FakeAds ads;
    game::AdManager::instance = &ads;
    start();
    EXPECT_FLOAT_EQ(gm->backdropHeight, 90.0f + 0.0f + 5.0f);
    frames(5);
    EXPECT_FALSE(gm->adjust3Dview);
    ads.bannerHeight = 150.0f;
    ads.bannerLoadFlag = true;
    e.runFrame(kFrame);
    EXPECT_TRUE(gm->adjust3Dview);
    EXPECT_FLOAT_EQ(gm->backdropHeight, 90.0f + 150.0f + 5.0f);
    EXPECT_EQ(ads.bannersShown, 1);
    EXPECT_TRUE(adBack->activeSelf());
    ads.bannerHeight = 300.0f;
    frames(5);
    EXPECT_FLOAT_EQ(gm->backdropHeight, 245.0f);
    EXPECT_EQ(ads.bannersShown, 1);
}

TEST_F(GameScene, HomeWithAnInterstitialLoadsTheMenuOnlyWhenItCloses) {
    FakeAds ads;
    ads.interstitialReady = true;
    ads.appOpenReady = true;
    game::AdManager::instance = &ads;
    start();
    frames(40);
    gm->StartBGM(GameManager::BGM_MODE::BGM_NORMAL);
    ads.OnRewardAdClosed = [] {};
    gm->OnClickHomeButton();
    EXPECT_FALSE(bgm->isPlaying());
    EXPECT_FALSE(ads.OnRewardAdClosed);
    EXPECT_EQ(ads.bannersHidden, 1);
    EXPECT_TRUE(layers->layerActive[int(GameManager::LAYER_NO::BlackFeed)]);
    for (int i = 0; i < 40 && ads.interstitialsShown == 0; ++i) e.runFrame(kFrame);
    EXPECT_EQ(ads.interstitialsShown, 1);
    EXPECT_TRUE(gm->ToMenuFlg);
    EXPECT_TRUE(gm->skipOpenAd);
    EXPECT_EQ(e.pendingSceneLoad(), "");
    // A resume while the interstitial shows brings no app-open ad.
    e.setPaused(true);
    e.setPaused(false);
    EXPECT_EQ(ads.appOpenShown, 0);
    ASSERT_TRUE(ads.OnInterstitialAdFinish);
    ads.OnInterstitialAdFinish();
    EXPECT_EQ(ads.interstitialRequests, 1);
    EXPECT_EQ(e.pendingSceneLoad(), "MenuScene");
}

TEST_F(GameScene, WithoutAnInterstitialTheMenuLoadsStraightAfterTheFade) {
    for (bool withService : {true, false}) {
        SCOPED_TRACE(withService);
        FakeAds ads;
        game::AdManager::instance = withService ? &ads : nullptr;
        gm->ToMenuFlg = false;
        gm->FadeOutEnd();
        EXPECT_EQ(ads.interstitialsShown, 0);
        EXPECT_FALSE(gm->skipOpenAd);
        EXPECT_EQ(e.pendingSceneLoad(), "MenuScene");
        EXPECT_EQ(ads.interstitialRequests, withService ? 1 : 0);
        game::AdManager::instance = nullptr;
    }
}

TEST_F(GameScene, AResumeDuringPlayShowsTheAppOpenAd) {
    FakeAds ads;
    game::AdManager::instance = &ads;
    start();
    e.setPaused(true);
    e.setPaused(false);
    EXPECT_EQ(ads.appOpenShown, 0);  // none available
    ads.appOpenReady = true;
    e.setPaused(true);
    EXPECT_EQ(ads.appOpenShown, 0);  // nothing on pause
    e.setPaused(false);
    EXPECT_EQ(ads.appOpenShown, 1);
    gm->SetSkipOpenAd(true);
    e.setPaused(true);
    e.setPaused(false);
    EXPECT_EQ(ads.appOpenShown, 1);
}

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
    frames(40);
    gm->Finish_AddCoin();
    EXPECT_FALSE(layers->layerActive[int(GameManager::LAYER_NO::BlackFeed)]);
    gm->coinGet_wait_flag = true;
    gm->Finish_AddCoin();
    EXPECT_FALSE(gm->coinGet_wait_flag);
    EXPECT_TRUE(layers->layerActive[int(GameManager::LAYER_NO::BlackFeed)]);
}

TEST_F(GameScene, CoinsSpentAreCountedForTheVisitAndTheRun) {
    start();
    const int before = game::MenuManager::allUseCoinCount;
    gm->UseCoinAdd();
    gm->UseCoinAdd();
    EXPECT_EQ(gm->useCoinCount, 2);
    EXPECT_EQ(game::MenuManager::allUseCoinCount, before + 2);
}

}  // namespace
