#pragma once
// A hinge between the body on this object and connectedBody (or the world when it is null).
// anchor and axis are in this object's local space; angles are in degrees.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"

class btHingeConstraint;

namespace engine {

class RigidBody;
class PhysicsWorld;
namespace physics {
struct HingeRec;
}

struct JointMotor {
    float targetVelocity = 0.0f;  // degrees per second
    float force = 0.0f;           // the largest torque the motor applies
    bool freeSpin = false;        // never brakes: only drives while slower than the target
    bool operator==(const JointMotor&) const = default;
};

struct JointLimits {
    float min = 0.0f;
    float max = 0.0f;
    bool operator==(const JointLimits&) const = default;
};

class HingeJoint : public Component {
  public:
    Ref<RigidBody> connectedBody;
    glm::vec3 anchor{0.0f};
    glm::vec3 axis{1.0f, 0.0f, 0.0f};
    bool useMotor = false;
    JointMotor motor;
    bool useLimits = false;
    JointLimits limits;

    // The angle of this body relative to the connected one since the joint was made, and its
    // rate of change; positive about axis.
    float angle() const;
    float velocity() const;
    bool inWorld() const { return world_ != nullptr; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    ~HingeJoint() override;

  private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    physics::HingeRec* rec_ = nullptr;
    // The joint's frames in each object's rigid frame (B: world when not connected), taken when
    // it is first made so angles and limits keep their meaning across deactivation.
    bool framesKnown_ = false;
    glm::vec3 frameAPos_{0.0f}, frameBPos_{0.0f};
    glm::quat frameARot_{1, 0, 0, 0}, frameBRot_{1, 0, 0, 0};
};

}  // namespace engine
