/*
 * Drives the menu scene as a small state machine, from the title to the main menu. The first visit
 * goes through ad start-up, the logo, a tap and, if needed, the age gate; later visits find
 * openingView set and go straight to the main menu. InitMenu puts up the first layers and sets the
 * mode, then onUpdate moves the mode on. Buttons set shared game state first and then load a
 * scene, mostly behind a fade to black. The effect source is shared by the whole class, so
 * onCreate sets it and onDestroy lets it go.
 */
#include "game/MenuManager.h"

#include "engine/assets/asset_library.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/services/browser.h"
#include "engine/services/review_sdk.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/AdManager.h"
#include "game/AgeConfirmManager.h"
#include "game/AnalyticsManager.h"
#include "game/CoinManager.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "game/ItemDataManger.h"
#include "game/LayerManager.h"
#include "game/OperationButtonManager.h"

#ifndef CLAW_GAME_VERSION
// Used only when the build defines no version; the title then reads "Ver 0".
#define CLAW_GAME_VERSION "0"
#endif

namespace game {

// Loads the saved data and finds the sibling components that the later steps use. InitMenu,
// reached from onStart, relies on the layer manager and audio sources found here.
void MenuManager::onCreate() {
    DataManager::LoadData();
    ItemDataManger::Init();
    layerManager = object().getComponent<LayerManager>();
    // The two audio sources are told apart by their clip: the one with a clip set is the looping
    // music, the one without plays effects. If several match, the last one found is kept, so an
    // effect source must have no clip at this point.
    for (engine::AudioSource* source : object().getComponents<engine::AudioSource>()) {
        if (source->clip) {
            bgmAudio = source;
            bgmAudio->loop = true;
        } else {
            SeAudio = source;
            SeAudio->loop = false;
        }
    }
    const bool ja = GameManager::IsJapanese();
    if (tapToStart) tapToStart->sprite = ja ? tapToStartIMG_JPN : tapToStartIMG_ENG;
    if (otherGamesButtonText)
        otherGamesButtonText->text = ja ? "べつのゲーム\nであそぶ" : "More\nGames";
}

// The owner check matters because SeAudio is static: if another menu has already put its own
// source there, this one must leave it alone.
void MenuManager::onDestroy() {
    // The effect source dies with this scene; later scenes must not reach it.
    if (SeAudio && &SeAudio->object() == &object()) SeAudio = nullptr;
}

// openingView is static and is set once the main menu has been reached, so coming back from
// another scene skips the ad start-up.
void MenuManager::onStart() {
    if (openingView)
        InitMenu();
    else
        initWork();
}

// Both ways out lead to finish_initAdSystem, so the menu comes up with or without an ad service.
// With one, InitMenu waits for its answer and the mode stays INIT until then.
void MenuManager::initWork() {
    AdManager* ad = AdManager::instance.get();
    if (!ad) {
        // Without the ad service there is no consent step to wait for.
        finish_initAdSystem(std::nullopt);
        return;
    }
    ad->initAdSystem(engine::boundTo(
        *this, [this](std::optional<std::string> message) { finish_initAdSystem(message); }));
}

// The message is ignored: whatever the ad service reports, the start-up goes on.
void MenuManager::finish_initAdSystem(const std::optional<std::string>&) {
    startSequence(finish_initAdSystem_Sub());
}

// Waits a frame so that InitMenu runs from the engine's sequence and not inside the ad callback or
// onStart.
engine::Sequence MenuManager::finish_initAdSystem_Sub() {
    co_await engine::NextFrame{};
    InitMenu();
}

// Sets up the first view for both kinds of visit. A first visit gets the logo and waits for a tap;
// a return visit gets the start menu, and the next onUpdate finishes the work.
void MenuManager::InitMenu() {
    menuMode = openingView ? MENU_MODE::LOGO_TO_MENU : MENU_MODE::LOGO_MODE;
    const bool ja = GameManager::IsJapanese();
    if (logoImage) logoImage->sprite = ja ? Logo_JPN : Logo_ENG;
    if (textVersion) textVersion->text = std::string("Ver ") + CLAW_GAME_VERSION;
    if (layerManager) {
        // The black layer goes up at once, the wanted layer is shown behind it, and only then does
        // the black fade out. In another order the layer would be seen popping in.
        layerManager->viewLayer(int(LAYER_NO::BlackFeed), false, nullptr);
        layerManager->viewLayer(int(openingView ? LAYER_NO::StartMenu : LAYER_NO::Logo), false,
                                nullptr);
        layerManager->hideLayer(int(LAYER_NO::BlackFeed), true, nullptr);
    }
    // OnSoundButton flips the flag, so flipping it first keeps the player's setting while still
    // applying it to the audio sources and the button. With sound on, the flag goes true, false,
    // true, and both sources end up unmuted.
    GameManager::soundFlg = !GameManager::soundFlg;
    OnSoundButton();
    if (moreGamesButton) moreGamesButton->setActive(AdManager::over18Years);
    if (AdManager* ad = AdManager::instance.get()) ad->HideBannerAd();
    if (bgmAudio) bgmAudio->play();
}

// Only LOGO_MODE and LOGO_TO_MENU do work here; the other modes wait for a callback or a button.
// LOGO_TO_MENU lasts a single update, since each of its branches sets another mode, so a fade is
// not started again every frame.
void MenuManager::onUpdate() {
    switch (menuMode) {
        case MENU_MODE::LOGO_MODE:
            if (CheckTouch()) menuMode = MENU_MODE::LOGO_TO_MENU;
            break;
        case MENU_MODE::LOGO_TO_MENU:
            // InitMenu has already shown the start menu on a return visit, so only its contents
            // need setting up.
            if (openingView) {
                initMeinMenuView();
                menuMode = MENU_MODE::MENU_MODE;
            } else if (AgeConfirmManager::ad_able_yaer == -1) {
                // A year of -1 counts as no answer yet. The music stops for the age layer, and
                // OnFinishAgeCofirm starts it again and returns to LOGO_TO_MENU, where this test
                // runs once more.
                menuMode = MENU_MODE::AGE_CONFIRM;
                Stop_SE_BGM();
                if (layerManager)
                    layerManager->hideActiveLayer_and_viewLayer(int(LAYER_NO::AgeConfirm), true,
                                                                nullptr);
            } else {
                // The menu's contents are set up only when the layer change has ended, while the
                // mode moves on at once.
                if (layerManager)
                    layerManager->hideActiveLayer_and_viewLayer(
                        int(LAYER_NO::StartMenu), true,
                        engine::boundTo(*this, [this] { initMeinMenuView(); }));
                menuMode = MENU_MODE::MENU_MODE;
            }
            break;
        case MENU_MODE::INIT:
        case MENU_MODE::AGE_CONFIRM:
        case MENU_MODE::MENU_MODE:
            break;
    }
}

bool MenuManager::CheckTouch() {
    // The mouse's left button is the first touch too: a tap counts when it is lifted.
    engine::Input* input = engine::Input::of(engine());
    // The count is checked before touch 0 is read. A finger still held down does not count, and
    // neither does the lifting of a second finger.
    return input && input->touchCount() > 0 &&
           input->getTouch(0).phase == engine::TouchPhase::Ended;
}

void MenuManager::OnFinishAgeCofirm() {
    menuMode = MENU_MODE::LOGO_TO_MENU;
    if (bgmAudio) bgmAudio->play();
}

// Runs each time the main menu comes up. The ads are set up only the first time, because
// openingView then stays true for later menu scenes.
void MenuManager::initMeinMenuView() {
    if (!openingView) {
        openingView = true;
        InitializeMobileAds();
    }
    if (auto* coin = object().getComponent<CoinManager>()) {
        coin->ViewCoinCount();
        coin->InitCoinWork();
    }
    // The review counter moves only while lifeCount is above zero.
    if (GameManager::lifeCount > 0) ViewReviewRequest();
}

// Settles the age flag before the ads are requested, then updates the button that depends on it.
void MenuManager::InitializeMobileAds() {
    // The stored value is the first year in which the flag may be set: with 2020 stored, a clock
    // in 2024 sets it; with 2030 stored, the flag keeps its value.
    if (engine().now().year() >= AgeConfirmManager::ad_able_yaer) AdManager::over18Years = true;
    if (AdManager* ad = AdManager::instance.get()) {
        ad->mobileAdsInit();
        ad->RequestAndLoadAppOpenAd();
        ad->RequestAndLoadInterstitialAd();
        // The banner is requested here but hidden straight away, so the menu starts without it.
        ad->RequestBannerAd();
        ad->HideBannerAd();
    }
    // InitMenu set this button before the flag was settled, so it is set again here.
    if (moreGamesButton) moreGamesButton->setActive(AdManager::over18Years);
}

// Counts a visit and now and then asks for a review. The count is loaded, raised and saved before
// the request starts, so the visit is counted whatever the review flow does.
void MenuManager::ViewReviewRequest() {
    DataManager::LoadReviewRequest();
    ++GameManager::reviewLateCount;
    DataManager::SaveReviewRequest();
    const int n = GameManager::reviewLateCount;
    // Asks at counts 3, 5, 10, 15 and so on; at 4 or 6 nothing is shown.
    if (n == 3 || (n > 0 && n % 5 == 0)) startSequence(RequestStoreReview());
}

void MenuManager::RequestReview() {
    startSequence(RequestStoreReview());
}

// Two steps, each awaited: get the review info, then launch the review with it. Without info the
// sequence ends quietly.
engine::Sequence MenuManager::RequestStoreReview() {
    engine::Engine& e = engine();
    engine::ReviewSdk& review = engine::ReviewSdk::of(e);
    // The SDK answers on its own thread; the answers come back through the main thread.
    using Flow = std::optional<engine::ReviewInfo>;
    engine::Async<Flow> flow;
    // The callback captures the engine and the awaitable, not the menu, so it doesn't touch this
    // component from the other thread.
    review.requestReviewFlow([&e, flow](std::optional<engine::ReviewInfo> info,
                                        std::optional<engine::ReviewError> error) {
        // An error overrides any info that came with it, so the check after the wait has only one
        // failure case to handle.
        Flow got = error ? std::nullopt : info;
        e.runOnMainThread([flow, got]() mutable { flow.complete(got); });
    });
    const Flow info = co_await flow;
    if (!info) co_return;
    engine::Async<bool> launched;
    // The wait ends with true even on an error, since nothing after it depends on the outcome.
    review.launchReviewFlow(*info, [&e, launched](std::optional<engine::ReviewError>) {
        e.runOnMainThread([launched]() mutable { launched.complete(true); });
    });
    co_await launched;
}

// The scene loads when the black layer has finished fading in, or at once if there is no layer
// manager.
void MenuManager::fadeToScene(const std::string& scene) {
    auto load = engine::boundTo(*this, [this, scene] { engine().loadScene(scene); });
    if (layerManager)
        layerManager->viewLayer(int(LAYER_NO::BlackFeed), true, load);
    else
        load();
}

void MenuManager::OnClick_FreeStageSelectButton() {
    // Both stage buttons open the same scene; the mode tells them apart, so it is set before the
    // load can happen.
    GameManager::gameMode = GAME_MODE::FREE_STAGE;
    fadeToScene("SelectStage");
}

void MenuManager::OnClick_StageChallengeButton() {
    GameManager::gameMode = GAME_MODE::CHALLENGE_STAGE;
    fadeToScene("SelectStage");
}

void MenuManager::OnClick_CollectionBtn() {
    // The room comes with its own scene; until it is there the button leads nowhere rather
    // than to a black screen.
    if (!engine::AssetLibrary::of(engine()).exists("scenes/CollectionRoom.json")) {
        engine::logLine("no CollectionRoom scene: the collection button does nothing");
        return;
    }
    auto go = engine::boundTo(*this, [this] { loadCollectionScene(); });
    if (layerManager)
        layerManager->viewLayer(int(LAYER_NO::BlackFeed), true, go);
    else
        go();
}

// The report goes out just before the load, after the fade, so a press that finds no scene is not
// reported.
void MenuManager::loadCollectionScene() {
    AnalyticsManager::OnLogOutSelectStageInfo(AnalyticsManager::SELECT_MODE_COLLECTION,
                                              "collection");
    engine().loadScene("CollectionRoom");
}

// Copies this object's stage number to the game-wide one before loading, since the menu object
// goes away with its scene.
void MenuManager::loadGameScene() {
    if (AdManager* ad = AdManager::instance.get()) ad->HideBannerAd();
    GameManager::stageNo = stageNo;
    engine().loadScene("GameScene");
}

void MenuManager::OnClick_ReturnMenu_FeeStaqgeToSelect() {
    if (layerManager)
        layerManager->hideActiveLayer_and_viewLayer(int(LAYER_NO::StartMenu), true, nullptr);
}

void MenuManager::OnClick_ReturnMenu_StageChallengeToSelect() {
    if (layerManager)
        layerManager->hideActiveLayer_and_viewLayer(int(LAYER_NO::StartMenu), true, nullptr);
}

void MenuManager::OnClickExitButton() {
    // The quit hooks send the end-of-run report.
    engine().requestQuit();
}

void MenuManager::OnClickMoreGames() {
    engine::Browser::of(engine()).open(MORE_GAMES_URL);
}

// Flips the sound flag and mutes or unmutes both sources; they keep playing while muted, so the
// music does not restart.
void MenuManager::OnSoundButton() {
    const bool wasOn = GameManager::soundFlg;
    GameManager::soundFlg = !wasOn;
    if (bgmAudio) bgmAudio->mute = wasOn;
    if (SeAudio) SeAudio->mute = wasOn;
    if (!soundBtn) return;
    // The off look keeps the button pressable, or the sound could not be turned on again.
    if (wasOn)
        soundBtn->SetDisable(false, true);
    else
        soundBtn->SetEnable(false);
}

// Static, so code without a menu object can play an effect; with no source set it does nothing.
// The one source holds one clip at a time, so a new effect takes the place of the last.
void MenuManager::Play_SE(std::shared_ptr<engine::AudioClip> target) {
    if (!SeAudio) return;
    SeAudio->clip = std::move(target);
    SeAudio->loop = false;
    SeAudio->play();
}

void MenuManager::Stop_SE_BGM() {
    if (SeAudio) SeAudio->stop();
    if (bgmAudio) bgmAudio->stop();
}

void MenuManager::RePlayBGM() {
    if (bgmAudio) bgmAudio->play();
}

void MenuManager::viewCoinDialog(bool viewMode) {
    if (!layerManager) return;
    if (viewMode)
        layerManager->viewLayer(int(LAYER_NO::ReDialog), true, nullptr);
    else
        layerManager->hideLayer(int(LAYER_NO::ReDialog), true, nullptr);
}

// Empty slots and objects without the button component are skipped. Unlike the sound switch, a
// stage button that is off can't be pressed.
void MenuManager::SetStageButtonEnabled(bool set) {
    for (const auto& btn : stageBtn) {
        auto* op = btn ? btn->getComponent<OperationButtonManager>() : nullptr;
        if (!op) continue;
        if (set)
            op->SetEnable(false);
        else
            op->SetDisable(false, false);
    }
}

// Acts only on the return to the app, and only if an app-open ad is ready at that moment.
void MenuManager::onPause(bool paused) {
    if (paused) return;
    if (AdManager* ad = AdManager::instance.get(); ad && ad->IsAppOpenAdAvailable())
        ad->ShowAppOpenAd();
}

// The static values are registered by address, so the registry and the code share the same
// variables.
void MenuManager::registerType(engine::Registry& r) {
    r.add<MenuManager>("MenuManager")
        .setting<&MenuManager::Logo_JPN>()
        .setting<&MenuManager::Logo_ENG>()
        .setting<&MenuManager::logoImage>()
        .setting<&MenuManager::textVersion>()
        .setting<&MenuManager::otherGamesButtonText>()
        .setting<&MenuManager::pushArea>()
        .setting<&MenuManager::soundBtn>()
        .setting<&MenuManager::tapToStart>()
        .setting<&MenuManager::tapToStartIMG_JPN>()
        .setting<&MenuManager::tapToStartIMG_ENG>()
        .setting<&MenuManager::moreGamesButton>()
        .setting<&MenuManager::stageBtn>()
        .setting<&MenuManager::stageNo>()
        .state<&MenuManager::bgmAudio>()
        .state<&MenuManager::menuMode>()
        .state<&MenuManager::layerManager>()
        .method<&MenuManager::OnClick_FreeStageSelectButton>()
        .method<&MenuManager::OnClick_StageChallengeButton>()
        .method<&MenuManager::OnClick_CollectionBtn>()
        .method<&MenuManager::OnSoundButton>()
        .method<&MenuManager::OnClickMoreGames>()
        .method<&MenuManager::OnClickExitButton>()
        .method<&MenuManager::OnClick_ReturnMenu_FeeStaqgeToSelect>()
        .method<&MenuManager::OnClick_ReturnMenu_StageChallengeToSelect>()
        .method<&MenuManager::loadGameScene>()
        .method<&MenuManager::OnFinishAgeCofirm>()
        .method<&MenuManager::viewCoinDialog>()
        .method<&MenuManager::SetStageButtonEnabled>()
        .method<&MenuManager::Stop_SE_BGM>()
        .method<&MenuManager::RePlayBGM>()
        .method<&MenuManager::InitMenu>()
        .method<&MenuManager::ViewReviewRequest>()
        .method<&MenuManager::RequestReview>()
        .method<&MenuManager::CheckTouch>()
        .staticField("allUseCoinCount", &allUseCoinCount)
        .staticField("MAX_STAGE", &MAX_STAGE)
        .staticField("MAX_FREE_STAGE", &MAX_FREE_STAGE)
        .staticField("openingView", &openingView);
}

}  // namespace game
