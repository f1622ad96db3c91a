#pragma once
// Relays the end of the clear logo's animation to the game scene controller.
#include "engine/core/component.h"

namespace engine {
class Registry;
class SceneObject;
}  // namespace engine

namespace game {

class ClearLogoManager : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> gameMng;

    void ClearLogoEnd();

    static void registerType(engine::Registry& r);
};

}  // namespace game
