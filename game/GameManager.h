#pragma once
// The controller of "GameScene": builds the stage, runs the views, the sound switch, the music,
// the main controls and the way back to the menu. It also owns the game's cross-scene state.
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/datetime.h"
#include "engine/core/enum_names.h"
#include "engine/core/event.h"
#include "game/MenuManager.h"

namespace engine {
class Registry;
class SceneObject;
class Camera;
class AudioSource;
class AudioClip;
class Text;
struct TemplateAsset;
}  // namespace engine

namespace game {

class OperationButtonManager;
class LayerManager;
class StageBoxManager;
class armManager;
class ItemManager;

// The display language as the platform reports it; the game only asks "Japanese or not".
CLAW_ENUM(SystemLanguage, Unknown = 0, English, Japanese, French, German, Chinese, Korean, Other);

class GameManager : public engine::Component {
  public:
    CLAW_NESTED_ENUM(BGM_MODE, BGM_NORMAL = 0, BGM_MOVE = 1, BGM_DOWN = 2);
    CLAW_NESTED_ENUM(LAYER_NO, Main = 0, ReDialog = 1, Claer = 2, GiantClawWatchAd = 3,
                     BlackFeed = 4);

    using Clip = std::shared_ptr<engine::AudioClip>;

    // Cross-scene state.
    static inline MenuManager::GAME_MODE gameMode = MenuManager::GAME_MODE::FREE_STAGE;
    static inline int stageNo = 0;
    static inline int lifeCount = 0;
    static inline engine::DateTime lifeRecoveryTime =
        engine::DateTime::fromMicros(-62135596800LL * 1000000LL);  // 0001-01-01
    static inline bool soundFlg = true;
    static inline int reviewLateCount = 0;
    static inline engine::Ref<engine::AudioSource> SeAudio;

    // Scene references.
    engine::Ref<engine::Camera> mainView;
    engine::Ref<engine::Camera> sideView;
    engine::Ref<OperationButtonManager> viewAutoBtn;
    engine::Ref<engine::SceneObject> viewChangeBtn;
    engine::Ref<OperationButtonManager> soundBtn;
    engine::Ref<engine::SceneObject> leftBtn;
    engine::Ref<engine::SceneObject> backBtn;
    engine::Ref<engine::SceneObject> homeBtn;
    engine::Ref<engine::SceneObject> retBtn;
    engine::Ref<engine::SceneObject> sideBtn;
    bool viewAuto = true;
    engine::Ref<engine::SceneObject> itemRoot;
    engine::Ref<engine::SceneObject> getRoot;
    engine::Ref<engine::SceneObject> getItemsRoot;
    const engine::TemplateAsset* getParticle = nullptr;
    engine::Ref<engine::SceneObject> armRoot;
    engine::Ref<armManager> armMng;
    Clip SE_get, SE_stageClear;
    Clip BGM_NOMAL, BGM_MOVE, BGM_DOWN;
    Clip SE_UseGiantClow, SE_RetNormalClow;
    engine::Ref<engine::Camera> mainCamera;
    std::vector<const engine::TemplateAsset*> stageData =
        std::vector<const engine::TemplateAsset*>(std::size_t(MenuManager::MAX_FREE_STAGE));
    std::vector<const engine::TemplateAsset*> stageChallengeStageData =
        std::vector<const engine::TemplateAsset*>(std::size_t(MenuManager::MAX_STAGE));
    engine::Ref<engine::SceneObject> coinCountView;
    engine::Ref<engine::SceneObject> clearLogo_Canvas;
    engine::Ref<engine::SceneObject> partile_clear;
    engine::Ref<engine::SceneObject> reviewCanvas;
    float armDownLimit = 0.0f;
    engine::Ref<StageBoxManager> stageBoxRoot;
    engine::Ref<engine::SceneObject> targetUI;
    engine::Ref<engine::SceneObject> viewRect_topLeft;
    engine::Ref<engine::SceneObject> viewRect_bottomRight;
    engine::Ref<engine::SceneObject> viewRect_bottomLeft;
    const engine::TemplateAsset* resetParticle = nullptr;
    engine::Ref<engine::SceneObject> adBackRoot;
    // The caption of a presentation: shown with getRoot, it names the got prize.
    engine::Ref<engine::SceneObject> getInfoView;
    engine::Ref<engine::Text> getItemName;

    // State.
    int viewMode = 0;
    engine::Ref<engine::SceneObject> getItem;
    engine::Ref<engine::AudioSource> bgmAudio;
    std::vector<engine::Ref<engine::SceneObject>> getList;
    bool getViewOn = false;
    // A view the claw asked for while a got prize was shown (-1: none); taken up afterwards.
    int viewAfterGetInfo = -1;
    bool coinGet_wait_flag = false;
    bool adjust3Dview = false;
    engine::Ref<LayerManager> layerManager;
    bool ToMenuFlg = false;
    int useCoinCount = 0;
    bool itemGetFlag = false;
    std::string stageName;
    bool skipOpenAd = false;
    // Height in screen pixels of the banner backdrop strip as last fitted.
    float backdropHeight = 0.0f;
    // The screen size in pixels and the banner height the view was last fitted for: a window
    // resized during play is fitted again.
    glm::vec2 fittedScreenSize{0.0f};
    float fittedAdHeight = 0.0f;
    bool refitNextFrame = false;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onPause(bool paused) override;
    void onDestroy() override;

    void OnChangeViewButton();
    void OnAutoViewButton();
    void ViewChange(int mode);
    void SetView();
    void SetViewAuto();
    void OnSoundButton();
    void SoundOutSw(bool set);
    void PlayBGM(Clip target);
    void StartBGM(BGM_MODE type);
    void StopBGM();
    void RePlayBGM();
    static void PlaySE(Clip target);
    static void StopSE();
    void viewCoinDialog(bool viewMode);
    void UseCoinAdd();
    void FadeInEnd();
    void OnClickHomeButton();
    void FadeOutEnd();
    void OnFinishInterstitialAd();
    void Finish_AddCoin();
    void SetSkipOpenAd(bool setVal);

    // The prize path from the chute to the stage clear.
    void GetItem(engine::SceneObject* item);
    void CheckGetList();
    void ViewGetItem(engine::SceneObject* item);
    void SetGetParticle(ItemManager* itemMng, const engine::TemplateAsset* setParticle);
    void GetItemViewInit();
    void EndGetInfo();
    int GetRestItems();
    void ViewClearLogo();
    void ClearViewEnd();
    void ItemReset();

    static SystemLanguage GetLang();
    static bool IsJapanese() { return GetLang() == SystemLanguage::Japanese; }

    static void registerType(engine::Registry& r);

  private:
    void SetMainButtonEnable(bool set);
    void SetStageInfo();
    void setSizeOf3DArea(float adHeight);
    template <class T>
    T* own() const;
};

}  // namespace game
