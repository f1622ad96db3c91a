#include "game/register_types.h"

#include "engine/reflect/registry.h"
#include "game/AgeConfirmManager.h"
#include "game/ArmPipeManager.h"
#include "game/DataManager.h"
#include "game/DebugManager.h"
#include "game/ItemDataManger.h"
#include "game/ItemManager.h"
#include "game/OperationButtonManager.h"
#include "game/armBodyManager.h"
#include "game/armHandManager.h"
#include "game/armManager.h"
#include "game/demo/DemoCounter.h"

namespace game {

void registerGameTypes() {
    [[maybe_unused]] auto& r = engine::Registry::get();
    // Each game class registers itself here: ClassName::registerType(r);
    DemoCounter::registerType(r);
    DebugManager::registerType(r);
    ItemManager::registerType(r);
    ItemDataManger::registerType(r);
    DataManager::registerType(r);
    AgeConfirmManager::registerType(r);
    armManager::registerType(r);
    armHandManager::registerType(r);
    armBodyManager::registerType(r);
    ArmPipeManager::registerType(r);
    OperationButtonManager::registerType(r);
}

}  // namespace game
