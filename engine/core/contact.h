#pragma once
// What a component learns about a contact or trigger event: the other side of the pair.
#include <glm/vec3.hpp>

namespace engine {

class SceneObject;
class Collider;
class RigidBody;

struct Contact {
    Collider* self = nullptr;       // the collider of ours involved
    Collider* collider = nullptr;   // the other collider
    SceneObject* object = nullptr;  // the other collider's scene object
    RigidBody* body = nullptr;      // the other collider's rigid body, or null if static
    glm::vec3 point{0.0f};          // a contact point in world space (zero for triggers)
    glm::vec3 normal{0.0f};         // from the other body towards ours
};

}  // namespace engine
