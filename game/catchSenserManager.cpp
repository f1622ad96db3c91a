/*
 * Sorts what enters the trigger: objects without an ItemManager are ignored, NOT_GET_OBJECT items
 * are erased, and others are handed to the GameManager once.
 */
#include "game/catchSenserManager.h"

#include "engine/core/contact.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "game/GameManager.h"
#include "game/ItemManager.h"

namespace game {

void catchSenserManager::onTriggerEnter(const engine::Contact& contact) {
    if (!gameMng || !contact.object) return;
    // The search starts at the parent, so the ItemManager is expected above the object that
    // carries the collider.
    ItemManager* item = ItemManager::findFrom(contact.object->parent());
    if (!item) return;
    if (item->getType == ItemManager::ITEM_GET_TYPE::NOT_GET_OBJECT) {
        item->erase();
        return;
    }
    // A prize whose second collider comes in is already queued.
    if (item->getflg) return;
    gameMng->GetItem(contact.object);
    item->OnGet();
}

void catchSenserManager::registerType(engine::Registry& r) {
    r.add<catchSenserManager>("catchSenserManager").setting<&catchSenserManager::gameMng>();
}

}  // namespace game
