/*
 * Builds the chosen stage under itemRoot, hands its settings to the arm, floor and giant claw, and
 * then runs the visit. A prize goes through GetItem, which queues it, then CheckGetList and
 * ViewGetItem, which present one at a time, and EndGetInfo, which resumes play or starts the stage
 * clear. getViewOn is held for the length of a presentation and blocks both the queue and view
 * changes. Leaving runs from OnClickHomeButton through FadeOutEnd and an optional interstitial ad
 * to OnFinishInterstitialAd, which loads the menu. Sound state is static and carries over between
 * scenes.
 */
#include "game/GameManager.h"

#include "engine/anim/animator.h"
#include "engine/assets/asset_library.h"
#include "engine/assets/template_ref.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/AdManager.h"
#include "game/AnalyticsManager.h"
#include "game/CameraManager.h"
#include "game/CoinManager.h"
#include "game/DebugManager.h"
#include "game/GameCameraManager.h"
#include "game/GiantClawManager.h"
#include "game/ItemDataManger.h"
#include "game/ItemManager.h"
#include "game/LayerManager.h"
#include "game/OperationButtonManager.h"
#include "game/StageBoxManager.h"
#include "game/StageInfoManager.h"
#include "game/armManager.h"
#include "game/particle_point.h"
#include "game/system_language.h"

namespace game {

// Looks up a manager on this same object and gives null when there is none, so callers test the
// result. The template body stands in this source file, so other source files have nothing to
// instantiate it from.
template <class T>
T* GameManager::own() const {
    return object().getComponent<T>();
}

// The order of the audio sources on the object decides their roles: the first is the music, a
// later one the effects. With three sources the third ends up in SeAudio, as each later one
// replaces the one before.
void GameManager::onCreate() {
    auto sources = object().getComponents<engine::AudioSource>();
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (i == 0) {
            bgmAudio = sources[i];
            bgmAudio->loop = true;
        } else {
            SeAudio = sources[i];
            SeAudio->loop = false;
        }
    }
    getList.clear();
    layerManager = own<LayerManager>();
}

// The address check leaves SeAudio alone if another GameManager has already put its own source
// there.
void GameManager::onDestroy() {
    // The effect source dies with this scene; later scenes must not reach it.
    if (SeAudio && &SeAudio->object() == &object()) SeAudio = nullptr;
}

// The stage has to be instantiated before SetStageInfo, which reads the first child of itemRoot. A
// stageNo outside the list or an empty slot builds nothing, and the rest of the start still runs.
void GameManager::onStart() {
    SetViewAuto();
    auto& list =
        gameMode == MenuManager::GAME_MODE::CHALLENGE_STAGE ? stageChallengeStageData : stageData;
    if (stageNo >= 0 && std::size_t(stageNo) < list.size() && list[std::size_t(stageNo)] &&
        itemRoot)
        engine::AssetLibrary::of(engine()).instantiate(*list[std::size_t(stageNo)],
                                                       itemRoot->scene(), itemRoot.get());
    SetStageInfo();
    GetItemViewInit();
    // OnSoundButton flips the flag, so it is flipped once beforehand to come out unchanged. With
    // soundFlg true it becomes false here and true again in the call, which also sets both mutes
    // and the button to match.
    soundFlg = !soundFlg;
    OnSoundButton();
    // There is no banner yet, so the view is fitted with height 0; onUpdate fits it again once a
    // banner has loaded.
    setSizeOf3DArea(0);
    // The play screen's panels take the safe area when they first show: fit again after them.
    refitNextFrame = true;
    if (layerManager) {
        // The black layer goes up before Main, so the stage is covered until the hide below ends
        // and calls FadeInEnd.
        layerManager->viewLayer(int(LAYER_NO::BlackFeed), false, nullptr);
        layerManager->viewLayer(int(LAYER_NO::Main), false, nullptr);
        layerManager->hideLayer(int(LAYER_NO::BlackFeed), true,
                                engine::boundTo(*this, [this] { FadeInEnd(); }));
    }
}

