/*
 * Manages a stock of giant claw uses that is earned with a rewarded video, kept in the settings
 * store and spent one per play. giantClawMode decides which button is shown: initGiantClaw picks
 * it at the start, and onUpdate picks again while the claw is at home and no uses are left.
 * WATCH_AD lasts from OnClickWatchAd until waitReward grants the uses or endWatch gives up.
 * useGiantClaw is true from the moment a use is spent until finishArmWork.
 */
#include "game/GiantClawManager.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/services/services.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/AdManager.h"
#include "game/AnalyticsManager.h"
#include "game/DebugManager.h"
#include "game/GameManager.h"
#include "game/LayerManager.h"

namespace game {

namespace {

// Saved counts are found under this text; with another one, loadRestGiantClawUse would start
// players at 0 again.
constexpr const char* kCountKey = "GIANT_CLAW_COUNT";
// The reward notice may come after the closed notice: it is looked for this many times, this
// far apart, the first look at once.
constexpr int kRewardChecks = 10;
// In seconds: ten waits of 0.1 make the longest wait for a late reward about one second.
constexpr double kRewardCheckInterval = 0.1;

void setText(const engine::Ref<engine::Text>& label, const char* text) {
    if (label) label->text = text;
}

void show(const engine::Ref<engine::SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}

// Searches inactive children too, so a button that is hidden now already has the right state when
// it is shown.
void setPressable(const engine::Ref<engine::SceneObject>& o, bool on) {
    if (!o) return;
    if (auto* button = o->getComponentInChildren<engine::Button>(true)) button->setInteractable(on);
}

}  // namespace

// Null when the object is not set or carries no GameManager, so callers check before they touch
// music or clips.
GameManager* GiantClawManager::gameManager() const {
    return gameMng ? gameMng->getComponent<GameManager>() : nullptr;
}

void GiantClawManager::onCreate() {
    if (armMngObj) armMng = armMngObj->getComponent<armManager>();
    // The number of uses is written out in both texts, so they have to change together with
    // GIANT_CLAW_USE_PER_AD.
    if (GameManager::IsJapanese()) {
        setText(buttonWaitAd_label, "ゲット\nビッグハンド");
        setText(buttonUse_GiantClawTitileLabel, "ビッグハンド");
        setText(intWatchAd_label, "広告動画を見て\nビッグハンド(５回分)をゲット");
        setText(buttonWatchAd_label, "広告動画\nを見る");
    } else {
        setText(buttonWaitAd_label, "Get\nGiant Claw");
        setText(buttonUse_GiantClawTitileLabel, "Giant Claw");
        setText(intWatchAd_label, "Watch AD Video And\nGet Gaint Claw(5 Times)");
        setText(buttonWatchAd_label, "Watch\nAD Video");
    }
    layerManager = object().getComponent<LayerManager>();
}

// True also means that AdManager::instance exists; chooseMode and initGiantClaw rely on that and
// use it without another check.
bool GiantClawManager::adCanBeAsked() const {
    return engine::Network::of(engine()).reachability() !=
               engine::Network::Reachability::NotReachable &&
           AdManager::instance;
}

// A missing arm counts as being at home, so the buttons still follow the mode. Spending a use
// checks for the arm separately.
bool GiantClawManager::clawAtHome() const {
    return !armMng || armMng->status == armManager::ARM_STATUS::HOME_POSION;
}

// Saved uses go before a new video: with 3 left the mode is GIANT_CLAW_ENABLE even if a video is
// ready. With 0 left it depends on the video. Only the mode changes here; the caller has to redraw
// the buttons.
void GiantClawManager::chooseMode() {
    if (restGiantClawUse > 0)
        giantClawMode = GIANT_CLAW_MODE::GIANT_CLAW_ENABLE;
    else if (adCanBeAsked() && AdManager::instance->EnableRewardAd())
        giantClawMode = GIANT_CLAW_MODE::WAIT_WATCH_AD;
    else
        giantClawMode = GIANT_CLAW_MODE::NOT_ENABLE;
}

void GiantClawManager::loadRestGiantClawUse() {
    restGiantClawUse = int(engine::SettingsStore::of(engine()).getInt(kCountKey, 0));
    if (DebugManager::DEBUG_GIANT_COUNT_FIVE) restGiantClawUse = GIANT_CLAW_USE_PER_AD;
    // Tested last, so zero wins when both debug switches are on.
    if (DebugManager::DEBUG_GIANT_COUNT_ZERO) restGiantClawUse = 0;
}

// Called right after each change of the count, so a use that was spent or earned does not wait for
// the end of the scene to be stored.
void GiantClawManager::saveRestGiantClawUse() {
    auto& store = engine::SettingsStore::of(engine());
    store.setInt(kCountKey, restGiantClawUse);
    store.save();
}

void GiantClawManager::initGiantClaw(armManager::ARM_TYPE armType) {
    if (armType != armManager::ARM_TYPE::NORMAL) {
        // This mode holds for the whole stage: onUpdate does not leave it, and both buttons stay
        // hidden. The saved count is not even read.
        giantClawMode = GIANT_CLAW_MODE::ANOTHER_CLAW_MODE;
        ChangeGiantClawButton();
        return;
    }
    loadRestGiantClawUse();
    chooseMode();
    ChangeGiantClawButton();
    // Asked for even when uses are left, so that a video can be ready by the time they run out.
    if (adCanBeAsked() && !AdManager::instance->EnableRewardAd())
        AdManager::instance->RequestAndLoadRewardedAd();
}

void GiantClawManager::onUpdate() {
    if (giantClawMode == GIANT_CLAW_MODE::WATCH_AD) {
        // A video that could not be shown sends neither notice: its failed show is noted
        // instead, and then nothing is coming.
        AdManager* ad = AdManager::instance.get();
        if (!ad) {
            endWatch();
            return;
        }
        const auto shown = ad->shownAds();
        // Only entries added since the watch began are looked at. With 4 entries before it, the
        // search starts at index 4, so an older failure cannot end this watch. An entry without an
        // error means the video is running, and the notices are awaited.
        for (std::size_t i = shownBeforeWatch_; i < shown.size(); ++i) {
            if (shown[i].format == engine::AdFormat::Rewarded && !shown[i].error.empty()) {
                shownBeforeWatch_ = shown.size();
                endWatch();
                return;
            }
        }
        return;
    }
    if (giantClawMode == GIANT_CLAW_MODE::ANOTHER_CLAW_MODE ||
        giantClawMode == GIANT_CLAW_MODE::GIANT_CLAW_ENABLE)
        return;
    // Fitted giant hands commit the next play: the get button waits until it is over.
    if (!clawAtHome() || useGiantClaw) return;
    // Runs each frame, so a video that finishes loading or a lost connection changes the button
    // without any notice. It is redrawn only when the mode has really changed.
    const GIANT_CLAW_MODE before = giantClawMode;
    chooseMode();
    if (giantClawMode != before) ChangeGiantClawButton();
}

// Shows at most one of the two buttons. The modes without a button, WATCH_AD among them, return
// before the pressable state is set.
void GiantClawManager::ChangeGiantClawButton() {
    switch (giantClawMode) {
        case GIANT_CLAW_MODE::WAIT_WATCH_AD:
            show(giantClawButton_waitAd, true);
            show(giantClawButton_use, false);
            break;
        case GIANT_CLAW_MODE::GIANT_CLAW_ENABLE:
            show(giantClawButton_waitAd, false);
            show(giantClawButton_use, true);
            if (buttonUse_label) buttonUse_label->text = std::to_string(restGiantClawUse);
            break;
        default:
            show(giantClawButton_waitAd, false);
            show(giantClawButton_use, false);
            return;
    }
    // Never pressable while a play runs: a use taken then would be undone when the claw is home.
    setButtonInteractable(GameManager::lifeCount != 0 && !useGiantClaw && clawAtHome());
}

// Showing goes through the mode again instead of restoring what was visible, because the mode may
// have changed while the controls were hidden.
void GiantClawManager::setButtonActive(bool setVal) {
    if (setVal) {
        ChangeGiantClawButton();
        return;
    }
    show(giantClawButton_waitAd, false);
    show(giantClawButton_use, false);
}

void GiantClawManager::setButtonInteractable(bool setVal) {
    if (giantClawMode == GIANT_CLAW_MODE::ANOTHER_CLAW_MODE) return;
    setPressable(giantClawButton_waitAd, setVal);
    setPressable(giantClawButton_use, setVal);
}

// Closes the play: the sound for the normal claw is heard only if the giant one was in use.
// Clearing useGiantClaw also lets onUpdate choose a mode again, which it needs after the last use.
void GiantClawManager::finishArmWork() {
    setButtonInteractable(true);
    if (useGiantClaw) {
        if (GameManager* gm = gameManager()) GameManager::PlaySE(gm->SE_RetNormalClow);
        useGiantClaw = false;
    }
}

// Only opens the offer; the video starts in OnClickWatchAd.
void GiantClawManager::OnClickGetGiantClaw() {
    if (giantClawMode != GIANT_CLAW_MODE::WAIT_WATCH_AD) return;
    if (layerManager)
        layerManager->viewLayer(int(GameManager::LAYER_NO::GiantClawWatchAd), true, {});
}

void GiantClawManager::OnClickCloseGetGiantClowDialog() {
    if (layerManager)
        layerManager->hideLayer(int(GameManager::LAYER_NO::GiantClawWatchAd), true, {});
}

void GiantClawManager::OnClickWatchAd() {
    AdManager* ad = AdManager::instance.get();
    if (giantClawMode != GIANT_CLAW_MODE::WAIT_WATCH_AD || !ad) return;
    if (!ad->EnableRewardAd()) {
        // The video went away while the offer was open: nothing would ever report back.
        if (layerManager)
            layerManager->hideLayer(int(GameManager::LAYER_NO::GiantClawWatchAd), true, {});
        // The mode is chosen and drawn anew, so the get button does not go on offering a video
        // that is gone.
        chooseMode();
        ChangeGiantClawButton();
        return;
    }
    GameManager* gm = gameManager();
    giantClawMode = GIANT_CLAW_MODE::WATCH_AD;
    ChangeGiantClawButton();
    GameManager::StopSE();
    if (gm) gm->StopBGM();
    if (layerManager)
        layerManager->hideLayer(int(GameManager::LAYER_NO::GiantClawWatchAd), false, {});
    // Set before the video, so that returning from it does not bring up an app open ad; waitReward
    // or endWatch clears it again.
    if (gm) gm->skipOpenAd = true;
    // Drops the reward of an earlier video, which would otherwise count for this one.
    watchReWordAd = false;
    // The ad service outlives this scene: its listeners end with this component.
    ad->OnRewardAdSuccess = engine::boundTo(*this, [this] { OnReWrodAdSuccess(); });
    ad->OnRewardAdClosed = engine::boundTo(*this, [this] { OnCloseReWordAd(); });
    // Taken before the show call, so that a failure noted during that very call is already seen as
    // new by onUpdate.
    shownBeforeWatch_ = ad->shownAds().size();
    ad->ShowRewardedAd();
}

// Only notes the reward. The uses are granted in waitReward after the video has closed, so the two
// notices may come in either order.
void GiantClawManager::OnReWrodAdSuccess() {
    watchReWordAd = true;
}

void GiantClawManager::OnCloseReWordAd() {
    startSequence(waitReward());
}

// Looks at once and then every 0.1 seconds. If the reward comes 0.25 seconds after the closing,
// the looks at 0, 0.1 and 0.2 fail and the one at 0.3 grants it. After ten waits without a reward
// the watch ends empty.
engine::Sequence GiantClawManager::waitReward() {
    for (int i = 0; i < kRewardChecks && !watchReWordAd; ++i)
        co_await engine::WaitSeconds{kRewardCheckInterval};
    if (watchReWordAd) {
        giantClawMode = GIANT_CLAW_MODE::GIANT_CLAW_ENABLE;
        // Set and not added: a video is offered only when no uses are left.
        restGiantClawUse = GIANT_CLAW_USE_PER_AD;
        saveRestGiantClawUse();
        ChangeGiantClawButton();
        AnalyticsManager::OnLogOutGetCoinInfo(AnalyticsManager::GIANT_CLAW_AD_WATCH);
        if (GameManager* gm = gameManager()) {
            gm->RePlayBGM();
            gm->skipOpenAd = false;
        }
    } else {
        endWatch();
    }
}

// The video is over without a reward.
void GiantClawManager::endWatch() {
    // Also reached from onUpdate when the ad service is gone or the show failed. Leaving WATCH_AD
    // is what lets onUpdate choose modes again; music and app open ads come back in each case.
    AdManager* ad = AdManager::instance.get();
    giantClawMode =
        ad && ad->EnableRewardAd() ? GIANT_CLAW_MODE::WAIT_WATCH_AD : GIANT_CLAW_MODE::NOT_ENABLE;
    ChangeGiantClawButton();
    if (GameManager* gm = gameManager()) {
        gm->RePlayBGM();
        gm->skipOpenAd = false;
    }
}

void GiantClawManager::OnClickGiantClawButton_use() {
    if (giantClawMode != GIANT_CLAW_MODE::GIANT_CLAW_ENABLE) return;
    // ChangeGiantClaw comes last, so it is tried only with the claw at home, and if it refuses, no
    // use is spent.
    if (!armMng || !clawAtHome() || !armMng->ChangeGiantClaw()) return;
    --restGiantClawUse;
    saveRestGiantClawUse();
    // With the last use spent the button disappears at once: 1 becomes 0 and the mode NOT_ENABLE.
    // With 5 it becomes 4, and the button stays with the new number.
    if (restGiantClawUse <= 0) giantClawMode = GIANT_CLAW_MODE::NOT_ENABLE;
    ChangeGiantClawButton();
    useGiantClaw = true;
    // The redraw above still saw useGiantClaw as false and may have left the button pressable, so
    // it is locked here until finishArmWork.
    setButtonInteractable(false);
    if (GameManager* gm = gameManager()) GameManager::PlaySE(gm->SE_UseGiantClow);
}

// shownBeforeWatch_ is not registered, although the mode that depends on it is.
void GiantClawManager::registerType(engine::Registry& r) {
    r.add<GiantClawManager>("GiantClawManager")
        .setting<&GiantClawManager::giantClawButton_waitAd>()
        .setting<&GiantClawManager::giantClawButton_use>()
        .setting<&GiantClawManager::buttonWaitAd_label>()
        .setting<&GiantClawManager::buttonUse_label>()
        .setting<&GiantClawManager::buttonUse_GiantClawTitileLabel>()
        .setting<&GiantClawManager::buttonWatchAd_label>()
        .setting<&GiantClawManager::intWatchAd_label>()
        .setting<&GiantClawManager::gameMng>()
        .setting<&GiantClawManager::armMngObj>()
        .state<&GiantClawManager::giantClawMode>()
        .state<&GiantClawManager::restGiantClawUse>()
        .state<&GiantClawManager::armMng>()
        .state<&GiantClawManager::useGiantClaw>()
        .state<&GiantClawManager::layerManager>()
        .state<&GiantClawManager::watchReWordAd>()
        .method<&GiantClawManager::initGiantClaw>()
        .method<&GiantClawManager::ChangeGiantClawButton>()
        .method<&GiantClawManager::setButtonActive>()
        .method<&GiantClawManager::setButtonInteractable>()
        .method<&GiantClawManager::finishArmWork>()
        .method<&GiantClawManager::getUseGaiantClaw>()
        .method<&GiantClawManager::OnClickGetGiantClaw>()
        .method<&GiantClawManager::OnClickWatchAd>()
        .method<&GiantClawManager::OnClickCloseGetGiantClowDialog>()
        .method<&GiantClawManager::OnClickGiantClawButton_use>()
        .method<&GiantClawManager::OnReWrodAdSuccess>()
        .method<&GiantClawManager::OnCloseReWordAd>();
}

}  // namespace game
