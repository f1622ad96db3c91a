/*
 * Builds triangle meshes for simple shapes centred on the origin, with y as the axis of the round
 * ones. Spheres, capsules, cylinders and cones are lists of rings from bottom to top that lathe()
 * sweeps round the axis; boxes and the torus lay out their own vertex grids. Builders need not
 * care about winding, since orient() runs last and settles it from the vertex normals, so those
 * normals must point outwards.
 */
#include "engine/geometry/primitives.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace engine::geometry {
namespace {

constexpr float kPi = glm::pi<float>();

// Rings of a surface of revolution around y: radius, height and the normal in the (r, y) plane.
struct Ring {
    float r, y, nr, ny;
    // False ends a surface at this ring. Two rings in the same place with different normals, the
    // first not joined, make a hard edge.
    bool joinNext;
};

std::uint32_t addVertex(MeshData& m, const glm::vec3& p, const glm::vec3& n) {
    m.positions.push_back(p);
    float len = glm::length(n);
    // A zero normal becomes straight up, as dividing by its length would give NaN.
    m.normals.push_back(len > 0 ? n / len : glm::vec3(0, 1, 0));
    return std::uint32_t(m.positions.size() - 1);
}

// The corners must run round the quad in order, because it is split along the diagonal a-c.
void addQuad(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// Makes every triangle face outwards (counter-clockwise seen along its vertex normals) and drops
// the degenerate ones the poles of revolved shapes leave behind.
void orient(MeshData& m) {
    std::vector<std::uint32_t> kept;
    kept.reserve(m.indices.size());
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        std::uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        glm::vec3 pa = m.positions[a], pb = m.positions[b], pc = m.positions[c];
        glm::vec3 face = glm::cross(pb - pa, pc - pa);
        // The cross product's length is twice the triangle's area, so this drops areas below about
        // 5e-8.
        if (glm::dot(face, face) < 1e-14f) continue;
        glm::vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
        // Swapping two corners reverses the winding. The sum of the normals serves as their
        // average, since only the sign matters.
        if (glm::dot(face, n) < 0) std::swap(b, c);
        kept.insert(kept.end(), {a, b, c});
    }
    m.indices = std::move(kept);
}

MeshData lathe(const std::vector<Ring>& rings, int segments) {
    MeshData m;
    segments = std::max(segments, 3);
    std::vector<std::uint32_t> first;
    for (const Ring& ring : rings) {
        // Index of each ring's first vertex. A ring of radius 0 still gets one vertex per segment,
        // each with its own normal.
        first.push_back(std::uint32_t(m.positions.size()));
        for (int s = 0; s < segments; ++s) {
            float t = 2 * kPi * float(s) / float(segments);
            float c = std::cos(t), sn = std::sin(t);
            addVertex(m, {ring.r * c, ring.y, ring.r * sn}, {ring.nr * c, ring.ny, ring.nr * sn});
        }
    }
    for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
        if (!rings[i].joinNext) continue;
        for (int s = 0; s < segments; ++s) {
            // The last segment joins back to vertex 0 of the ring: with 8 segments, 7 connects to
            // 0.
            std::uint32_t s1 = std::uint32_t((s + 1) % segments);
            addQuad(m, first[i] + std::uint32_t(s), first[i] + s1, first[i + 1] + s1,
                    first[i + 1] + std::uint32_t(s));
        }
    }
    orient(m);
    return m;
}

// A quarter arc of rings from the equator (angle 0) to the pole, centred at height y.
void addArc(std::vector<Ring>& rings, float radius, float y, bool up, int steps, bool skipFirst) {
    // skipFirst leaves out the equator when the ring before it already lies there; a second one
    // would only add an empty band.
    for (int i = skipFirst ? 1 : 0; i <= steps; ++i) {
        float a = 0.5f * kPi * float(i) / float(steps);
        float ny = up ? std::sin(a) : -std::sin(a);
        rings.push_back({radius * std::cos(a), y + radius * ny, std::cos(a), ny, true});
    }
}