// Takes the settings from the first child of itemRoot and passes them on. Without that child or
// its StageInfoManager everything keeps its defaults, and stageName stays empty in the log written
// on leaving.
void GameManager::SetStageInfo() {
    if (!itemRoot || itemRoot->childCount() == 0) return;
    auto* info = itemRoot->child(0)->getComponent<StageInfoManager>();
    if (!info) return;
    // The back reference is set before initStage, so that the stage can already use it there.
    info->gameMng = this;
    info->initStage();
    if (stageBoxRoot) stageBoxRoot->SetFloor(info->floorType);
    if (armMng) {
        armMng->SetArmDownLimit(info->armDownLimitType, info->armDownLimit);
        armMng->SetArmType(info->armType);
    }
    // The arm type goes to the giant claw as well, which switches itself off for the whole stage
    // unless the type is NORMAL.
    if (auto* giant = own<GiantClawManager>()) giant->initGiantClaw(info->armType);
    AnalyticsManager::OnLogOutSelectStageInfo(gameMode == MenuManager::GAME_MODE::CHALLENGE_STAGE
                                                  ? AnalyticsManager::SELECT_MODE_CHALLENGE_STAGE
                                                  : AnalyticsManager::SELECT_MODE_FREE_STAGE,
                                              info->stageName);
    stageName = info->stageName;
}

// Called when the black layer has gone; coin display and coin work begin here and not in onStart.
void GameManager::FadeInEnd() {
    if (auto* coin = own<CoinManager>()) {
        coin->ViewCoinCount();
        coin->InitCoinWork();
    }
}

void GameManager::onUpdate() {
    AdManager* ad = AdManager::instance.get();
    // Done once per scene: adjust3Dview keeps later frames from fitting and showing the banner
    // again.
    if (!adjust3Dview && ad && ad->bannerLoadFlag.load()) {
        setSizeOf3DArea(ad->bannerHeight.load());
        adjust3Dview = true;
        if (!DebugManager::DEBUG_BANNAR_HIDE && ad->HasBanner()) ad->ShowBannerAd();
    }
    // The window was resized: fit now, and once more next frame, when the panels that follow
    // the safe area have caught up with the new size.
    if (const engine::Screen* screen = engine::Screen::of(engine())) {
        const glm::vec2 size{float(screen->width()), float(screen->height())};
        // A new size sets refitNextFrame and fits, which also records the size. In the next frame
        // the sizes agree, so the flag is cleared and the second fit is the last. The flag set in
        // onStart gives one extra fit the same way.
        if (size != fittedScreenSize || refitNextFrame) {
            refitNextFrame = size != fittedScreenSize;
            setSizeOf3DArea(fittedAdHeight);
        }
    }
    CheckGetList();
}

// Fits the 3D view between the corner markers, then sizes the strip behind the banner. The height
// and screen size are recorded first, because onUpdate compares against them even when a later
// step returns early.
void GameManager::setSizeOf3DArea(float adHeight) {
    fittedAdHeight = adHeight;
    if (const engine::Screen* screen = engine::Screen::of(engine()))
        fittedScreenSize = {float(screen->width()), float(screen->height())};
    // mainCamera is preferred, with mainView as the fallback; without a camera or any one of the
    // three markers the field of view is left as it was.
    engine::Camera* cam = mainCamera ? mainCamera.get() : mainView.get();
    if (cam && viewRect_topLeft && viewRect_bottomRight && viewRect_bottomLeft)
        if (auto* fit = cam->object().getComponent<GameCameraManager>())
            fit->changFiledOfView(viewRect_topLeft->position(), viewRect_bottomRight->position(),
                                  viewRect_bottomLeft->position());
    if (DebugManager::DEBUG_BANNAR_HIDE || !adBackRoot) return;
    adBackRoot->setActive(true);
    auto* image = adBackRoot->getComponentInChildren<engine::Image>(true);
    if (!image) return;
    const engine::Screen* screen = engine::Screen::of(engine());
    if (!screen) return;
    const engine::ScreenRect safe = screen->safeArea();
    const float bottomInset = safe.y;
    const float topInset = float(screen->height()) - safe.y - safe.height;
    // The larger inset counts, whichever edge it is on. On a screen 2000 high with safe.y 60 and
    // safe height 1840 the insets are 100 at the top and 60 at the bottom; a banner of 150 then
    // gives 100 + 150 + 5 = 255 pixels.
    const float h = std::max(topInset, bottomInset) + adHeight + 5.0f;
    auto* rect = image->object().getComponent<engine::RectTransform>();
    if (!rect) return;
    // Pixels to the canvas's units; the strip runs along the bottom over the full width.
    float scale = 1.0f;
    if (auto* canvas = image->object().getComponentInParent<engine::Canvas>())
        scale = canvas->scaleFor({float(screen->width()), float(screen->height())});
    rect->anchorMin = {0.0f, 0.0f};
    rect->anchorMax = {1.0f, 0.0f};
    rect->pivot = {0.5f, 0.5f};
    rect->sizeDelta = {0.0f, h / scale};
    // The pivot is in the middle, so raising it by half the height puts the lower edge on the
    // screen's bottom. With 255 pixels and a scale of 2 the strip is 127.5 units high and its
    // centre lies at 63.75.
    rect->anchoredPosition = {0.0f, h * 0.5f / scale};
    backdropHeight = h;
}

