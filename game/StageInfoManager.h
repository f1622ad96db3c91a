#pragma once
// The stage description on every stage template's root: floor, drop depth, claw, name, badge
// and the event the stage's own devices hook to be set up once the stage is in place.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/StageInfoTypes.h"
#include "game/armManager.h"

namespace engine {
class Registry;
}

namespace game {

class GameManager;

class StageInfoManager : public engine::Component {
  public:
    using FLOOR_TYPE = StageFloorType;
    using ARM_DOWN_LIMIT_TYPE = StageArmDownLimitType;

    FLOOR_TYPE floorType = FLOOR_TYPE::NORMAL;
    ARM_DOWN_LIMIT_TYPE armDownLimitType = ARM_DOWN_LIMIT_TYPE::DEF_VAL;
    float armDownLimit = -1.0f;
    armManager::ARM_TYPE armType = armManager::ARM_TYPE::NORMAL;
    std::string stageName;
    bool newView = false;
    engine::Ref<GameManager> gameMng;
    engine::Event<> initStage;

    static void registerType(engine::Registry& r);
};

}  // namespace game
