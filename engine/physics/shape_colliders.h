/*
 * Collider components that hold only dimensions in local units; the three overrides derive the
 * Bullet shape, a comparison key and a validity message from them. A new field that affects the
 * shape has to be reflected in all three.
 */
#pragma once
// Primitive colliders: box, sphere, capsule, cylinder.
#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
  public:
    // Full edge lengths, halved when the shape is built.
    glm::vec3 size{1.0f};
    physics::BuiltShape buildShape(const glm::vec3& scale, bool dynamic) const override;
    std::array<float, 8> shapeKey() const override;
    std::string problem() const override;
};

class SphereCollider : public Collider {
  public:
    // Scaled by the largest of the three axis factors, so the shape stays a sphere under uneven
    // scale.
    float radius = 0.5f;
    physics::BuiltShape buildShape(const glm::vec3& scale, bool dynamic) const override;
    std::array<float, 8> shapeKey() const override;
    std::string problem() const override;
};

// Capsules and cylinders lie along one local axis: 0 = x, 1 = y, 2 = z. height is end to end.
class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    // Includes both round caps, so a height of at most twice the radius gives a sphere.
    float height = 2.0f;
    int direction = 1;
    physics::BuiltShape buildShape(const glm::vec3& scale, bool dynamic) const override;
    std::array<float, 8> shapeKey() const override;
    std::string problem() const override;
};

class CylinderCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    physics::BuiltShape buildShape(const glm::vec3& scale, bool dynamic) const override;
    std::array<float, 8> shapeKey() const override;
    std::string problem() const override;
};

}  // namespace engine
