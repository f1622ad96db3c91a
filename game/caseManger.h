#pragma once
// A glass case whose hinged door swings open when its button is hit.
#include "engine/core/component.h"

namespace engine {
class Registry;
class SceneObject;
}  // namespace engine

namespace game {

class caseManger : public engine::Component {
  public:
    static constexpr float OPEN_LIMIT = 95.0f;

    engine::Ref<engine::SceneObject> doorObj;
    engine::Ref<engine::SceneObject> buttonObj;

    void onStart() override;

    void OnPressButton();

    static void registerType(engine::Registry& r);
};

}  // namespace game
