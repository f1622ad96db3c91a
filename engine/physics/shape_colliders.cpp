/*
 * Turns the size fields of four primitive colliders into Bullet shapes. Each buildShape applies
 * the scale by absolute value, so a mirrored object gets the same shape, and returns the shape
 * with the volume worked out from the same scaled dimensions. shapeKey packs the unscaled fields
 * that determine the shape, and problem returns a message for unusable values or an empty string.
 * buildShape does not call problem itself.
 */
#include "engine/physics/shape_colliders.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Bullet keeps a margin around convex shapes; small shapes get a smaller one.
void fitMargin(btCollisionShape& s, float smallestHalf) {
    // The cap of 0.04 holds from a half extent of 0.2 up; a half extent of 0.05 gets a margin of
    // 0.01.
    s.setMargin(std::min(0.04f, 0.2f * smallestHalf));
}

// A round cross-section has a single radius, so uneven scale across the axis takes the larger
// factor: scale (2, 1, 3) with axis 1 gives 3. The factor along the axis is left for the length.
float radialScale(const glm::vec3& s, int axis) {
    glm::vec3 a = glm::abs(s);
    switch (axis) {
        case 0:
            return std::max(a.y, a.z);
        case 2:
            return std::max(a.x, a.y);
        default:
            return std::max(a.x, a.z);
    }
}

std::string axisProblem(int direction) {
    if (direction < 0 || direction > 2)
        return "direction must be 0 (x), 1 (y) or 2 (z), found " + std::to_string(direction);
    return {};
}

}  // namespace

physics::BuiltShape BoxCollider::buildShape(const glm::vec3& scale, bool) const {
    glm::vec3 half = glm::abs(size * scale) * 0.5f;
    auto box = std::make_shared<btBoxShape>(btVector3(half.x, half.y, half.z));
    fitMargin(*box, std::min({half.x, half.y, half.z}));
    return {nullptr, box, 8.0f * half.x * half.y * half.z};
}

std::array<float, 8> BoxCollider::shapeKey() const {
    // The remaining elements are zero. Scale is not part of the key, so equal keys mean equal
    // shapes only at equal scale.
    return {size.x, size.y, size.z};
}

std::string BoxCollider::problem() const {
    // Written as a negated test so that NaN is refused too.
    if (!(size.x > 0 && size.y > 0 && size.z > 0)) return "size must be above 0 on every axis";
    return {};
}

physics::BuiltShape SphereCollider::buildShape(const glm::vec3& scale, bool) const {
    glm::vec3 a = glm::abs(scale);
    float r = radius * std::max({a.x, a.y, a.z});
    return {nullptr, std::make_shared<btSphereShape>(r), 4.0f / 3.0f * kPi * r * r * r};
}

std::array<float, 8> SphereCollider::shapeKey() const {
    return {radius};
}

std::string SphereCollider::problem() const {
    if (!(radius > 0)) return "radius must be above 0";
    return {};
}

physics::BuiltShape CapsuleCollider::buildShape(const glm::vec3& scale, bool) const {
    // Keeps the index into scale in range even for a direction that problem() reports; 5 is built
    // as z.
    int axis = std::clamp(direction, 0, 2);
    float r = radius * radialScale(scale, axis);
    float h = height * std::abs(scale[axis]);
    // Bullet's capsule height excludes the caps: radius 0.5 and height 2 leave 1. When the caps
    // use up the whole height, a sphere of radius r is built, which can be longer than h.
    float cyl = std::max(0.0f, h - 2.0f * r);
    std::shared_ptr<btCollisionShape> s;
    if (cyl <= 0)
        s = std::make_shared<btSphereShape>(r);
    else if (axis == 0)
        s = std::make_shared<btCapsuleShapeX>(r, cyl);
    else if (axis == 2)
        s = std::make_shared<btCapsuleShapeZ>(r, cyl);
    else
        s = std::make_shared<btCapsuleShape>(r, cyl);
    return {nullptr, s, kPi * r * r * cyl + 4.0f / 3.0f * kPi * r * r * r};
}

std::array<float, 8> CapsuleCollider::shapeKey() const {
    return {radius, height, float(direction)};
}

std::string CapsuleCollider::problem() const {
    if (!(radius > 0) || !(height > 0)) return "radius and height must be above 0";
    return axisProblem(direction);
}

physics::BuiltShape CylinderCollider::buildShape(const glm::vec3& scale, bool) const {
    int axis = std::clamp(direction, 0, 2);
    float r = radius * radialScale(scale, axis);
    // Bullet's cylinders take half extents, and with no caps to subtract the full height counts.
    float half = 0.5f * height * std::abs(scale[axis]);
    std::shared_ptr<btCollisionShape> s;
    if (axis == 0)
        s = std::make_shared<btCylinderShapeX>(btVector3(half, r, r));
    else if (axis == 2)
        s = std::make_shared<btCylinderShapeZ>(btVector3(r, r, half));
    else
        s = std::make_shared<btCylinderShape>(btVector3(r, half, r));
    fitMargin(*s, std::min(r, half));
    return {nullptr, s, kPi * r * r * 2.0f * half};
}

std::array<float, 8> CylinderCollider::shapeKey() const {
    return {radius, height, float(direction)};
}

std::string CylinderCollider::problem() const {
    if (!(radius > 0) || !(height > 0)) return "radius and height must be above 0";
    return axisProblem(direction);
}

}  // namespace engine
