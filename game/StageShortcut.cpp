#include "game/StageShortcut.h"

#include "engine/core/engine.h"
#include "game/AdManager.h"
#include "game/GameManager.h"
#include "game/MenuManager.h"

namespace game {

namespace {

// Once consent is settled: start the ads SDK and load the formats the menu and the game scene
// show. The banner stays hidden until the game scene shows it.
void startAds() {
    AdManager* ad = AdManager::instance.get();
    if (!ad) return;
    ad->mobileAdsInit();
    ad->RequestAndLoadAppOpenAd();
    ad->RequestAndLoadInterstitialAd();
    ad->RequestBannerAd();
    ad->HideBannerAd();
}

}  // namespace

void StageShortcut::onStart() {
    AdManager* ad = AdManager::instance.get();
    if (!ad) return;
    ad->HideBannerAd();
    if (adSystemStarted) return;
    adSystemStarted = true;
    // Not bound to this menu: the answer may come after the player has left it.
    ad->initAdSystem([](const std::optional<std::string>&) { startAds(); });
}

void StageShortcut::onPause(bool paused) {
    if (paused) return;
    if (AdManager* ad = AdManager::instance.get(); ad && ad->IsAppOpenAdAvailable())
        ad->ShowAppOpenAd();
}

void StageShortcut::Play(int freeStageNo) {
    if (AdManager* ad = AdManager::instance.get()) ad->HideBannerAd();
    GameManager::gameMode = MenuManager::GAME_MODE::FREE_STAGE;
    GameManager::stageNo = freeStageNo;
    engine().loadScene("GameScene");
}

void StageShortcut::registerType(engine::Registry& r) {
    r.add<StageShortcut>("StageShortcut")
        .method<&StageShortcut::Play>()
        .staticField<&StageShortcut::adSystemStarted>();
}

}  // namespace game
