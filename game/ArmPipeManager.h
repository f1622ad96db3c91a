#pragma once
// The telescoping pipe above the claw body: the top segment stays at the ceiling, the middle one
// sits halfway between top and bottom while the claw drops and rises.
#include <glm/vec3.hpp>
#include <vector>

#include "engine/core/component.h"

namespace engine {
class Registry;
class SceneObject;
}  // namespace engine

namespace game {

class ArmPipeManager : public engine::Component {
  public:
    std::vector<engine::Ref<engine::SceneObject>> pipes =
        std::vector<engine::Ref<engine::SceneObject>>(3);
    engine::Ref<engine::SceneObject> armBody;
    glm::vec3 homePos{0.0f};
    float pipeBottomPos_y = 0.0f;

    void onStart() override;
    void SetPosition();

    static void registerType(engine::Registry& r);
};

}  // namespace game