// Applies viewMode: 1 is the side view, 0 the main view, and another value leaves both cameras as
// they are. The new camera is switched on before the old one goes off, so with both present there
// is no moment without one.
void GameManager::SetView() {
    if (viewMode == 1) {
        if (sideView) sideView->object().setActive(true);
        if (mainView) mainView->object().setActive(false);
    } else if (viewMode == 0) {
        if (mainView) mainView->object().setActive(true);
        if (sideView) sideView->object().setActive(false);
    }
    if (auto* cams = own<CameraManager>()) cams->SwitchCamera(viewMode);
}

void GameManager::OnChangeViewButton() {
    // 0 becomes 1, and any other value goes back to 0.
    viewMode = viewMode == 0 ? 1 : 0;
    SetView();
}

void GameManager::ViewChange(int mode) {
    // The presentation is held in front of the main camera: the side view would hide it and
    // stop its animation, whose end gives the controls back.
    if (getViewOn) {
        // Only the latest request is kept, and viewMode stays 0 meanwhile. If mode 1 is asked for
        // during a presentation, EndGetInfo passes that 1 to this method again afterwards.
        viewAfterGetInfo = mode;
        return;
    }
    if (mode == viewMode) return;
    viewMode = mode;
    SetView();
}

void GameManager::OnAutoViewButton() {
    viewAuto = !viewAuto;
    SetViewAuto();
}

// Only brings the button's look in line with viewAuto; the cameras are not touched.
void GameManager::SetViewAuto() {
    if (!viewAutoBtn) return;
    if (viewAuto)
        viewAutoBtn->SetEnable(false);
    else
        viewAutoBtn->SetDisable(false, true);
}

// Flips the static flag, so the choice also holds in later scenes. The sources are muted or
// unmuted even when the scene has no sound button.
void GameManager::OnSoundButton() {
    const bool old = soundFlg;
    soundFlg = !old;
    SoundOutSw(!old);
    if (!soundBtn) return;
    if (old)
        soundBtn->SetDisable(false, true);
    else
        soundBtn->SetEnable(false);
}

// The argument means audible, the opposite of mute. Playback and soundFlg are left alone, so muted
// music keeps its place.
void GameManager::SoundOutSw(bool set) {
    if (SeAudio) SeAudio->mute = !set;
    if (bgmAudio) bgmAudio->mute = !set;
}

// The clip comes by value, so moving it into the source leaves the members such as BGM_MOVE filled
// for the next call.
void GameManager::PlayBGM(Clip target) {
    if (!bgmAudio) return;
    bgmAudio->clip = std::move(target);
    bgmAudio->loop = true;
    bgmAudio->play();
}

