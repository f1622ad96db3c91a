/*
 * Filters physics events by the other object's tag and passes them to the claw's controller: a
 * contact with an Item, or a trigger entry with a semcer.
 */
#include "game/armBodyManager.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "game/armManager.h"

namespace game {

namespace {
armManager* controllerOf(const engine::Ref<engine::SceneObject>& o) {
    // Looked up anew for each event; a missing object or component gives null, and the event is
    // dropped.
    return o ? o->getComponent<armManager>() : nullptr;
}
}  // namespace

void armBodyManager::onContactStart(const engine::Contact& c) {
    if (!c.object || !c.object->compareTag("Item")) return;
    if (armManager* arm = controllerOf(armMng)) arm->OnCollisionArmBody_or_Hand();
}

void armBodyManager::onTriggerEnter(const engine::Contact& c) {
    if (!c.object || !c.object->compareTag("semcer")) return;
    if (armManager* arm = controllerOf(armMng)) arm->OnHomeSencer();
}

void armBodyManager::registerType(engine::Registry& r) {
    r.add<armBodyManager>("armBodyManager").setting<&armBodyManager::armMng>();
}

}  // namespace game
