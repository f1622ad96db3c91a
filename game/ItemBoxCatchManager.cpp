/*
 * Reacts once to an object named Cube_box entering the trigger: tyrano_sub is shown in tyrano's
 * pose, and the box and floor are switched off.
 */
#include "game/ItemBoxCatchManager.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"

namespace game {

void ItemBoxCatchManager::onTriggerEnter(const engine::Contact& contact) {
    if (onTrigger || !contact.object || contact.object->name() != "Cube_box") return;
    if (tyrano_sub && tyrano) {
        tyrano_sub->setPosition(tyrano->position());
        tyrano_sub->setRotation(tyrano->rotation());
        // The world scale goes in as a local scale, so the sizes match where tyrano_sub has
        // unscaled parents.
        tyrano_sub->setLocalScale(tyrano->lossyScale());
        tyrano_sub->setActive(true);
    }
    if (boxObject) boxObject->setActive(false);
    if (floor) floor->setActive(false);
    // Latches the swap, so later entries return at the first check.
    onTrigger = true;
}

void ItemBoxCatchManager::registerType(engine::Registry& r) {
    r.add<ItemBoxCatchManager>("ItemBoxCatchManager")
        .setting<&ItemBoxCatchManager::boxObject>()
        .setting<&ItemBoxCatchManager::tyrano>()
        .setting<&ItemBoxCatchManager::tyrano_sub>()
        .setting<&ItemBoxCatchManager::floor>()
        .state<&ItemBoxCatchManager::onTrigger>();
}

}  // namespace game
