#pragma once
// A collider from a point list: a convex hull when it moves (or when convex is set), a triangle
// mesh when it is static and triangles are given (three point indices per triangle). Instead of
// points it may name a primitive shape ("box", "roundedBox", "sphere", "capsule", "cylinder",
// "cone", "torus") with the size the models use.
#include <string>
#include <vector>

#include "engine/physics/collider.h"

namespace engine {

class MeshCollider : public Collider {
  public:
    std::vector<glm::vec3> points;
    std::vector<int> triangles;
    bool convex = false;
    std::string primitive;
    glm::vec3 primitiveSize{1.0f};
    float primitiveRadius = 0.1f;
    int primitiveDetail = 12;

    physics::BuiltShape buildShape(const glm::vec3& scale, bool dynamic) const override;
    std::array<float, 8> shapeKey() const override;
    std::string problem() const override;

    // Bumps the shape key so edited points are picked up at the next tick.
    void meshChanged() { ++version_; }

  private:
    int version_ = 0;
};

}  // namespace engine
