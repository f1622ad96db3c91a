/*
 * Turns a point list or a named primitive into a Bullet shape scaled per axis, and reports data
 * that cannot make one. A primitive is first expanded into points and triangles on a temporary
 * collider, which then takes the same path as a plain mesh. PhysicsWorld compares the shape key
 * with the one it built from to decide on a rebuild.
 */
#include "engine/physics/mesh_collider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/geometry/primitives.h"

namespace engine {

namespace {

// The points and triangles of a named primitive (nothing for an unknown name).
void primitiveMesh(const MeshCollider& c, std::vector<glm::vec3>& points, std::vector<int>& tris) {
    auto shape = geometry::shapeFromName(c.primitive);
    if (!shape) return;
    geometry::MeshData mesh = geometry::makeMesh(
        {*shape, c.primitiveSize, c.primitiveRadius, std::max(4, c.primitiveDetail)});
    points = mesh.positions;
    tris.assign(mesh.indices.begin(), mesh.indices.end());
}

}  // namespace

physics::BuiltShape MeshCollider::buildShape(const glm::vec3& scale, bool dynamic) const {
    if (!primitive.empty()) {
        // The temporary has no primitive name, so the nested call goes straight to the points. It
        // never enters a world, so its destructor has nothing to remove.
        MeshCollider expanded;
        primitiveMesh(*this, expanded.points, expanded.triangles);
        expanded.convex = convex;
        return expanded.buildShape(scale, dynamic);
    }
    // Inverted start values: with no points, hi - lo is negative and the clamp below turns it into
    // a size and volume of 0.
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const glm::vec3& p : points) {
        lo = glm::min(lo, p * scale);
        hi = glm::max(hi, p * scale);
    }
    glm::vec3 ext = glm::max(hi - lo, glm::vec3(0.0f));
    // The volume of the bounding box, not of the mesh; it serves as a weight when a body's mass is
    // shared out.
    float volume = ext.x * ext.y * ext.z;
    if (dynamic || convex || triangles.empty()) {
        auto hull = std::make_shared<btConvexHullShape>();
        for (const glm::vec3& p : points) {
            glm::vec3 s = p * scale;
            // false puts off the bounds update, which recalcLocalAabb does once after the last
            // point.
            hull->addPoint(btVector3(s.x, s.y, s.z), false);
        }
        hull->recalcLocalAabb();
        // A tenth of the largest extent, capped: 0.1 across gives 0.01, 0.5 gives 0.02.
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
    // The shape refers to the triangle mesh without owning it, so the mesh is returned alongside
    // as data.
    auto shape = std::make_shared<btBvhTriangleMeshShape>(mesh.get(), true, true);
    return {mesh, shape, volume};
}

std::array<float, 8> MeshCollider::shapeKey() const {
    // The remainder is small enough for a float to hold exactly; a full hash would be rounded.
    float named = primitive.empty() ? 0.0f : float(std::hash<std::string>{}(primitive) % 65521);
    return {
        float(points.size()), float(triangles.size()), float(version_), convex ? 1.0f : 0.0f, named,
        primitiveSize.x,      primitiveSize.y,         primitiveSize.z};
}

std::string MeshCollider::problem() const {
    if (!primitive.empty()) {
        if (!geometry::shapeFromName(primitive)) return "unknown primitive \"" + primitive + "\"";
        // Written as a negated test so that NaN is refused too.
        if (!(primitiveSize.x > 0 && primitiveSize.y > 0 && primitiveSize.z > 0))
            return "expected a primitive size above 0 on every axis";
        return {};
    }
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
    // A triangle mesh may be flat on one axis, such as a 10 x 0 x 10 floor; a hull may not.
    int flat = int(e.x <= 0) + int(e.y <= 0) + int(e.z <= 0);
    if (flat > (triangles.empty() ? 0 : 1)) return "the mesh has no size";
    return {};
}

}  // namespace engine
