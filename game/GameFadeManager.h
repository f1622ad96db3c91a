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
    engine::SceneObject* gameMng = nullptr;
    engine::SceneObject* collectionMng = nullptr;

    void FadeInEnd();
    void FadeOutEnd();

    static void registerType(engine::Registry& r);
};

}  // namespace game
