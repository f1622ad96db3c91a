#pragma once
// The coin wallet: takes a coin for each play, grants coins (a got prize, a cleared stage, the
// timed refill, a watched video), adds granted coins one at a time with the coin animation, and
// runs the coin dialog with its two faces. It serves the game scene (gameMng, armMng set) or the
// menu (menuMng set).
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/datetime.h"
#include "engine/core/enum_names.h"
#include "engine/core/sequence.h"

namespace engine {
class Registry;
class SceneObject;
class Text;
class Image;
class Button;
class AudioClip;
}  // namespace engine

namespace game {

class GameManager;
class armManager;
class MenuManager;

class CoinManager : public engine::Component {
  public:
    CLAW_NESTED_ENUM(COIN_MNG_STAT, COIN_INIT = 0, COIN_FULL = 1, COIN_WAIT = 2, COIN_TIME_COME = 3,
                     COIN_AD_VIDE_ON = 4, COIN_AD_VIDE_CANCEL = 5, COIN_ADD = 6,
                     COIN_ADD_CONTINUE = 7, COIN_ADD_END = 8);

    static inline int ADD_COIN_TIME_LIMIT = 10;
    static inline int ADD_COIN_AD_VIDE_WATCH = 30;
    static inline int TIME_LIMIT_FOR_COIN = 10;      // minutes
    static inline int COIN_ADD_INFO_ANIME_TIME = 3;  // seconds
    static inline int COIN_START_COUNT = 10;
    static inline int ADD_COIN_ITEM_CATCH = 3;
    static inline int ADD_COIN_STAGE_CLEAR = 5;

    // The dialog and the counter, wired in the assets.
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> free_gift;
    engine::Ref<engine::Text> recovry_time;
    engine::Ref<engine::Text> watch_ad_Vide;
    engine::Ref<engine::Image> adVideoArea;
    engine::Ref<engine::Image> timeGetArea;
    engine::Ref<engine::Button> adMovieBtn;
    engine::Ref<engine::Text> coinCountView;
    engine::Ref<engine::Image> coinGetInfoArea;
    engine::Ref<engine::Text> getCoinTitle;
    engine::Ref<engine::Text> getCoinCounts;
    std::shared_ptr<engine::AudioClip> coinSE;
    engine::Ref<engine::SceneObject> coinViewObj;
    engine::Ref<GameManager> gameMng;
    engine::Ref<armManager> armMng;
    engine::Ref<MenuManager> menuMng;

    COIN_MNG_STAT coin_work_status = COIN_MNG_STAT::COIN_INIT;
    int addCoinCount = 0;
    int plusCoin = 0;
    engine::DateTime coinAddInfoTime;
    bool rePlayBGM = false;
    bool watchReWordAd = false;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

    void Coin_Decliment();
    bool Coin_check_zero();
    void GetItem_addCoin();
    void StageClear_addCoin();
    void ViewCoinCount();
    void InitCoinWork();
    void startMainView();
    void CoinDialog_on(bool coinGet);
    void CoinDialog_off();
    void WatchAdVide();
    void OnReWrodAdSuccess();
    void OnCloseReWordAd();
    void EndAddCoinAnime();

    // The countdown's text for a remaining time: minutes within the hour and whole seconds.
    static std::string LimitTimeText(double secondsLeft, bool japanese);

    static void registerType(engine::Registry& r);

  private:
    void addCoinEnd();
    void AddCoin();
    void ViewLimitTime();
    void checkReWordEnable();
    void grant(int amount);
    engine::Sequence waitReward();
    engine::DateTime now() const;
};

}  // namespace game
