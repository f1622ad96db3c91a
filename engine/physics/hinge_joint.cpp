/*
 * Enters the joint in its scene's PhysicsWorld on enable and removes it on disable, destroy or
 * destruction; angle and velocity return what the last tick stored, or 0 without a record.
 */
#include "engine/physics/hinge_joint.h"

#include "engine/core/scene.h"
#include "engine/physics/physics_records.h"
#include "engine/physics/physics_world.h"

namespace engine {

float HingeJoint::angle() const {
    return rec_ ? rec_->angle : 0.0f;
}

float HingeJoint::velocity() const {
    return rec_ ? rec_->velocity : 0.0f;
}

void HingeJoint::onEnable() {
    if (!world_) scene().extension<PhysicsWorld>().add(*this);
}

void HingeJoint::onDisable() {
    if (world_) world_->remove(*this);
}

void HingeJoint::onDestroy() {
    if (world_) world_->remove(*this);
}

HingeJoint::~HingeJoint() {
    if (world_) world_->remove(*this);
}

}  // namespace engine
