/*
 * Handles whatever enters the trigger by finding the item it belongs to; contacts without an
 * object or an item are ignored.
 */
#include "game/menuCatchObjeManager.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "game/ItemManager.h"

namespace game {

void menuCatchObjeManager::onTriggerEnter(const engine::Contact& contact) {
    if (!contact.object) return;
    // The contact may be with a part, so the item is looked for upwards and its whole object is
    // hidden.
    auto* item = contact.object->getComponentInParent<ItemManager>();
    if (!item) return;
    item->Rest();
    item->object().setActive(false);
}

void menuCatchObjeManager::registerType(engine::Registry& r) {
    r.add<menuCatchObjeManager>("menuCatchObjeManager");
}

}  // namespace game
