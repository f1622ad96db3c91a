/*
 * Enters a collider in its scene's PhysicsWorld when enabled and takes it out on disable, destroy
 * or destruction, with world_ guarding against repeats.
 */
#include "engine/physics/collider.h"

#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"

namespace engine {

void Collider::onEnable() {
    if (!world_) scene().extension<PhysicsWorld>().add(*this);
}

void Collider::onDisable() {
    if (world_) world_->remove(*this);
}

void Collider::onDestroy() {
    if (world_) world_->remove(*this);
}

Collider::~Collider() {
    if (world_) world_->remove(*this);
}

}  // namespace engine
