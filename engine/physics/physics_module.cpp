/*
 * Steps the current scene's physics world, then the persistent scene's; does nothing before attach
 * or where no world exists.
 */
#include "engine/physics/physics_module.h"

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"

namespace engine {

void PhysicsModule::fixedStep(double dt) {
    if (!engine_) return;
    if (auto* w = engine_->scene().findExtension<PhysicsWorld>()) w->step(dt);
    if (auto* w = engine_->persistentScene().findExtension<PhysicsWorld>()) w->step(dt);
}

}  // namespace engine
