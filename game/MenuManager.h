/*
 * Declares the menu component and the values it shares with the rest of the game. Per-scene
 * references and the current mode live in the object, while the effect source, the counters and
 * openingView are static and outlive it. The private methods are the steps between start-up and
 * main menu, entered from onStart, onUpdate and the ad callback.
 */
#pragma once
// The menu scene's controller: the start-up flow (consent, title, tap, age gate, main menu),
// the menu's buttons, the sound switch, the coin dialog's layer, the store-review pacing and
// the cross-scene counters.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/enum_names.h"
#include "engine/core/sequence.h"

namespace engine {
class Registry;
class SceneObject;
class Image;
class Text;
class AudioSource;
class AudioClip;
struct Sprite;
}  // namespace engine

namespace game {

class LayerManager;
class OperationButtonManager;

class MenuManager : public engine::Component {
  public:
    // INIT lasts until InitMenu runs, LOGO_MODE waits for a tap, LOGO_TO_MENU is a one-update
    // decision, and AGE_CONFIRM waits for OnFinishAgeCofirm.
    CLAW_NESTED_ENUM(MENU_MODE, INIT = 0, LOGO_MODE = 1, LOGO_TO_MENU = 2, AGE_CONFIRM = 3,
                     MENU_MODE = 4);
    // These values are passed as plain ints to LayerManager, so they must agree with its layer
    // numbers.
    CLAW_NESTED_ENUM(LAYER_NO, Logo = 0, ReDialog = 1, StartMenu = 2, AgeConfirm = 3,
                     BlackFeed = 4);
    CLAW_NESTED_ENUM(GAME_MODE, FREE_STAGE = 0, CHALLENGE_STAGE = 1);

    using SpriteRef = std::shared_ptr<const engine::Sprite>;

    // The maker's developer page on the app store.
    static inline const std::string MORE_GAMES_URL =
        "https://play.google.com/store/apps/developer?id=Claw+Cabinet";

    SpriteRef Logo_JPN;
    SpriteRef Logo_ENG;
    engine::Ref<engine::Image> logoImage;
    engine::Ref<engine::Text> textVersion;
    engine::Ref<engine::Text> otherGamesButtonText;
    engine::Ref<engine::SceneObject> pushArea;
    engine::Ref<OperationButtonManager> soundBtn;
    engine::Ref<engine::Image> tapToStart;
    SpriteRef tapToStartIMG_JPN;
    SpriteRef tapToStartIMG_ENG;
    engine::Ref<engine::SceneObject> moreGamesButton;
    std::vector<engine::Ref<engine::SceneObject>> stageBtn =
        std::vector<engine::Ref<engine::SceneObject>>(3);
    // Takes effect only when loadGameScene copies it to GameManager.
    int stageNo = 0;
    engine::Ref<engine::AudioSource> bgmAudio;
    // Shared so that the static Play_SE can reach it; null before the first menu is created and
    // after its owner is destroyed.
    static inline engine::Ref<engine::AudioSource> SeAudio;
    MENU_MODE menuMode = MENU_MODE::INIT;
    engine::Ref<LayerManager> layerManager;

    static inline int allUseCoinCount = 0;
    static inline int MAX_STAGE = 13;
    static inline int MAX_FREE_STAGE = 19;
    // Becomes true when the main menu is first set up and is not reset by the menu, so it splits
    // the first visit of a run from later ones.
    static inline bool openingView = false;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onPause(bool paused) override;
    void onDestroy() override;

    void OnClick_FreeStageSelectButton();
    void OnClick_StageChallengeButton();
    void OnClick_CollectionBtn();
    void OnSoundButton();
    void OnClickMoreGames();
    void OnClickExitButton();
    void OnClick_ReturnMenu_FeeStaqgeToSelect();
    void OnClick_ReturnMenu_StageChallengeToSelect();
    void loadGameScene();

    void OnFinishAgeCofirm();
    void viewCoinDialog(bool viewMode);
    void SetStageButtonEnabled(bool set);
    void Stop_SE_BGM();
    void RePlayBGM();
    // Takes over the shared pointer, so the clip stays alive while the source holds it.
    static void Play_SE(std::shared_ptr<engine::AudioClip> target);

    void InitMenu();
    void ViewReviewRequest();
    void RequestReview();
    bool CheckTouch();

    static void registerType(engine::Registry& r);

  private:
    void initWork();
    // The message is accepted to fit the ad callback but has no effect on the flow.
    void finish_initAdSystem(const std::optional<std::string>& message);
    engine::Sequence finish_initAdSystem_Sub();
    void InitializeMobileAds();
    void initMeinMenuView();
    engine::Sequence RequestStoreReview();
    void loadCollectionScene();
    void fadeToScene(const std::string& scene);
};

}  // namespace game
