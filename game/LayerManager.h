/*
 * Declares a scene component that keeps its UI layers as references to scene objects and addresses
 * them by index. The show and hide calls take a flag for the fade and an action for the end, so a
 * caller can chain its next step without polling.
 */
#pragma once
// The scene's UI layers by number: shown and hidden whole, at once or with a fade.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {
class Registry;
class SceneObject;
}  // namespace engine

namespace game {

class LayerManager : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> topLayerObj;
    engine::Ref<engine::SceneObject> backgroundLayerObj;
    std::vector<engine::Ref<engine::SceneObject>> layers =
        std::vector<engine::Ref<engine::SceneObject>>(4);
    // Starts empty, unlike the layers list, which starts with four unset references; an index is
    // valid here only once the list has been filled.
    std::vector<bool> layerActive;
    bool runHideActiveLayer_flag = false;
    engine::Action finAction_hideActiveLayer;

    void viewLayer(int layerNo, bool feed, engine::Action endAction);
    void hideLayer(int layerNo, bool feed, engine::Action endAction);
    void hideActiveLayer(bool feed, engine::Action finAction);
    void hideActiveLayer_and_viewLayer(int layerNo, bool feed, engine::Action endAction);
    void ViewBackgroundLayer();
    void HideBackgroundLayer();

    bool isLayerActive(int layerNo) const;

    void onCreate() override;
    void onUpdate() override;

    static void registerType(engine::Registry& r);

  private:
    void runHideActiveLayer();
};

}  // namespace game