void GameManager::StartBGM(BGM_MODE type) {
    // Once FadeOutEnd has set ToMenuFlg, a late request from the claw can no longer start music on
    // the way to the menu.
    if (ToMenuFlg) return;
    switch (type) {
        case BGM_MODE::BGM_NORMAL:
            PlayBGM(BGM_NOMAL);
            break;
        case BGM_MODE::BGM_MOVE:
            PlayBGM(BGM_MOVE);
            break;
        case BGM_MODE::BGM_DOWN:
            PlayBGM(BGM_DOWN);
            break;
    }
}

void GameManager::StopBGM() {
    if (bgmAudio) bgmAudio->stop();
}

void GameManager::RePlayBGM() {
    if (bgmAudio) bgmAudio->play();
}

// Static, so other components can play an effect without holding a GameManager. All effects share
// one source, so a new one replaces the clip of the one before; without a source the call does
// nothing.
void GameManager::PlaySE(Clip target) {
    if (!SeAudio) return;
    SeAudio->clip = std::move(target);
    SeAudio->loop = false;
    SeAudio->play();
}

void GameManager::StopSE() {
    if (SeAudio) SeAudio->stop();
}

// Shows or hides the main controls together, skipping those the scene does not have. The list
// holds addresses, so no reference is copied.
void GameManager::SetMainButtonEnable(bool set) {
    for (const auto* o : {&leftBtn, &backBtn, &homeBtn, &retBtn, &sideBtn})
        if (*o) (*o)->setActive(set);
    // The giant claw picks the button to show from its own mode, so turning the controls on does
    // not bring up both of its buttons.
    if (auto* giant = own<GiantClawManager>()) giant->setButtonActive(set);
}

// Dialog and main controls take turns: the controls are hidden while the dialog is up and come
// back when it goes. They switch even without a layer manager.
void GameManager::viewCoinDialog(bool show) {
    if (layerManager) {
        if (show)
            layerManager->viewLayer(int(LAYER_NO::ReDialog), true, nullptr);
        else
            layerManager->hideLayer(int(LAYER_NO::ReDialog), true, nullptr);
    }
    SetMainButtonEnable(!show);
}

// Counts twice: useCoinCount is for this visit and goes into the log on leaving, while the static
// total in MenuManager outlives the scene.
void GameManager::UseCoinAdd() {
    ++useCoinCount;
    ++MenuManager::allUseCoinCount;
}

// First step of the way out, taken by the home button and also by Finish_AddCoin after a stage
// clear. The log is written here, while the figures of the visit are still at hand.
void GameManager::OnClickHomeButton() {
    AnalyticsManager::OnLogOutStageEndInfo(stageName, useCoinCount, itemGetFlag);
    // Comes before the fade, and so before FadeOutEnd sets its own listener for the interstitial.
    if (AdManager* ad = AdManager::instance.get()) ad->clearAllAction();
    StopBGM();
    StopSE();
    if (AdManager* ad = AdManager::instance.get(); ad && ad->HasBanner()) ad->HideBannerAd();
    if (layerManager)
        layerManager->viewLayer(int(LAYER_NO::BlackFeed), true,
                                engine::boundTo(*this, [this] { FadeOutEnd(); }));
    else
        FadeOutEnd();
}

void GameManager::FadeOutEnd() {
    // Until here StartBGM was still allowed, so music may have begun during the fade; the flag is
    // set first and then both sources are stopped again.
    ToMenuFlg = true;
    StopSE();
    StopBGM();
    AdManager* ad = AdManager::instance.get();
    if (ad && ad->EnableInterstitialAd()) {
        // Set before the ad is shown: coming back from it calls onPause(false), which would
        // otherwise offer an app open ad on top.
        skipOpenAd = true;
        // The ad service outlives this scene: the listener ends with this component.
        ad->OnInterstitialAdFinish = engine::boundTo(*this, [this] { OnFinishInterstitialAd(); });
        ad->ShowInterstitialAd();
    } else {
        OnFinishInterstitialAd();
    }
}

// Both ways out meet here, with or without an ad shown. The next interstitial is requested before
// the scene is left, so it can load in the meantime.
void GameManager::OnFinishInterstitialAd() {
    if (AdManager* ad = AdManager::instance.get()) ad->RequestAndLoadInterstitialAd();
    engine().loadScene("MenuScene");
}

