/*
 * Publishes the stage description's fields to the reflection registry. gameMng is registered as
 * state, while the rest, the initStage event included, are settings; other components read the
 * values straight from the public fields.
 */
#include "game/StageInfoManager.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "game/GameManager.h"

namespace game {

void StageInfoManager::registerType(engine::Registry& r) {
    r.add<StageInfoManager>("StageInfoManager")
        .setting<&StageInfoManager::floorType>()
        .setting<&StageInfoManager::armDownLimitType>()
        .setting<&StageInfoManager::armDownLimit>()
        .setting<&StageInfoManager::armType>()
        .setting<&StageInfoManager::stageName>()
        .setting<&StageInfoManager::newView>()
        .state<&StageInfoManager::gameMng>()
        .setting<&StageInfoManager::initStage>();
}

}  // namespace game
