#include "game/StageInfoManager.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "game/GameManager.h"

namespace game {

void StageInfoManager::registerType(engine::Registry& r) {
    r.addEnum<FLOOR_TYPE>(
        "StageInfoManager.FLOOR_TYPE",
        {{"NORMAL", 0}, {"FOR_GRIP", 1}, {"NOTHING", 2}, {"NORMAL_ADD_BALL", 3}, {"NOTHING_2", 4}});
    r.addEnum<ARM_DOWN_LIMIT_TYPE>("StageInfoManager.ARM_DOWN_LIMIT_TYPE",
                                   {{"DEF_VAL", 0}, {"ORIGINAL_VAL", 1}});
    r.add<StageInfoManager>("StageInfoManager")
        .field("floorType", &StageInfoManager::floorType)
        .field("armDownLimitType", &StageInfoManager::armDownLimitType)
        .field("armDownLimit", &StageInfoManager::armDownLimit)
        .field("armType", &StageInfoManager::armType)
        .field("stageName", &StageInfoManager::stageName)
        .field("newView", &StageInfoManager::newView)
        .field("gameMng", &StageInfoManager::gameMng)
        .field("initStage", &StageInfoManager::initStage);
}

}  // namespace game