// Sample positions along one axis of a (rounded) box face: the rounded ends are spread evenly by
// angle so the curve stays smooth.
std::vector<float> axisSamples(float half, float radius, int arcSteps) {
    std::vector<float> out;
    float inner = half - radius;
    if (radius <= 0 || arcSteps <= 0) return {-half, half};
    for (int i = 0; i <= arcSteps; ++i) {
        float a = 0.25f * kPi * float(arcSteps - i) / float(arcSteps);
        out.push_back(-inner - radius * std::tan(a));
    }
    for (int i = arcSteps; i >= 0; --i) {
        float a = 0.25f * kPi * float(arcSteps - i) / float(arcSteps);
        out.push_back(inner + radius * std::tan(a));
    }
    return out;
}

}  // namespace

MeshData makeRoundedBox(const glm::vec3& size, float radius, int detail) {
    glm::vec3 half = glm::abs(size) * 0.5f;
    // A radius above half the shortest side would make the inner box negative and cross the bounds
    // of the clamp below.
    radius = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
    glm::vec3 inner = half - radius;
    int arcSteps = radius > 0 ? std::max(2, detail / 8) : 0;
    std::vector<float> samples[3] = {axisSamples(half.x, radius, arcSteps),
                                     axisSamples(half.y, radius, arcSteps),
                                     axisSamples(half.z, radius, arcSteps)};
    MeshData m;
    for (int axis = 0; axis < 3; ++axis) {
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (float sign : {-1.0f, 1.0f}) {
            auto& su = samples[u];
            auto& sv = samples[v];
            // Each face has its own vertices, so a box without rounding keeps sharp edges.
            std::uint32_t base = std::uint32_t(m.positions.size());
            for (float a : su) {
                for (float b : sv) {
                    glm::vec3 p;
                    p[axis] = sign * half[axis];
                    p[u] = a;
                    p[v] = b;
                    // The rounded surface lies at distance radius from the inner box, so each flat
                    // sample is pushed out from its nearest point there. For size 2 and radius
                    // 0.25, (1,1,0) has the nearest point (0.75,0.75,0) and ends at about
                    // (0.927,0.927,0). The adjoining face computes the same point and normal, so
                    // the seam looks smooth.
                    glm::vec3 q = glm::clamp(p, -inner, inner);
                    glm::vec3 d = p - q;
                    glm::vec3 n(0.0f);
                    n[axis] = sign;
                    if (radius > 0 && glm::dot(d, d) > 1e-12f) n = glm::normalize(d);
                    addVertex(m, radius > 0 ? q + n * radius : p, n);
                }
            }
            std::uint32_t nv = std::uint32_t(sv.size());
            for (std::uint32_t i = 0; i + 1 < su.size(); ++i)
                for (std::uint32_t j = 0; j + 1 < nv; ++j)
                    addQuad(m, base + i * nv + j, base + (i + 1) * nv + j,
                            base + (i + 1) * nv + j + 1, base + i * nv + j + 1);
        }
    }
    orient(m);
    return m;
}

// With radius 0 each axis has two samples, giving 24 vertices and 12 triangles.
MeshData makeBox(const glm::vec3& size) {
    return makeRoundedBox(size, 0.0f, 0);
}

MeshData makeSphere(float diameter, int detail) {
    float r = std::abs(diameter) * 0.5f;
    int steps = std::max(2, detail / 4);
    std::vector<Ring> rings;
    std::vector<Ring> lower;
    addArc(lower, r, 0, false, steps, false);
    // The arc runs from equator to pole, so the lower half is reversed to keep the rings in order
    // from bottom to top.
    for (auto it = lower.rbegin(); it != lower.rend(); ++it) rings.push_back(*it);
    addArc(rings, r, 0, true, steps, true);
    return lathe(rings, detail);
}

