#pragma once
// Triangle meshes of the primitive shapes models are built from. Each mesh is centred on the
// origin, with outward normals and counter-clockwise front faces (seen from outside).
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/enum_names.h"

namespace engine::geometry {

struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;      // one per position, unit length
    std::vector<std::uint32_t> indices;  // three per triangle
};

// Spelled as asset files name them.
CLAW_ENUM(Shape, box, roundedBox, sphere, capsule, cylinder, cone, torus);

// What the shape's size means:
//   box, roundedBox: the extents; `radius` rounds the edges of a roundedBox.
//   sphere: size.x is the diameter (scale the object for an ellipsoid).
//   capsule, cylinder, cone: size.x the diameter, size.y the whole height along y.
//   torus: size.x the outer diameter, in the xz plane; `radius` is the tube's radius.
struct PrimitiveDesc {
    Shape shape = Shape::box;
    glm::vec3 size{1.0f};
    float radius = 0.1f;
    // Roughly how many segments a full circle gets.
    int detail = 32;
    bool operator==(const PrimitiveDesc&) const = default;
};

MeshData makeBox(const glm::vec3& size);
MeshData makeRoundedBox(const glm::vec3& size, float radius, int detail = 32);
MeshData makeSphere(float diameter, int detail = 32);
MeshData makeCapsule(float diameter, float height, int detail = 32);
MeshData makeCylinder(float diameter, float height, int detail = 32);
MeshData makeCone(float diameter, float height, int detail = 32);
MeshData makeTorus(float outerDiameter, float tubeRadius, int detail = 32);
MeshData makeMesh(const PrimitiveDesc& desc);

// "box", "roundedBox", "sphere", "capsule", "cylinder", "cone", "torus".
constexpr std::string_view shapeName(Shape s) {
    return enumName(s);
}
constexpr std::optional<Shape> shapeFromName(std::string_view name) {
    return enumFromName<Shape>(name);
}

// Smallest and largest corner of the positions' bounding box (both zero for an empty mesh).
std::pair<glm::vec3, glm::vec3> bounds(const MeshData& mesh);

}  // namespace engine::geometry
