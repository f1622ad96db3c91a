#pragma once
// A marker on stage objects; it does nothing of its own.
#include "engine/core/component.h"

namespace engine {
class Registry;
class SceneObject;
}  // namespace engine

namespace game {

class objManager : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> gameMng;

    static void registerType(engine::Registry& r);
};

}  // namespace game