MeshData makeCapsule(float diameter, float height, int detail) {
    float r = std::abs(diameter) * 0.5f;
    // The height includes both caps: diameter 1 and height 3 put the cap centres at -1 and 1 and
    // the tips at -1.5 and 1.5. A height below the diameter gives a sphere.
    float cyl = std::max(0.0f, std::abs(height) - 2 * r) * 0.5f;
    int steps = std::max(2, detail / 4);
    std::vector<Ring> rings;
    std::vector<Ring> lower;
    addArc(lower, r, -cyl, false, steps, false);
    for (auto it = lower.rbegin(); it != lower.rend(); ++it) rings.push_back(*it);
    // With a straight part both equators are kept, and the band between them is the wall.
    addArc(rings, r, cyl, true, steps, cyl <= 0);
    return lathe(rings, detail);
}

MeshData makeCylinder(float diameter, float height, int detail) {
    float r = std::abs(diameter) * 0.5f, h = std::abs(height) * 0.5f;
    // The rings at each rim are doubled, once with the cap's normal and once with the wall's.
    return lathe({{0, -h, 0, -1, true},
                  {r, -h, 0, -1, false},
                  {r, -h, 1, 0, true},
                  {r, h, 1, 0, false},
                  {r, h, 0, 1, true},
                  {0, h, 0, 1, false}},
                 detail);
}

MeshData makeCone(float diameter, float height, int detail) {
    float r = std::abs(diameter) * 0.5f, h = std::abs(height) * 0.5f;
    // The slope runs along (-r, 2h), so (2h, r) is perpendicular to it: diameter 3 and height 4
    // give about (0.936, 0.351).
    glm::vec2 side = glm::normalize(glm::vec2(2 * h, r));
    return lathe({{0, -h, 0, -1, true},
                  {r, -h, 0, -1, false},
                  {r, -h, side.x, side.y, true},
                  {0, h, side.x, side.y, false}},
                 detail);
}

MeshData makeTorus(float outerDiameter, float tubeRadius, int detail) {
    float tube = std::abs(tubeRadius);
    // The outer diameter includes the tube: 4 with a tube radius of 0.5 puts the tube's centre
    // line at radius 1.5.
    float ring = std::max(0.0f, std::abs(outerDiameter) * 0.5f - tube);
    int major = std::max(3, detail), minor = std::max(3, detail / 2);
    MeshData m;
    for (int i = 0; i < major; ++i) {
        float t = 2 * kPi * float(i) / float(major);
        glm::vec3 dir(std::cos(t), 0, std::sin(t));
        for (int j = 0; j < minor; ++j) {
            float p = 2 * kPi * float(j) / float(minor);
            glm::vec3 n = dir * std::cos(p) + glm::vec3(0, std::sin(p), 0);
            addVertex(m, dir * ring + n * tube, n);
        }
    }
    // Wraps in both directions, so the last row and column join the first without repeated
    // vertices.
    auto at = [&](int i, int j) { return std::uint32_t((i % major) * minor + (j % minor)); };
    for (int i = 0; i < major; ++i)
        for (int j = 0; j < minor; ++j)
            addQuad(m, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    orient(m);
    return m;
}

// For round shapes size.x is the diameter and size.y the height where there is one; for the torus,
// radius is that of the tube.
MeshData makeMesh(const PrimitiveDesc& d) {
    switch (d.shape) {
        case Shape::box:
            return makeBox(d.size);
        case Shape::roundedBox:
            return makeRoundedBox(d.size, d.radius, d.detail);
        case Shape::sphere:
            return makeSphere(d.size.x, d.detail);
        case Shape::capsule:
            return makeCapsule(d.size.x, d.size.y, d.detail);
        case Shape::cylinder:
            return makeCylinder(d.size.x, d.size.y, d.detail);
        case Shape::cone:
            return makeCone(d.size.x, d.size.y, d.detail);
        case Shape::torus:
            return makeTorus(d.size.x, d.radius, d.detail);
    }
    return {};
}

std::pair<glm::vec3, glm::vec3> bounds(const MeshData& mesh) {
    // An empty mesh gives a zero-sized box at the origin, the same as a single point there.
    if (mesh.positions.empty()) return {glm::vec3(0), glm::vec3(0)};
    glm::vec3 lo = mesh.positions[0], hi = lo;
    for (auto& p : mesh.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo, hi};
}

}  // namespace engine::geometry
