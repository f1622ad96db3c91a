#include "engine/physics/mesh_collider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace engine {

physics::BuiltShape MeshCollider::buildShape(const glm::vec3& scale, bool dynamic) const {
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const glm::vec3& p : points) {
        lo = glm::min(lo, p * scale);
        hi = glm::max(hi, p * scale);
    }
    glm::vec3 ext = glm::max(hi - lo, glm::vec3(0.0f));
    float volume = ext.x * ext.y * ext.z;
    if (dynamic || convex || triangles.empty()) {
        auto hull = std::make_shared<btConvexHullShape>();
        for (const glm::vec3& p : points) {
            glm::vec3 s = p * scale;
            hull->addPoint(btVector3(s.x, s.y, s.z), false);
        }
        hull->recalcLocalAabb();
        hull->setMargin(std::min(0.02f, 0.1f * std::max(ext.x, std::max(ext.y, ext.z))));
        return {nullptr, hull, volume};
    }
    auto mesh = std::make_shared<btTriangleMesh>();
    auto at = [&](int i) {
        glm::vec3 s = points[std::size_t(i)] * scale;
        return btVector3(s.x, s.y, s.z);
    };
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
        mesh->addTriangle(at(triangles[t]), at(triangles[t + 1]), at(triangles[t + 2]));
    auto shape = std::make_shared<btBvhTriangleMeshShape>(mesh.get(), true, true);
    return {mesh, shape, volume};
}

std::array<float, 8> MeshCollider::shapeKey() const {
    return {float(points.size()), float(triangles.size()), float(version_), convex ? 1.0f : 0.0f};
}

std::string MeshCollider::problem() const {
    if (!triangles.empty()) {
        if (triangles.size() % 3 != 0) return "triangles must hold three point indices each";
        for (int i : triangles)
            if (i < 0 || std::size_t(i) >= points.size())
                return "triangle index " + std::to_string(i) + " is not a point index";
    }
    if (points.size() < 4) return "a mesh needs at least 4 points";
    glm::vec3 lo = points[0], hi = points[0];
    for (const glm::vec3& p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    glm::vec3 e = hi - lo;
    int flat = int(e.x <= 0) + int(e.y <= 0) + int(e.z <= 0);
    if (flat > (triangles.empty() ? 0 : 1)) return "the mesh has no size";
    return {};
}

}  // namespace engine
