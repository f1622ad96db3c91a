#pragma once
// Relays the end of a fade animation to the scene's controller.
#include "engine/core/component.h"

namespace engine {
class Registry;
class SceneObject;
}  // namespace engine

namespace game {

class GameFadeManager : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> gameMng;
    engine::Ref<engine::SceneObject> collectionMng;

    void FadeInEnd();
    void FadeOutEnd();

    static void registerType(engine::Registry& r);
};

}  // namespace game
