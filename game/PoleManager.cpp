/*
 * On each contact call, copies the downward velocity of the claw's body to the pole or stops the
 * pole.
 */
#include "game/PoleManager.h"

#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/registry.h"

namespace game {

void PoleManager::onStart() {
    rg = object().getComponent<engine::RigidBody>();
}

void PoleManager::onContactStay(const engine::Contact& contact) {
    if (!rg) return;
    // The toucher is the object carrying the other side's body, else the collider's own.
    const engine::SceneObject* other = contact.body ? &contact.body->object() : contact.object;
    // Zero is the default, so a touch by anything but a descending arm halts the pole. The tag is
    // read from the toucher, but the velocity comes from the body on its parent.
    glm::vec3 v{0.0f};
    if (other && other->compareTag("arm") && other->parent())
        if (auto* carrier = other->parent()->getComponent<engine::RigidBody>())
            if (carrier->velocity().y < 0.0f) v = carrier->velocity();
    rg->setVelocity(v);
}

void PoleManager::registerType(engine::Registry& r) {
    r.add<PoleManager>("PoleManager").state<&PoleManager::rg>();
}

}  // namespace game
