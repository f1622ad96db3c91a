// The renderer's merged meshes: the parts of one model that share a material, as one mesh.
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/geometry/primitives.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

std::string keyOf(const std::vector<const DrawItem*>& parts) {
    std::vector<float> v;
    v.reserve(parts.size() * 28);
    for (const DrawItem* it : parts) {
        const geometry::PrimitiveDesc& d = it->shape;
        v.insert(v.end(), {float(d.shape), d.size.x, d.size.y, d.size.z, d.radius, float(d.detail),
                           float(it->material)});
        const float* m = glm::value_ptr(it->local);
        v.insert(v.end(), m, m + 16);
        const float* c = glm::value_ptr(it->color);
        v.insert(v.end(), c, c + 4);
    }
    return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(float));
}

}  // namespace

const Renderer::GpuMesh* Renderer::mergedMesh(const std::vector<const DrawItem*>& parts,
                                              Material material) {
    std::string key = keyOf(parts);
    auto it = merged_.find(key);
    if (it != merged_.end()) {
        it->second.lastUsed = frame_;
        return &it->second.mesh;
    }
    // A model whose look changes frame after frame (a colour fading) would make a mesh each
    // frame: it is made only once the parts have looked the same two frames running.
    std::string& last = lastLook_[{parts[0]->group, int(material)}];
    if (last != key) {
        last = std::move(key);
        return nullptr;
    }
    std::vector<float> vertices;  // position, normal, linear colour
    std::vector<std::uint32_t> indices;
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const DrawItem* part : parts) {
        const geometry::MeshData data = geometry::makeMesh(part->shape);
        const auto base = std::uint32_t(vertices.size() / 10);
        const glm::mat3 normalMat = glm::inverseTranspose(glm::mat3(part->local));
        const glm::vec3 rgb = glm::pow(glm::vec3(part->color), glm::vec3(2.2f));
        for (std::size_t i = 0; i < data.positions.size(); ++i) {
            glm::vec3 p = glm::vec3(part->local * glm::vec4(data.positions[i], 1.0f));
            glm::vec3 n = normalMat * data.normals[i];
            const float len = glm::length(n);
            if (len > 0.0f) n /= len;
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
            vertices.insert(vertices.end(),
                            {p.x, p.y, p.z, n.x, n.y, n.z, rgb.r, rgb.g, rgb.b, 1.0f});
        }
        for (std::uint32_t k : data.indices) indices.push_back(base + k);
    }
    Merged m;
    m.lastUsed = frame_;
    m.mesh = upload(vertices, indices, true);
    m.mesh.lo = vertices.empty() ? glm::vec3(0.0f) : lo;
    m.mesh.hi = vertices.empty() ? glm::vec3(0.0f) : hi;
    m.mesh.count = GLsizei(indices.size());
    return &merged_.emplace(std::move(key), m).first->second.mesh;
}

void Renderer::forgetUnusedMerged() {
    if (frame_ % 300 == 0) lastLook_.clear();  // models gone from the scene leave theirs
    // A blinking lamp flips between two meshes; a prize gone from the scene leaves one behind.
    constexpr std::uint64_t kKeepFrames = 300;
    for (auto it = merged_.begin(); it != merged_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            release(it->second.mesh);
            it = merged_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
