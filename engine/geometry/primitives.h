#pragma once
// Triangle meshes of the primitive shapes models are built from. Each mesh is centred on the
// origin, with outward normals and counter-clockwise front faces (seen from outside).
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine::geometry {

struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;      // one per position, unit length
    std::vector<std::uint32_t> indices;  // three per triangle
};

enum class Shape { Box, RoundedBox, Sphere, Capsule, Cylinder, Cone, Torus };

// What the shape's size means:
//   Box, RoundedBox: the extents; `radius` rounds the edges of a RoundedBox.
//   Sphere: size.x is the diameter (scale the object for an ellipsoid).
//   Capsule, Cylinder, Cone: size.x the diameter, size.y the whole height along y.
//   Torus: size.x the outer diameter, in the xz plane; `radius` is the tube's radius.
struct PrimitiveDesc {
    Shape shape = Shape::Box;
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
const char* shapeName(Shape s);
std::optional<Shape> shapeFromName(const std::string& name);

// Smallest and largest corner of the positions' bounding box (both zero for an empty mesh).
std::pair<glm::vec3, glm::vec3> bounds(const MeshData& mesh);

}  // namespace engine::geometry
