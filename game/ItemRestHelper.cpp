/*
 * Registers the home position and rotation as state; ItemManager fills them in and reads them
 * back.
 */
#include "game/ItemRestHelper.h"

#include "engine/reflect/registry.h"

namespace game {

void ItemRestHelper::registerType(engine::Registry& r) {
    r.add<ItemRestHelper>("ItemRestHelper")
        .state<&ItemRestHelper::homePos>()
        .state<&ItemRestHelper::homeRote>();
}

}  // namespace game