// Leaves the stage only when ClearViewEnd has set the flag, so coins added during play do not end
// the visit. The flag is cleared first, which makes a second call do nothing.
void GameManager::Finish_AddCoin() {
    if (!coinGet_wait_flag) return;
    coinGet_wait_flag = false;
    OnClickHomeButton();
}

void GameManager::onPause(bool paused) {
    // An app open ad is offered only on coming back, and not while skipOpenAd marks that another
    // ad was the reason for the pause.
    if (paused || skipOpenAd) return;
    if (AdManager* ad = AdManager::instance.get(); ad && ad->IsAppOpenAdAvailable())
        ad->ShowAppOpenAd();
}

void GameManager::SetSkipOpenAd(bool setVal) {
    skipOpenAd = setVal;
}

// Only queues the prize, so several caught together are shown one after another from onUpdate. The
// coin dialog is closed to make room for the presentation.
void GameManager::GetItem(engine::SceneObject* item) {
    getList.push_back(item);
    if (auto* coin = own<CoinManager>()) coin->CoinDialog_off();
}

// Takes one entry per call and only while no presentation runs. The main view is forced through
// viewMode and SetView, whatever view was on.
void GameManager::CheckGetList() {
    if (getViewOn || getList.empty()) return;
    viewMode = 0;
    SetView();
    engine::SceneObject* entry = getList.front().get();
    getList.erase(getList.begin());
    // Must be set before ViewGetItem, which clears it again for an entry that cannot be shown; set
    // afterwards, it would stay true and block the queue.
    getViewOn = true;
    ViewGetItem(entry);
}

void GameManager::ViewGetItem(engine::SceneObject* item) {
    ItemManager* got = ItemManager::findFrom(item);
    if (!got || ItemManager::isNeverPresented(got->type)) {
        // Nothing to show: let the next entry of the queue come up instead of stalling, and
        // take away what would otherwise stay frozen in the chute's mouth.
        if (got) got->erase();
        getViewOn = false;
        return;
    }
    if (getItemsRoot) {
        getItemsRoot->setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        // The models are ready-made children of getItemsRoot, one shown by its type matching the
        // prize's; children without an ItemManager keep their state.
        for (int i = 0; i < getItemsRoot->childCount(); ++i) {
            engine::SceneObject* model = getItemsRoot->child(i);
            if (auto* shown = model->getComponent<ItemManager>())
                model->setActive(shown->type == got->type);
        }
        if (auto* anim = getItemsRoot->getComponent<engine::Animator>())
            anim->play("gameSene@getItem_anime");
    }
    // The prize is recorded as soon as it is shown, so leaving during the animation does not lose
    // it.
    ItemDataManger::AddItem(got->type);
    SetMainButtonEnable(false);
    if (getRoot) getRoot->setActive(true);
    SetGetParticle(got, getParticle);
    getItem = item;
    PlaySE(SE_get);
    std::string name(ItemManager::typeName(got->type));
    // The log tells prizes caught with the giant hands apart by a suffix on the type name.
    if (auto* giant = own<GiantClawManager>(); giant && giant->useGiantClaw) name += "_GIANT_CLAW";
    AnalyticsManager::OnLogOutGetItemInfo(name);
    itemGetFlag = true;
    if (getItemName) getItemName->text = ItemDataManger().GetName(got->type, IsJapanese() ? 0 : 1);
    if (getInfoView) getInfoView->setActive(true);
}

// Puts the effect under the item's particle point; without an item, an effect or such a point
// nothing is created.
void GameManager::SetGetParticle(ItemManager* itemMng, const engine::TemplateAsset* setParticle) {
    if (!itemMng || !setParticle) return;
    if (engine::SceneObject* point = findParticlePoint(itemMng->object()))
        engine::AssetLibrary::of(engine()).instantiate(*setParticle, point->scene(), point);
}

// Makes the display models kinematic, so physics does not pull them out of the presentation.
void GameManager::GetItemViewInit() {
    if (!getItemsRoot) return;
    for (int i = 0; i < getItemsRoot->childCount(); ++i)
        // The display models wait inactive until their kind is got: reach them all the same.
        for (auto* body : getItemsRoot->child(i)->getComponentsInChildren<engine::RigidBody>(true))
            body->isKinematic = true;
}

