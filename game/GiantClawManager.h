#pragma once
// The giant-claw power-up on the game scene controller's object: uses earned with a rewarded
// video (five at a time, kept in the stored settings), each spent the moment the player fits
// the giant hands for the next play. It drives the get button, the use button with its count
// and the offer layer.
#include <cstddef>

#include "engine/core/component.h"
#include "engine/core/enum_names.h"
#include "engine/core/sequence.h"
#include "game/armManager.h"

namespace engine {
class Registry;
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class GameManager;
class LayerManager;

class GiantClawManager : public engine::Component {
  public:
    CLAW_NESTED_ENUM(GIANT_CLAW_MODE, ANOTHER_CLAW_MODE = 0, NOT_ENABLE = 1, WAIT_WATCH_AD = 2,
                     WATCH_AD = 3, GIANT_CLAW_ENABLE = 4);

    // Uses granted by one watched video.
    static constexpr int GIANT_CLAW_USE_PER_AD = 5;

    // Scene references.
    engine::Ref<engine::SceneObject> giantClawButton_waitAd;
    engine::Ref<engine::SceneObject> giantClawButton_use;
    engine::Ref<engine::Text> buttonWaitAd_label;
    engine::Ref<engine::Text> buttonUse_label;
    engine::Ref<engine::Text> buttonUse_GiantClawTitileLabel;
    engine::Ref<engine::Text> buttonWatchAd_label;
    engine::Ref<engine::Text> intWatchAd_label;
    engine::Ref<engine::SceneObject> gameMng;
    engine::Ref<engine::SceneObject> armMngObj;

    // State.
    GIANT_CLAW_MODE giantClawMode = GIANT_CLAW_MODE::NOT_ENABLE;
    int restGiantClawUse = 0;
    engine::Ref<armManager> armMng;
    // The giant hands are fitted for the current play (the prize path reads it).
    bool useGiantClaw = false;
    engine::Ref<LayerManager> layerManager;
    bool watchReWordAd = false;

    void onCreate() override;
    void onUpdate() override;

    void initGiantClaw(armManager::ARM_TYPE armType);
    // Also called by the coin wallet whenever its dialog opens or closes.
    void ChangeGiantClawButton();
    void setButtonActive(bool setVal);
    void setButtonInteractable(bool setVal);
    void finishArmWork();
    bool getUseGaiantClaw() { return useGiantClaw; }

    void OnClickGetGiantClaw();
    void OnClickWatchAd();
    void OnClickCloseGetGiantClowDialog();
    void OnClickGiantClawButton_use();
    void OnReWrodAdSuccess();
    void OnCloseReWordAd();

    static void registerType(engine::Registry& r);

  private:
    void chooseMode();
    void loadRestGiantClawUse();
    void saveRestGiantClawUse();
    engine::Sequence waitReward();
    void endWatch();
    bool adCanBeAsked() const;
    bool clawAtHome() const;
    GameManager* gameManager() const;

    // How many shows the ad service had noted when the video was asked for: a show that
    // failed calls neither listener, so the mode is brought back from its note instead.
    std::size_t shownBeforeWatch_ = 0;
};

}  // namespace game
