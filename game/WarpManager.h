#pragma once
// Moves a group of prizes to a random place along a line each time the elevator on the same
// object reaches the bottom, unless the claw is busy with a play.
#include "engine/core/component.h"

namespace engine {
class Registry;
class SceneObject;
}  // namespace engine

namespace game {

class GameManager;

class WarpManager : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> target;
    engine::Ref<engine::SceneObject> move_area_start;
    engine::Ref<engine::SceneObject> move_area_end;
    engine::Ref<engine::SceneObject> stageRoot;
    engine::Ref<GameManager> gameMng;

    void onStart() override;

    void initSgtage();
    void OnPosChange();
    void OnUpEnd();

    static void registerType(engine::Registry& r);
};

}  // namespace game