// Ends the presentation in a fixed order: hide it, erase the prize, count what is left, then
// either clear the stage or resume play.
void GameManager::EndGetInfo() {
    if (getRoot) getRoot->setActive(false);
    if (getInfoView) getInfoView->setActive(false);
    // The prize may sit inside another item, so an ItemManager on its direct parent is erased too.
    // Both come before the count, which decides whether the stage is cleared.
    if (engine::SceneObject* item = getItem.get()) {
        if (ItemManager* got = ItemManager::findFrom(item)) got->erase();
        if (item->parent())
            if (auto* outer = item->parent()->getComponent<ItemManager>()) outer->erase();
    }
    if (GetRestItems() == 0) {
        // The stage is cleared: nothing more is presented in this visit.
        ViewClearLogo();
        // getViewOn stays true on this path; that is what keeps CheckGetList from taking further
        // entries.
        return;
    }
    // Cleared before ViewChange, which would otherwise just store the mode again, and the -1 below
    // would then drop it.
    getViewOn = false;
    if (viewAfterGetInfo >= 0) {
        ViewChange(viewAfterGetInfo);
        viewAfterGetInfo = -1;
    }
    if (auto* coin = own<CoinManager>()) coin->GetItem_addCoin();
    SetMainButtonEnable(true);
}

// Counts the items under itemRoot that are of the kind GET_OBJECT; others do not hold up the
// clear. Without itemRoot the result is 0, which EndGetInfo takes as cleared.
int GameManager::GetRestItems() {
    if (!itemRoot) return 0;
    int rest = 0;
    for (auto* item : itemRoot->getComponentsInChildren<ItemManager>())
        if (item->getType == ItemManager::ITEM_GET_TYPE::GET_OBJECT) ++rest;
    return rest;
}

// Starts the clear display with the controls hidden; ClearViewEnd takes it down.
void GameManager::ViewClearLogo() {
    SetMainButtonEnable(false);
    if (clearLogo_Canvas) clearLogo_Canvas->setActive(true);
    if (partile_clear) partile_clear->setActive(true);
    PlaySE(SE_stageClear);
}

void GameManager::ClearViewEnd() {
    if (clearLogo_Canvas) clearLogo_Canvas->setActive(false);
    if (partile_clear) partile_clear->setActive(false);
    // Set before the coins are added, so that Finish_AddCoin is accepted even if it is called from
    // within StageClear_addCoin.
    coinGet_wait_flag = true;
    if (auto* coin = own<CoinManager>()) coin->StageClear_addCoin();
}

// The arm is reset before the items, and each item gets the reset effect at its own particle point
// after its Rest call. Without armRoot the items are still reset.
void GameManager::ItemReset() {
    if (armRoot)
        if (auto* arm = armRoot->getComponent<armManager>()) arm->ResetArm();
    if (!itemRoot) return;
    for (auto* item : itemRoot->getComponentsInChildren<ItemManager>()) {
        item->Rest();
        SetGetParticle(item, resetParticle);
    }
}

// The debug switch goes before the platform's language, so IsJapanese is false while it is on.
SystemLanguage GameManager::GetLang() {
    if (DebugManager::DEBUG_FORCE_ENGLISH) return SystemLanguage::English;
    return systemLanguage();
}

