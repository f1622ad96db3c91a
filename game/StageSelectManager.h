#pragma once
// The stage selection's controller: the scrolling list of the mode's stages with their pictures
// and new marks, a live preview of the tapped stage in the scene's own cabinet with its dialog,
// the way into the game and back. With the picture-export switch it first photographs every
// stage into the data directory.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/enum_names.h"
#include "engine/core/sequence.h"
#include "game/MenuManager.h"

namespace engine {
class Registry;
class SceneObject;
struct Sprite;
struct TemplateAsset;
}  // namespace engine

namespace game {

class ImageCopy;
class LayerManager;

class StageSelectManager : public engine::Component {
  public:
    CLAW_NESTED_ENUM(STAGE_SELECT_LAYER_NO, SelectMenu = 0, ViewStage = 1, BlackFeed = 2);

    using SpriteRef = std::shared_ptr<const engine::Sprite>;
    using Templates = std::vector<const engine::TemplateAsset*>;

    engine::Ref<ImageCopy> imgCopy;
    engine::Ref<LayerManager> layerManager;
    bool initwork = false;
    int selectStageNo = 0;
    engine::Ref<engine::SceneObject> itemRoot;
    Templates stageFreeData = Templates(std::size_t(MenuManager::MAX_FREE_STAGE));
    Templates stageChallengeStageData = Templates(std::size_t(MenuManager::MAX_STAGE));
    std::vector<SpriteRef> stageImage_free =
        std::vector<SpriteRef>(std::size_t(MenuManager::MAX_FREE_STAGE));
    std::vector<SpriteRef> stageImage_challenge =
        std::vector<SpriteRef>(std::size_t(MenuManager::MAX_STAGE));
    const engine::TemplateAsset* listObj = nullptr;
    engine::Ref<engine::SceneObject> listRoot;
    engine::Ref<engine::SceneObject> stageBoxRoot;
    engine::Ref<engine::SceneObject> armMng;
    bool imageOutFinish = true;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

    void OnClickStageSelect(int index);
    void OnClickPlayButton();
    void OnClickCloseStageSelectDialog();
    void OnClick_ReturnButton();

    static void registerType(engine::Registry& r);

  private:
    void initMenu();
    void loadGameScene();
    // False (and nothing built) when the mode has no stage template at that number.
    bool makeStage(MenuManager::GAME_MODE setMode, int no);
    void DeleteAllItems();
    void GetImage();
    engine::Sequence GetImage_sub();
    const engine::TemplateAsset* stageTemplate(MenuManager::GAME_MODE mode, int no) const;
};

}  // namespace game
