#pragma once
// A catch zone that sets a boxed dinosaur free: when the box enters it, the box and its floor
// vanish and a free-standing dinosaur takes the boxed one's place.
#include "engine/core/component.h"

namespace engine {
class Registry;
class SceneObject;
}  // namespace engine

namespace game {

class ItemBoxCatchManager : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> boxObject;
    engine::Ref<engine::SceneObject> tyrano;
    engine::Ref<engine::SceneObject> tyrano_sub;
    engine::Ref<engine::SceneObject> floor;
    bool onTrigger = false;

    void onTriggerEnter(const engine::Contact& contact) override;

    static void registerType(engine::Registry& r);
};

}  // namespace game