// getList, getItem and viewAfterGetInfo are not registered, although getViewOn is. bgmAudio and
// layerManager are left out as well; onCreate finds them anew.
void GameManager::registerType(engine::Registry& r) {
    r.add<GameManager>("GameManager")
        .setting<&GameManager::mainView>()
        .setting<&GameManager::sideView>()
        .setting<&GameManager::viewAutoBtn>()
        .setting<&GameManager::viewChangeBtn>()
        .setting<&GameManager::soundBtn>()
        .setting<&GameManager::leftBtn>()
        .setting<&GameManager::backBtn>()
        .setting<&GameManager::homeBtn>()
        .setting<&GameManager::retBtn>()
        .setting<&GameManager::sideBtn>()
        .state<&GameManager::viewAuto>()
        .setting<&GameManager::itemRoot>()
        .setting<&GameManager::getRoot>()
        .setting<&GameManager::getItemsRoot>()
        .setting<&GameManager::getParticle>()
        .setting<&GameManager::armRoot>()
        .setting<&GameManager::armMng>()
        .setting<&GameManager::SE_get>()
        .setting<&GameManager::SE_stageClear>()
        .setting<&GameManager::BGM_NOMAL>()
        .setting<&GameManager::BGM_MOVE>()
        .setting<&GameManager::BGM_DOWN>()
        .setting<&GameManager::SE_UseGiantClow>()
        .setting<&GameManager::SE_RetNormalClow>()
        .setting<&GameManager::mainCamera>()
        .setting<&GameManager::stageData>()
        .setting<&GameManager::stageChallengeStageData>()
        .setting<&GameManager::coinCountView>()
        .setting<&GameManager::clearLogo_Canvas>()
        .setting<&GameManager::partile_clear>()
        .setting<&GameManager::reviewCanvas>()
        .state<&GameManager::armDownLimit>()
        .setting<&GameManager::stageBoxRoot>()
        .setting<&GameManager::targetUI>()
        .setting<&GameManager::viewRect_topLeft>()
        .setting<&GameManager::viewRect_bottomRight>()
        .setting<&GameManager::viewRect_bottomLeft>()
        .setting<&GameManager::resetParticle>()
        .setting<&GameManager::adBackRoot>()
        .setting<&GameManager::getInfoView>()
        .setting<&GameManager::getItemName>()
        .state<&GameManager::viewMode>()
        .state<&GameManager::getViewOn>()
        .state<&GameManager::coinGet_wait_flag>()
        .state<&GameManager::adjust3Dview>()
        .state<&GameManager::fittedScreenSize>()
        .state<&GameManager::fittedAdHeight>()
        .state<&GameManager::refitNextFrame>()
        .state<&GameManager::ToMenuFlg>()
        .state<&GameManager::useCoinCount>()
        .state<&GameManager::itemGetFlag>()
        .state<&GameManager::stageName>()
        .state<&GameManager::skipOpenAd>()
        .method<&GameManager::OnChangeViewButton>()
        .method<&GameManager::OnAutoViewButton>()
        .method<&GameManager::ViewChange>()
        .method<&GameManager::SetView>()
        .method<&GameManager::SetViewAuto>()
        .method<&GameManager::OnSoundButton>()
        .method<&GameManager::SoundOutSw>()
        .method<&GameManager::StartBGM>()
        .method<&GameManager::StopBGM>()
        .method<&GameManager::RePlayBGM>()
        .method<&GameManager::viewCoinDialog>()
        .method<&GameManager::UseCoinAdd>()
        .method<&GameManager::FadeInEnd>()
        .method<&GameManager::OnClickHomeButton>()
        .method<&GameManager::FadeOutEnd>()
        .method<&GameManager::OnFinishInterstitialAd>()
        .method<&GameManager::Finish_AddCoin>()
        .method<&GameManager::SetSkipOpenAd>()
        .method<&GameManager::ItemReset>()
        .method<&GameManager::GetItem>()
        .method<&GameManager::CheckGetList>()
        .method<&GameManager::EndGetInfo>()
        .method<&GameManager::GetRestItems>()
        .method<&GameManager::ViewClearLogo>()
        .method<&GameManager::ClearViewEnd>()
        .method<&GameManager::GetItemViewInit>()
        .staticField("gameMode", &gameMode)
        .staticField("stageNo", &stageNo)
        .staticField("lifeCount", &lifeCount)
        // Stored as "LIFE_LIMIT", beside "LIFE_COUNT".
        .staticField("lifeRecoveryTime", &lifeRecoveryTime)
        .staticField("soundFlg", &soundFlg)
        .staticField("reviewLateCount", &reviewLateCount)
        .staticMethod<&GameManager::GetLang>()
        .staticMethod<&GameManager::StopSE>();
}

}  // namespace game
