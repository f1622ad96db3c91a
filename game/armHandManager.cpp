/*
 * Turns one hand with a hinge motor and switches the rigid body's freeze flags to suit. Close and
 * Open start the motor, free the rotation and note the game time; onUpdate then ends the movement
 * by elapsed time alone, not by the angle reached. After ARM_CLOSE_OPEN_TIME, CLOSE becomes STOP
 * and OPEN becomes HOME.
 */
#include "game/armHandManager.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/shape_colliders.h"
#include "engine/reflect/registry.h"

namespace game {

namespace {
constexpr float kNormalForce = 50.0f;
constexpr float kGiantForce = 300.0f;
}  // namespace

double armHandManager::now() const {
    return engine().time().gameTime();
}

void armHandManager::onStart() {
    initQua = object().localRotation();
    hinge = object().getComponent<engine::HingeJoint>();
    if (hinge) {
        // Of the joint's own settings only freeSpin lasts: the force is replaced just below, and
        // runMotor replaces the velocity.
        motor = Motor{hinge->motor.targetVelocity, hinge->motor.force, hinge->motor.freeSpin};
        hinge->useMotor = false;
    }
    motor.force = kNormalForce;
    rigi = object().getComponent<engine::RigidBody>();
    SetFreeze_Normal();
}

void armHandManager::runMotor(float targetVelocity) {
    motor.targetVelocity = targetVelocity;
    if (!hinge) return;
    // The motor is off while its settings are replaced and comes on again with the new ones.
    hinge->useMotor = false;
    hinge->motor = engine::JointMotor{motor.targetVelocity, motor.force, motor.freeSpin};
    hinge->useMotor = true;
}

void armHandManager::Close() {
    // A repeated call returns here, so it cannot restart the timer and delay STOP.
    if (status == HAND_STATUS::CLOSE) return;
    status = HAND_STATUS::CLOSE;
    runMotor(MOTOR_VELOCITY);
    SetFreeze_OpenClose();
    time_start_close = now();
}

void armHandManager::Open() {
    if (status == HAND_STATUS::OPEN) return;
    status = HAND_STATUS::OPEN;
    runMotor(-MOTOR_VELOCITY);
    SetFreeze_OpenClose();
    time_start_open = now();
}

void armHandManager::onUpdate() {
    // The comparison is strict: a hand closed at 10.0 s is still CLOSE at 14.0 s and becomes STOP
    // in the first update after that.
    if (status == HAND_STATUS::CLOSE && now() - time_start_close > ARM_CLOSE_OPEN_TIME) {
        // Motor and freeze flags stay as they were, so the motor keeps driving the hand shut. An
        // opened hand has its rotation locked instead.
        status = HAND_STATUS::STOP;
    } else if (status == HAND_STATUS::OPEN && now() - time_start_open > ARM_CLOSE_OPEN_TIME) {
        status = HAND_STATUS::HOME;
        SetFreeze_Normal();
    }
}

void armHandManager::SetFreeze_Normal() {
    if (!rigi) return;
    rigi->freezePosition(false, true, false);
    rigi->freezeRotation(true, true, true);
}

void armHandManager::SetFreeze_OpenClose() {
    if (!rigi) return;
    // Position is pinned and rotation freed, so the motor can only turn the hand.
    rigi->freezePosition(true, true, true);
    rigi->freezeRotation(false, false, false);
}

void armHandManager::SetUpDown() {
    if (!rigi) return;
    rigi->freezePosition(false, true, false);
    rigi->freezeRotation(false, false, false);
}

void armHandManager::SetColliderActive(bool set) {
    bool meshDone = false;
    object().visit(false, [&](const engine::SceneObject& o) {
        for (engine::BoxCollider* box : o.getComponents<engine::BoxCollider>())
            box->setEnabled(set);
        // All box colliders met on the visit are switched, but only the first mesh collider.
        if (!meshDone)
            if (engine::MeshCollider* mesh = o.getComponent<engine::MeshCollider>()) {
                mesh->setEnabled(set);
                meshDone = true;
            }
        return true;
    });
}

void armHandManager::SetMotorForce(MOTER_FOCE_MODE moterForceMode) {
    // Stored only; the joint receives it at the next Close or Open that gets past its status
    // check.
    motor.force = moterForceMode == MOTER_FOCE_MODE::GIANT ? kGiantForce : kNormalForce;
}

void armHandManager::registerType(engine::Registry& r) {
    r.add<armHandManager>("armHandManager")
        .state<&armHandManager::status>()
        .setting<&armHandManager::armMng>()
        .state<&armHandManager::initQua>()
        .state<&armHandManager::keepFlg>()
        .state<&armHandManager::time_start_close>()
        .state<&armHandManager::time_start_open>()
        .method<&armHandManager::Close>()
        .method<&armHandManager::Open>()
        .method<&armHandManager::SetFreeze_Normal>()
        .method<&armHandManager::SetFreeze_OpenClose>()
        .method<&armHandManager::SetUpDown>()
        .method<&armHandManager::SetColliderActive>()
        .method<&armHandManager::SetMotorForce>();
}

}  // namespace game
