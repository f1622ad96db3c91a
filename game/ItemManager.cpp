#include "game/ItemManager.h"

#include "engine/reflect/registry.h"

namespace game {

void ItemManager::registerType(engine::Registry& r) {
    r.add<ItemManager>("ItemManager")
        .setting<&ItemManager::score>()
        .state<&ItemManager::getflg>()
        .setting<&ItemManager::gameMng>()
        .setting<&ItemManager::type>()
        .setting<&ItemManager::getType>();
}

}  // namespace game
