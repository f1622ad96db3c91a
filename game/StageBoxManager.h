#pragma once
// The cabinet's floor variants: exactly the one named by the stage's floor type is shown.
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "game/StageInfoTypes.h"

namespace engine {
class Registry;
class SceneObject;
}  // namespace engine

namespace game {

class StageBoxManager : public engine::Component {
  public:
    std::vector<engine::Ref<engine::SceneObject>> floors =
        std::vector<engine::Ref<engine::SceneObject>>(4);

    void SetFloor(StageFloorType floorType);

    // The scene-object name of the floor variant a floor type selects.
    static std::string_view FloorName(StageFloorType floorType);

    static void registerType(engine::Registry& r);
};

}  // namespace game
