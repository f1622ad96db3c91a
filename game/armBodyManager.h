#pragma once
// On the claw body (and any claw part whose touch should end the drop): reports a touched prize
// and the home sensor to the claw's controller.
#include "engine/core/component.h"

namespace engine {
class Registry;
class SceneObject;
}  // namespace engine

namespace game {

class armBodyManager : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> armMng;

    void onContactStart(const engine::Contact& c) override;
    void onTriggerEnter(const engine::Contact& c) override;

    static void registerType(engine::Registry& r);
};

}  // namespace game
