/*
 * Routes velocity, force and sleep requests to the component's Bullet body when there is one.
 * Before that, velocities, forces and torques collect in pending fields, and the velocity getters
 * read those back. The enable, disable and destroy hooks register the component with the scene's
 * PhysicsWorld and take it out again, using world_ to tell whether it is registered.
 */
#include "engine/physics/rigid_body.h"

#include "engine/core/scene.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_records.h"
#include "engine/physics/physics_world.h"

namespace engine {

using physics::toBt;
using physics::toGlm;

void RigidBody::freezePosition(bool x, bool y, bool z) {
    freezePositionX = x;
    freezePositionY = y;
    freezePositionZ = z;
}

void RigidBody::freezeRotation(bool x, bool y, bool z) {
    freezeRotationX = x;
    freezeRotationY = y;
    freezeRotationZ = z;
}

// Null without a record or while the record holds no body; the record keeps ownership.
btRigidBody* RigidBody::bulletBody() const {
    return rec_ ? rec_->body.get() : nullptr;
}

glm::vec3 RigidBody::velocity() const {
    if (btRigidBody* b = bulletBody()) return toGlm(b->getLinearVelocity());
    return pendingVelocity_;
}

void RigidBody::setVelocity(glm::vec3 v) {
    btRigidBody* b = bulletBody();
    // On a kinematic body the call has no effect: nothing is set and nothing is kept as pending.
    if (b && !b->isKinematicObject()) {
        b->setLinearVelocity(toBt(v));
        // Setting a velocity does not wake a Bullet body, and a sleeping one is not moved.
        b->activate(true);
    }
    if (!b) pendingVelocity_ = v;
}

glm::vec3 RigidBody::angularVelocity() const {
    if (btRigidBody* b = bulletBody()) return toGlm(b->getAngularVelocity());
    return pendingAngular_;
}

void RigidBody::setAngularVelocity(glm::vec3 w) {
    btRigidBody* b = bulletBody();
    if (b && !b->isKinematicObject()) {
        b->setAngularVelocity(toBt(w));
        b->activate(true);
    }
    if (!b) pendingAngular_ = w;
}

glm::vec3 RigidBody::pointVelocity(glm::vec3 worldPoint) const {
    // Bullet wants the offset from the centre of mass in world axes and returns v + w × r: v
    // (1,0,0), w (0,0,2), r (1,0,0) give (1,2,0).
    if (btRigidBody* b = bulletBody())
        return toGlm(b->getVelocityInLocalPoint(toBt(worldPoint) - b->getCenterOfMassPosition()));
    return pendingVelocity_;
}

void RigidBody::addForce(glm::vec3 force) {
    if (btRigidBody* b = bulletBody()) {
        b->applyCentralForce(toBt(force));
        b->activate(true);
    } else {
        pendingForce_ += force;
    }
}

void RigidBody::addTorque(glm::vec3 torque) {
    if (btRigidBody* b = bulletBody()) {
        b->applyTorque(toBt(torque));
        b->activate(true);
    } else {
        pendingTorque_ += torque;
    }
}

void RigidBody::addImpulse(glm::vec3 impulse) {
    btRigidBody* b = bulletBody();
    if (b && !b->isKinematicObject()) {
        b->applyCentralImpulse(toBt(impulse));
        b->activate(true);
    } else if (!b && mass > 0) {
        // An impulse of 10 on mass 2 adds 5 to the velocity; the mass check prevents division by
        // zero.
        pendingVelocity_ += impulse / mass;
    }
}

void RigidBody::movePosition(glm::vec3 worldPosition) {
    // Only stores the target, so a later call replaces an earlier one.
    movePos_ = worldPosition;
}

void RigidBody::moveRotation(glm::quat worldRotation) {
    moveRot_ = glm::normalize(worldRotation);
}

void RigidBody::wakeUp() {
    if (btRigidBody* b = bulletBody()) b->activate(true);
}

void RigidBody::sleep() {
    btRigidBody* b = bulletBody();
    if (b && !b->isKinematicObject()) {
        // Cleared first, so that the old motion does not resume on waking.
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->setActivationState(ISLAND_SLEEPING);
    }
}

bool RigidBody::isSleeping() const {
    btRigidBody* b = bulletBody();
    return b && b->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::onEnable() {
    if (!world_) scene().extension<PhysicsWorld>().add(*this);
}

void RigidBody::onDisable() {
    if (world_) world_->remove(*this);
}

void RigidBody::onDestroy() {
    if (world_) world_->remove(*this);
}

RigidBody::~RigidBody() {
    // Covers destruction while still registered.
    if (world_) world_->remove(*this);
}

}  // namespace engine
