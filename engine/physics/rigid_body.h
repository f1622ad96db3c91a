#pragma once
// A simulated body. Its colliders are on its object and on descendants without a body of their
// own. Field changes take effect at the next physics tick; velocities and forces act at once.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>

#include "engine/core/component.h"

class btRigidBody;

namespace engine {

class PhysicsWorld;
namespace physics {
struct BodyRec;
}

class RigidBody : public Component {
  public:
    float mass = 1.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    bool useGravity = true;
    // Moved only by its transform and movePosition/moveRotation; pushes others, is not pushed.
    bool isKinematic = false;
    // Frozen axes are in world space. A frozen axis keeps the velocity of the nearest body above
    // this one in the hierarchy (zero when there is none), so parts ride along with their carrier.
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
    // Below both speeds for a while the body sleeps (units/s, radians/s).
    float sleepLinearThreshold = 0.8f;
    float sleepAngularThreshold = 1.0f;
    // Continuous collision: on when the motion in one tick exceeds the threshold (0: off). The
    // swept sphere radius 0 picks one from the body's size.
    float ccdMotionThreshold = 0.0f;
    float ccdSweptSphereRadius = 0.0f;
    // Centre of mass: from the colliders' volumes, or centerOfMass (local) when auto is off.
    bool autoCenterOfMass = true;
    glm::vec3 centerOfMass{0.0f};

    void freezePosition(bool x, bool y, bool z);
    void freezeRotation(bool x, bool y, bool z);

    glm::vec3 velocity() const;
    void setVelocity(glm::vec3 v);
    // Radians per second about world axes.
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(glm::vec3 w);
    // Velocity of a world point moving with the body.
    glm::vec3 pointVelocity(glm::vec3 worldPoint) const;

    // A force acting through the centre of mass during the next tick only.
    void addForce(glm::vec3 force);
    void addTorque(glm::vec3 torque);
    // An instant change of momentum.
    void addImpulse(glm::vec3 impulse);
    // Kinematic bodies reach the pose at the next tick with the velocity that takes them there,
    // so what rests on them is carried; other bodies are placed there.
    void movePosition(glm::vec3 worldPosition);
    void moveRotation(glm::quat worldRotation);

    void wakeUp();
    void sleep();
    bool isSleeping() const;
    bool inWorld() const { return world_ != nullptr; }
    // The Bullet body while the component takes part in a world (null otherwise).
    btRigidBody* bulletBody() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    ~RigidBody() override;

  private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    physics::BodyRec* rec_ = nullptr;
    // Held until the Bullet body exists (set before the first tick).
    glm::vec3 pendingVelocity_{0.0f}, pendingAngular_{0.0f};
    glm::vec3 pendingForce_{0.0f}, pendingTorque_{0.0f};
    std::optional<glm::vec3> movePos_;
    std::optional<glm::quat> moveRot_;
    std::uint64_t serial_ = 0;
};

}  // namespace engine
