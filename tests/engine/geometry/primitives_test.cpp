/*
 * Builds meshes from a table of primitive shapes and puts each through the same three checks:
 * buffers and size, a closed surface, and outward winding. Each check makes its own mesh from the
 * table entry, so they share no state. Separate tests cover the conversion between shapes and
 * names and the limit on a rounded box's radius.
 */
#include "engine/geometry/primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

using namespace engine::geometry;

namespace {

struct ShapeCase {
    const char* label;
    PrimitiveDesc desc;
    glm::vec3 extents;  // expected bounding box size
    bool convex;
};

// The expected sizes show how a description is read. A sphere's first number is its diameter, a
// capsule's 3 is its full height with the caps, and a torus of 2 with radius 0.25 is 2 across and
// 2 * 0.25 = 0.5 high.
const ShapeCase kShapes[] = {
    {"box", {Shape::box, {2, 1, 3}, 0, 32}, {2, 1, 3}, true},
    {"roundedBox", {Shape::roundedBox, {2, 1, 3}, 0.3f, 32}, {2, 1, 3}, true},
    {"sphere", {Shape::sphere, {1.5f, 0, 0}, 0, 32}, {1.5f, 1.5f, 1.5f}, true},
    {"capsule", {Shape::capsule, {1, 3, 0}, 0, 32}, {1, 3, 1}, true},
    {"cylinder", {Shape::cylinder, {2, 0.5f, 0}, 0, 32}, {2, 0.5f, 2}, true},
    {"cone", {Shape::cone, {1, 2, 0}, 0, 32}, {1, 2, 1}, true},
    {"torus", {Shape::torus, {2, 0, 0}, 0.25f, 32}, {2, 0.5f, 2}, false},
};

class PrimitiveShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PrimitiveShapes, AreWellFormedAndTheRightSize) {
    const ShapeCase& c = GetParam();
    MeshData m = makeMesh(c.desc);
    ASSERT_FALSE(m.positions.empty());
    ASSERT_EQ(m.positions.size(), m.normals.size());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (auto i : m.indices) ASSERT_LT(i, m.positions.size());
    for (auto& n : m.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);

    auto [lo, hi] = bounds(m);
    glm::vec3 size = hi - lo;
    for (int a = 0; a < 3; ++a) {
        // Curved outlines are polygons, so they may fall a little short of the true size.
        EXPECT_NEAR(size[a], c.extents[a], c.extents[a] * 0.02f) << "axis " << a;
        // The sum of both ends is twice the centre, so this allows the centre to be off by 0.0005.
        EXPECT_NEAR(lo[a] + hi[a], 0.0f, 1e-3f) << "centred on axis " << a;
    }
}

TEST_P(PrimitiveShapes, AreClosedSurfaces) {
    // Weld by position, then every edge must be shared by exactly two triangles.
    MeshData m = makeMesh(GetParam().desc);
    std::map<std::tuple<long, long, long>, int> ids;
    auto id = [&](std::uint32_t i) {
        // Vertices at one place but with different normals must count as one corner. Rounding to
        // steps of 0.0001 does that: 0.30001 and 0.30004 both become 3000.
        glm::vec3 p = m.positions[i] * 1e4f;
        auto key = std::tuple{std::lround(p.x), std::lround(p.y), std::lround(p.z)};
        // emplace keeps an entry that already exists and returns it, so a known position gives its
        // old number and a new one gets the next: 0, 1, 2.
        return ids.emplace(key, int(ids.size())).first->second;
    };
    std::map<std::pair<int, int>, int> edges;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        int v[3] = {id(m.indices[t]), id(m.indices[t + 1]), id(m.indices[t + 2])};
        for (int e = 0; e < 3; ++e) {
            int a = v[e], b = v[(e + 1) % 3];
            // Neighbouring triangles run along their common edge in opposite directions; ordering
            // the ends counts 3-7 and 7-3 as the same edge.
            ++edges[{std::min(a, b), std::max(a, b)}];
        }
    }
    // A count of 1 is the rim of a hole, and 3 or more means that extra faces meet there.
    for (auto& [edge, count] : edges)
        ASSERT_EQ(count, 2) << "edge " << edge.first << "-" << edge.second;
}

TEST_P(PrimitiveShapes, FaceOutwards) {
    const ShapeCase& c = GetParam();
    MeshData m = makeMesh(c.desc);
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                  d = m.positions[m.indices[t + 2]];
        // A triangle without area gives NaN here, which fails the comparisons below as well.
        glm::vec3 face = glm::normalize(glm::cross(b - a, d - a));
        glm::vec3 centre = (a + b + d) / 3.0f;
        // Counter-clockwise seen from outside: the winding normal agrees with the vertex normals,
        // and on convex shapes points away from the middle.
        EXPECT_GT(glm::dot(face, m.normals[m.indices[t]] + m.normals[m.indices[t + 1]] +
                                     m.normals[m.indices[t + 2]]),
                  0.0f);
        // The inner side of a torus faces the middle, so this check is only for convex shapes. It
        // relies on the shape being centred on the origin.
        if (c.convex) {
            ASSERT_GT(glm::dot(face, centre), -1e-5f) << c.label << " triangle " << t / 3;
        }
    }
}

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(All, PrimitiveShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(PrimitiveNames, RoundTripAndRejectUnknown) {
    // The list is written out by hand: a new shape has to be added here and to the table above.
    for (Shape s : {Shape::box, Shape::roundedBox, Shape::sphere, Shape::capsule, Shape::cylinder,
                    Shape::cone, Shape::torus}) {
        auto back = shapeFromName(shapeName(s));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, s);
    }
    EXPECT_FALSE(shapeFromName("Sphere").has_value());
    EXPECT_FALSE(shapeFromName("").has_value());
}

TEST(RoundedBox, RadiusIsClampedToTheSmallestHalfExtent) {
    // A radius larger than the box turns it into a rounded slab, never a bigger shape.
    auto [lo, hi] = bounds(makeRoundedBox({2, 0.4f, 2}, 5.0f));
    // Half the smallest side is 0.4 / 2 = 0.2, so a radius of 5 acts as 0.2 and the sizes stay as
    // asked.
    EXPECT_NEAR(hi.y - lo.y, 0.4f, 1e-4f);
    EXPECT_NEAR(hi.x - lo.x, 2.0f, 1e-4f);
}

}  // namespace
