/*
 * Runs the coin wallet and its dialog in both the game and the menu scene. Coins arrive through
 * grant or InitCoinWork, which add to addCoinCount and set COIN_ADD. From there onUpdate starts an
 * animation, its end adds one coin, and the cycle repeats until nothing is pending; the total is
 * then shown for a while before the dialog closes. With no coins and time still to run, COIN_WAIT
 * shows the countdown and offers a rewarded ad. The balance and the recovery time are static
 * members of GameManager.
 */
#include "game/CoinManager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_codec.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/AdManager.h"
#include "game/AnalyticsManager.h"
#include "game/CoinAnimeManager.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "game/GiantClawManager.h"
#include "game/MenuManager.h"
#include "game/armManager.h"

namespace game {

namespace {

// A null reference is skipped, so a scene may leave out parts of the dialog.
template <class T>
void setActive(const engine::Ref<T>& ref, bool on) {
    if (ref) ref->object().setActive(on);
}

void setText(const engine::Ref<engine::Text>& ref, std::string text) {
    if (ref) ref->text = std::move(text);
}

}  // namespace

engine::DateTime CoinManager::now() const {
    return engine().now();
}

void CoinManager::onCreate() {
    const bool ja = GameManager::IsJapanese();
    const std::string refill = std::to_string(ADD_COIN_TIME_LIMIT);
    const std::string video = std::to_string(ADD_COIN_AD_VIDE_WATCH);
    setText(title, ja ? "コインがなくなりました" : "You have no coin.");
    setText(free_gift, ja ? refill + "コインの\nプレゼント！" : "Free gift\n" + refill + " coins");
    setText(recovry_time, "");
    setText(watch_ad_Vide, ja ? "広告動画を見て\n" + video + "コインゲット"
                              : "Watch AD Video\nand get " + video + " coins");
    setText(getCoinTitle, ja ? "コインをゲット！" : "You have coins");
    if (adMovieBtn)
        if (auto* label = adMovieBtn->object().getComponentInChildren<engine::Text>(true))
            label->text = ja ? "広告動画\nを見る" : "Watch\nAD Video";
}

void CoinManager::onStart() {
    if (!coinViewObj) return;
    // The animation's end reaches the wallet through this relay; the binding ties the callback to
    // this component's life.
    if (auto* relay = coinViewObj->getComponent<CoinAnimeManager>())
        relay->coinAddEnd = engine::boundTo(*this, [this] { EndAddCoinAnime(); });
}

void CoinManager::Coin_Decliment() {
    const int before = GameManager::lifeCount;
    GameManager::lifeCount -= 1;
    // The recovery clock starts only when the last coin is spent, going from 1 to 0.
    // TIME_LIMIT_FOR_COIN is in minutes, hence the factor of 60.
    if (before == 1) GameManager::lifeRecoveryTime = now().addSeconds(TIME_LIMIT_FOR_COIN * 60.0);
    ViewCoinCount();
    DataManager::SaveCoinInfo();
}

// More than a test: when the wallet is empty it also opens the dialog through InitCoinWork, and
// true tells the caller that there is no coin to play with.
bool CoinManager::Coin_check_zero() {
    if (GameManager::lifeCount > 0) return false;
    InitCoinWork();
    return true;
}

void CoinManager::ViewCoinCount() {
    setText(coinCountView, std::to_string(GameManager::lifeCount));
}

void CoinManager::InitCoinWork() {
    rePlayBGM = false;
    // Three cases: coins in hand close the dialog, an empty wallet past its recovery time gets the
    // free coins at once, and otherwise the player waits.
    if (GameManager::lifeCount > 0) {
        coin_work_status = COIN_MNG_STAT::COIN_FULL;
        CoinDialog_off();
    } else if (now() > GameManager::lifeRecoveryTime) {
        coin_work_status = COIN_MNG_STAT::COIN_ADD;
        addCoinCount += ADD_COIN_TIME_LIMIT;
        CoinDialog_on(true);
    } else {
        coin_work_status = COIN_MNG_STAT::COIN_WAIT;
        CoinDialog_on(false);
    }
}

void CoinManager::startMainView() {
    ViewCoinCount();
    InitCoinWork();
}

void CoinManager::grant(int amount) {
    // Added rather than assigned, so a grant that comes while others are still being paid out is
    // not lost: 2 pending plus 5 new makes 7.
    addCoinCount += amount;
    coin_work_status = COIN_MNG_STAT::COIN_ADD;
    CoinDialog_on(true);
}

void CoinManager::GetItem_addCoin() {
    // Cleared because no ad stopped the music here, so CoinDialog_off must not restart it.
    rePlayBGM = false;
    AnalyticsManager::OnLogOutGetCoinInfo(AnalyticsManager::COIN_GET_ITEM_GET);
    grant(ADD_COIN_ITEM_CATCH);
}

void CoinManager::StageClear_addCoin() {
    rePlayBGM = false;
    AnalyticsManager::OnLogOutGetCoinInfo(AnalyticsManager::COIN_GET_STAGE_CLEAR);
    grant(ADD_COIN_STAGE_CLEAR);
}

void CoinManager::CoinDialog_on(bool coinGet) {
    // Restarts the "+n" tally, which counts the coins added since the dialog was last opened.
    plusCoin = 0;
    if (armMng) armMng->SetMoveButtonActive(false);
    if (menuMng) menuMng->SetStageButtonEnabled(false);
    if (gameMng) {
        gameMng->viewCoinDialog(true);
        if (auto* giant = object().getComponent<GiantClawManager>()) giant->ChangeGiantClawButton();
    }
    if (menuMng) menuMng->viewCoinDialog(true);
    // Coins being paid out need only the info area; returning here also leaves the ad listeners
    // and the ad request to the waiting layout.
    if (coinGet) {
        setActive(coinGetInfoArea, true);
        setActive(title, false);
        setActive(timeGetArea, false);
        setActive(adVideoArea, false);
        return;
    }
    setActive(coinGetInfoArea, false);
    setActive(title, true);
    setActive(timeGetArea, true);
    // Hidden at first; checkReWordEnable shows it once a rewarded ad is ready.
    setActive(adVideoArea, false);
    // Forgets an earlier reward, which would otherwise make the next closed ad pay out without
    // being watched.
    watchReWordAd = false;
    if (AdManager* ad = AdManager::instance.get()) {
        // The ad service outlives this scene: the listeners end with this component.
        ad->OnRewardAdSuccess = engine::boundTo(*this, [this] { OnReWrodAdSuccess(); });
        ad->OnRewardAdClosed = engine::boundTo(*this, [this] { OnCloseReWordAd(); });
        ad->RequestAndLoadRewardedAd();
    }
}

void CoinManager::CoinDialog_off() {
    if (armMng) armMng->SetMoveButtonActive(true);
    if (menuMng) menuMng->SetStageButtonEnabled(true);
    if (gameMng) {
        gameMng->viewCoinDialog(false);
        if (auto* giant = object().getComponent<GiantClawManager>()) giant->ChangeGiantClawButton();
    }
    if (menuMng) menuMng->viewCoinDialog(false);
    if (gameMng) gameMng->Finish_AddCoin();
    // True only after WatchAdVide stopped the music; the game scene's manager takes precedence
    // over the menu's.
    if (rePlayBGM) {
        if (gameMng)
            gameMng->RePlayBGM();
        else if (menuMng)
            menuMng->RePlayBGM();
    }
}

void CoinManager::onUpdate() {
    // COIN_ADD_CONTINUE falls to the default on purpose: the next move then belongs to the
    // animation's end, not to the frame loop.
    switch (coin_work_status) {
        case COIN_MNG_STAT::COIN_ADD_END:
            addCoinEnd();
            break;
        case COIN_MNG_STAT::COIN_ADD:
            AddCoin();
            break;
        case COIN_MNG_STAT::COIN_WAIT:
            if (GameManager::lifeCount > 0) CoinDialog_off();
            ViewLimitTime();
            checkReWordEnable();
            break;
        default:
            break;
    }
}

void CoinManager::addCoinEnd() {
    // Keeps the finished total on screen until the time set by EndAddCoinAnime has passed.
    if (!(now() > coinAddInfoTime)) return;
    coin_work_status = COIN_MNG_STAT::COIN_FULL;
    setText(getCoinCounts, "");
    CoinDialog_off();
}

void CoinManager::AddCoin() {
    // Must be set before EndAddCoinAnime can run, since that method ignores calls in any other
    // state; it also keeps the next update from starting the animation again.
    coin_work_status = COIN_MNG_STAT::COIN_ADD_CONTINUE;
    engine::Animator* anim = coinViewObj ? coinViewObj->getComponent<engine::Animator>() : nullptr;
    // Without the animation (a scene that has none) the coin goes in at once rather than never.
    if (!anim || !coinViewObj->activeInHierarchy()) {
        EndAddCoinAnime();
        return;
    }
    anim->play("coin_add_view");
}

std::string CoinManager::LimitTimeText(double secondsLeft, bool japanese) {
    // The sign and any fraction are dropped: 125.9 becomes 125, shown as "Wait:02min 05sec".
    const auto whole = std::int64_t(std::abs(secondsLeft));
    char mm[8], ss[8];
    std::snprintf(mm, sizeof mm, "%02d", int(whole / 60 % 60));
    std::snprintf(ss, sizeof ss, "%02d", int(whole % 60));
    return japanese ? std::string("あと:") + mm + "ふん " + ss + "びょう"
                    : std::string("Wait:") + mm + "min " + ss + "sec";
}

void CoinManager::ViewLimitTime() {
    const engine::DateTime t = now();
    if (t > GameManager::lifeRecoveryTime) {
        setText(recovry_time, "");
        AnalyticsManager::OnLogOutGetCoinInfo(AnalyticsManager::COIN_GET_TIME_WAIT);
        // Leaves COIN_WAIT for COIN_ADD, so the wait is reported and paid once.
        grant(ADD_COIN_TIME_LIMIT);
        return;
    }
    // Whole microseconds, so a part second left is never rounded up into the next second.
    const std::int64_t us = GameManager::lifeRecoveryTime.micros() - t.micros();
    setText(recovry_time, LimitTimeText(double(us / 1000000), GameManager::IsJapanese()));
}

void CoinManager::checkReWordEnable() {
    AdManager* ad = AdManager::instance.get();
    // Checked on every update while waiting, because the ad finishes loading at a time not known
    // beforehand.
    setActive(adVideoArea, ad && ad->EnableRewardAd());
}

void CoinManager::EndAddCoinAnime() {
    // Only the animation this wallet started adds a coin: a stray end gives nothing away.
    if (coin_work_status != COIN_MNG_STAT::COIN_ADD_CONTINUE) return;
    GameManager::lifeCount += 1;
    plusCoin += 1;
    // Called after each coin rather than at the end, so the coins already added do not depend on
    // the rest of the payout finishing.
    DataManager::SaveCoinInfo();
    setText(getCoinCounts, "+" + std::to_string(plusCoin));
    ViewCoinCount();
    if (gameMng)
        GameManager::PlaySE(coinSE);
    else if (menuMng)
        MenuManager::Play_SE(coinSE);
    addCoinCount -= 1;
    // Going back to COIN_ADD makes the next update play the animation again. Three pending coins
    // thus show "+1", "+2" and "+3" before COIN_ADD_END.
    if (addCoinCount > 0) {
        coin_work_status = COIN_MNG_STAT::COIN_ADD;
    } else {
        coinAddInfoTime = now().addSeconds(COIN_ADD_INFO_ANIME_TIME);
        coin_work_status = COIN_MNG_STAT::COIN_ADD_END;
    }
}

void CoinManager::WatchAdVide() {
    if (gameMng) {
        GameManager::StopSE();
        gameMng->StopBGM();
    } else if (menuMng) {
        menuMng->Stop_SE_BGM();
    }
    // Remembered until the dialog closes, when CoinDialog_off starts the music again.
    rePlayBGM = true;
    if (AdManager* ad = AdManager::instance.get()) ad->ShowRewardedAd();
}

void CoinManager::OnReWrodAdSuccess() {
    watchReWordAd = true;
}

void CoinManager::OnCloseReWordAd() {
    // Closing the ad does not prove that it was watched to the end, so the payout is left to a
    // sequence that looks for the reward.
    startSequence(waitReward());
}

engine::Sequence CoinManager::waitReward() {
    // The reward notice may come after the closed notice: wait for it up to a second.
    for (int i = 0; i < 10; ++i) {
        if (watchReWordAd) break;
        co_await engine::WaitSeconds{0.1};
    }
    // Closed without a reward: nothing is granted and the wallet's state is left as it was.
    if (!watchReWordAd) co_return;
    AnalyticsManager::OnLogOutGetCoinInfo(AnalyticsManager::COIN_GET_AD_WATCH);
    // Unlike the other grants, rePlayBGM is left set here, so the music stopped for the ad returns
    // after the payout.
    grant(ADD_COIN_AD_VIDE_WATCH);
}

void CoinManager::registerType(engine::Registry& r) {
    r.add<CoinManager>("CoinManager")
        .setting<&CoinManager::title>()
        .setting<&CoinManager::free_gift>()
        .setting<&CoinManager::recovry_time>()
        .setting<&CoinManager::watch_ad_Vide>()
        .setting<&CoinManager::adVideoArea>()
        .setting<&CoinManager::timeGetArea>()
        .setting<&CoinManager::adMovieBtn>()
        .setting<&CoinManager::coinCountView>()
        .setting<&CoinManager::coinGetInfoArea>()
        .setting<&CoinManager::getCoinTitle>()
        .setting<&CoinManager::getCoinCounts>()
        .setting<&CoinManager::coinSE>()
        .setting<&CoinManager::coinViewObj>()
        .setting<&CoinManager::gameMng>()
        .setting<&CoinManager::armMng>()
        .setting<&CoinManager::menuMng>()
        .state<&CoinManager::coin_work_status>()
        .state<&CoinManager::addCoinCount>()
        .state<&CoinManager::plusCoin>()
        .state<&CoinManager::coinAddInfoTime>()
        .state<&CoinManager::rePlayBGM>()
        .state<&CoinManager::watchReWordAd>()
        .method<&CoinManager::Coin_Decliment>()
        .method<&CoinManager::Coin_check_zero>()
        .method<&CoinManager::GetItem_addCoin>()
        .method<&CoinManager::StageClear_addCoin>()
        .method<&CoinManager::ViewCoinCount>()
        .method<&CoinManager::InitCoinWork>()
        .method<&CoinManager::startMainView>()
        .method<&CoinManager::CoinDialog_on>()
        .method<&CoinManager::CoinDialog_off>()
        .method<&CoinManager::WatchAdVide>()
        .method<&CoinManager::OnReWrodAdSuccess>()
        .method<&CoinManager::OnCloseReWordAd>()
        .method<&CoinManager::EndAddCoinAnime>()
        .staticField<&CoinManager::ADD_COIN_TIME_LIMIT>()
        .staticField<&CoinManager::ADD_COIN_AD_VIDE_WATCH>()
        .staticField<&CoinManager::TIME_LIMIT_FOR_COIN>()
        .staticField<&CoinManager::COIN_ADD_INFO_ANIME_TIME>()
        .staticField<&CoinManager::COIN_START_COUNT>()
        .staticField<&CoinManager::ADD_COIN_ITEM_CATCH>()
        .staticField<&CoinManager::ADD_COIN_STAGE_CLEAR>();
}

}  // namespace game
