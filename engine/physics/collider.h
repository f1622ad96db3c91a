#pragma once
// Colliders: the shapes bodies collide with. A collider belongs to the nearest RigidBody on its
// object or an ancestor (the parts of one body form a compound); with none above it is static.
// Sizes are in the object's local space and follow its scale.
#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/core/component.h"

class btCollisionShape;

namespace engine {

class RigidBody;
class PhysicsWorld;
class SceneObject;

namespace physics {
struct SoloRec;
// A Bullet shape plus whatever data it points into (declared first so it outlives the shape).
struct BuiltShape {
    std::shared_ptr<void> data;
    std::shared_ptr<btCollisionShape> shape;
    float volume = 0;  // for sharing a body's mass between its parts
};
}  // namespace physics

class Collider : public Component {
  public:
    bool isTrigger = false;
    float friction = 0.6f;
    float rollingFriction = 0.0f;
    float restitution = 0.0f;
    glm::vec3 center{0.0f};

    // The rigid body this collider moves with, or null when it is static or not in a world.
    RigidBody* attachedRigidBody() const { return owner_; }
    bool inWorld() const { return world_ != nullptr; }

    // The shape in the collider's own frame (center excluded), sizes multiplied by scale.
    // dynamic: the shape will move (meshes become convex hulls).
    virtual physics::BuiltShape buildShape(const glm::vec3& scale, bool dynamic) const = 0;
    // What the shape depends on; a change rebuilds it.
    virtual std::array<float, 8> shapeKey() const = 0;
    // Empty when the values are usable, else what is wrong with them.
    virtual std::string problem() const { return {}; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    ~Collider() override;

  private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    RigidBody* owner_ = nullptr;    // body whose compound (or trigger) this collider follows
    RigidBody* builtIn_ = nullptr;  // body whose compound holds it now
    physics::SoloRec* solo_ = nullptr;
    bool builtTrigger_ = false;
    const SceneObject* parentSeen_ = nullptr;  // a new parent may mean a new owner
    std::uint64_t serial_ = 0;
};

}  // namespace engine
