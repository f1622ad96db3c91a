#pragma once
// What the physics world keeps per body, standalone collider and hinge (internal).
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/hinge_joint.h"

namespace engine::physics {

// Tags in btCollisionObject::getUserIndex() telling which record the user pointer is.
constexpr int kBodyTag = 1;
constexpr int kSoloTag = 2;

// The body fields whose change needs a new Bullet body.
struct BodyShapeParams {
    float mass;
    bool kinematic;
    bool autoCenter;
    glm::vec3 center;
    bool operator==(const BodyShapeParams&) const = default;
};

// One object between a part's collider and its body's object, as it was when the body was built:
// its local transform places the part inside the body. The version skips the compare while
// nothing wrote the transform.
struct LinkRec {
    const SceneObject* object;
    std::uint64_t version;
    glm::vec3 pos;
    glm::quat rot;
    glm::vec3 scale;
};

struct PartRec {
    Collider* collider;
    std::array<float, 8> key;
    glm::vec3 relPos;  // collider object relative to the body object (rigid part)
    glm::quat relRot;
    std::vector<LinkRec> links;  // the collider's object first, up to below the body's object
};

struct BodyRec {
    RigidBody* rb = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::shared_ptr<btCollisionShape> shape;  // the compound, or the single part's shape
    std::vector<BuiltShape> built;
    std::vector<PartRec> parts;
    btTransform principal = btTransform::getIdentity();  // object frame -> body frame
    bool compound = false;
    BodyShapeParams params{};
    glm::vec3 scale{1.0f};    // the body object's lossy scale, which scales every part
    glm::vec3 lastPos{0.0f};  // the object's pose as last seen or written
    glm::quat lastRot{1, 0, 0, 0};
    int depth = 0;
    bool needsRebuild = true;
    BodyRec* parent = nullptr;  // nearest body above in the hierarchy
    const SceneObject* parentSeen = nullptr;
    std::vector<Collider*> wanted;   // the parts it should have (from the hierarchy)
    std::array<float, 16> dynKey{};  // the in-place settings last applied
    bool dynApplied = false;
};

struct SoloRec {
    Collider* collider = nullptr;
    RigidBody* owner = nullptr;  // a trigger riding a body
    std::unique_ptr<btCollisionObject> object;
    BuiltShape built;
    std::array<float, 8> key{};
    glm::vec3 scale{1.0f};
    glm::vec3 lastPos{0.0f};
    glm::quat lastRot{1, 0, 0, 0};
};

struct HingeRec {
    HingeJoint* joint = nullptr;
    std::unique_ptr<btHingeConstraint> constraint;
    btRigidBody* builtA = nullptr;
    btRigidBody* builtB = nullptr;
    float angle = 0, velocity = 0;  // read-outs after the last tick
};

}  // namespace engine::physics
