#pragma once
// Relays the end of the prize presentation's animation to the game scene controller.
#include "engine/core/component.h"

namespace engine {
class Registry;
class SceneObject;
}  // namespace engine

namespace game {

class GetInfoManager : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> gameMng;

    void StopAnime();

    static void registerType(engine::Registry& r);
};

}  // namespace game
