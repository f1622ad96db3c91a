#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/gl_context.h"
#include "engine/render/looks_the_same.h"
#include "engine/render/renderers.h"
#include "engine/render/shaders.h"

namespace engine {

namespace {

glm::vec3 toLinear(glm::vec3 c) {
    return glm::pow(c, glm::vec3(2.2f));
}

GLint loc(GLuint program, const char* name) {
    return glGetUniformLocation(program, name);
}

// Fewer segments for small parts: an eye needs far fewer triangles than a cabinet post.
geometry::PrimitiveDesc withDetailFor(geometry::PrimitiveDesc d, const glm::mat4& world) {
    float scale = std::max({glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                            glm::length(glm::vec3(world[2]))});
    float extent = scale * std::max({d.size.x, d.size.y, d.size.z});
    int lod = extent < 0.25f  ? 8
              : extent < 0.6f ? 12
              : extent < 1.2f ? 16
              : extent < 2.5f ? 24
                              : 32;
    d.detail = std::min(d.detail, lod);
    if (d.shape == geometry::Shape::roundedBox) {
        // A rounded box's segments go into its edges, so their radius decides: four segments
        // per quarter turn keep a small edge round, and the flat faces need none.
        float r = scale * d.radius;
        d.detail = std::min(d.detail, r < 0.35f ? 16 : r < 0.8f ? 24 : 32);
    }
    return d;
}

// A round part's outline may stray this far (pixels of the picture) from its true curve: once
// filtered no one sees it, and a model drawn small then needs far fewer triangles.
constexpr float kOutlineTolerancePx = 0.25f;

bool roundEnough(float radiusPx, int segments) {
    return radiusPx * (1.0f - std::cos(glm::pi<float>() / float(segments))) <= kOutlineTolerancePx;
}

// The least detail (at most d.detail) whose circles stay within the tolerance when one world unit
// at the part covers pxPerUnit pixels.
int detailForPixels(const geometry::PrimitiveDesc& d, float pxPerUnit) {
    using geometry::Shape;
    if (d.shape == Shape::box) return d.detail;
    for (int detail : {8, 12, 16, 24}) {
        if (detail >= d.detail) break;
        bool enough = false;
        switch (d.shape) {
            case Shape::roundedBox:  // four arcs of detail / 8 steps (at least 2) per circle
                enough = roundEnough(d.radius * pxPerUnit, 4 * std::max(2, detail / 8));
                break;
            case Shape::torus:
                enough = roundEnough(std::abs(d.size.x) * 0.5f * pxPerUnit, detail) &&
                         roundEnough(std::abs(d.radius) * pxPerUnit, std::max(3, detail / 2));
                break;
            default:  // sphere, capsule, cylinder, cone: size.x is the diameter
                enough = roundEnough(std::abs(d.size.x) * 0.5f * pxPerUnit, detail);
                break;
        }
        if (enough) return detail;
    }
    return d.detail;
}

// Whether the box lo..hi under mvp lies wholly outside one side of the view volume.
bool outsideView(const glm::mat4& mvp, const glm::vec3& lo, const glm::vec3& hi) {
    int outside[6] = {0, 0, 0, 0, 0, 0};
    for (int c = 0; c < 8; ++c) {
        glm::vec4 p = mvp * glm::vec4((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y,
                                      (c & 4) ? hi.z : lo.z, 1.0f);
        outside[0] += p.x < -p.w;
        outside[1] += p.x > p.w;
        outside[2] += p.y < -p.w;
        outside[3] += p.y > p.w;
        outside[4] += p.z < -p.w;
        outside[5] += p.z > p.w;
    }
    return std::find(std::begin(outside), std::end(outside), 8) != std::end(outside);
}

// The pixels of a width x height picture that the eight corners of lo..hi under mvp may cover,
// with two to spare for filtering; all of them when a corner lies at or behind the eye.
PixelRect screenRect(const glm::mat4& mvp, const glm::vec3& lo, const glm::vec3& hi, int width,
                     int height) {
    glm::vec2 a(1e30f), b(-1e30f);
    for (int c = 0; c < 8; ++c) {
        glm::vec4 p = mvp * glm::vec4((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y,
                                      (c & 4) ? hi.z : lo.z, 1.0f);
        if (p.w <= 1e-4f) return {0, 0, width, height};
        glm::vec2 q = (glm::vec2(p) / p.w * 0.5f + 0.5f) * glm::vec2(width, height);
        a = glm::min(a, q);
        b = glm::max(b, q);
    }
    PixelRect r{int(std::floor(std::max(a.x, -1.0f))) - 2,
                int(std::floor(std::max(a.y, -1.0f))) - 2,
                int(std::ceil(std::min(b.x, float(width) + 1))) + 2,
                int(std::ceil(std::min(b.y, float(height) + 1))) + 2};
    return r.clippedTo(width, height);
}

// The pixels where the shadow of the caster lo..hi (under lightMvp, in the light's clip space)
// may fall: the column behind it to the light's far side, a little wider than the caster for
// the soft edge, seen through viewProj.
PixelRect shadowRect(const glm::mat4& viewProj, const glm::mat4& lightMvp,
                     const glm::mat4& lightToWorld, const glm::vec3& lo, const glm::vec3& hi,
                     float margin, int width, int height) {
    glm::vec3 a(1e30f), b(-1e30f);
    for (int c = 0; c < 8; ++c) {
        glm::vec3 p = glm::vec3(lightMvp * glm::vec4((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y,
                                                     (c & 4) ? hi.z : lo.z, 1.0f));
        a = glm::min(a, p);
        b = glm::max(b, p);
    }
    a -= glm::vec3(margin, margin, 0.0f);
    b = glm::vec3(b.x + margin, b.y + margin, 1.0f);
    // The column as a box in the light's clip space, seen from the eye.
    return screenRect(viewProj * lightToWorld, a, b, width, height);
}

// A box much thinner than it is wide.
bool isThinPane(const geometry::PrimitiveDesc& d) {
    if (d.shape != geometry::Shape::box && d.shape != geometry::Shape::roundedBox) return false;
    glm::vec3 e = glm::abs(d.size);
    float lo = std::min({e.x, e.y, e.z});
    float mid = e.x + e.y + e.z - lo - std::max({e.x, e.y, e.z});
    return lo <= 0.1f * mid;
}

}  // namespace

Renderer::Renderer() : context_(liveGlContext()) {
    depthProgram_ = shaders::buildProgram(shaders::kDepthVertex, shaders::kDepthFragment, "depth");
    depthMvp_ = loc(depthProgram_, "uMvp");
    std::string bands = "#define BANDS " + std::to_string(shaders::kBackgroundBands) + "\n";
    backgroundProgram_ = shaders::buildProgram(
        shaders::kBackgroundVertex, shaders::kBackgroundFragment, "background", bands.c_str());
    backgroundTop_ = loc(backgroundProgram_, "uTop");
    backgroundBottom_ = loc(backgroundProgram_, "uBottom");
    glGenVertexArrays(1, &emptyVao_);
}

Renderer::LitProgram& Renderer::litProgram(int m, int s) {
    LitProgram& lp = lit_[m][s];
    if (lp.built) return lp;
    lp.built = true;
    std::string defines =
        "#define MATERIAL " + std::to_string(m) + "\n#define SHADOWS " + std::to_string(s) + "\n";
    lp.id =
        shaders::buildProgram(shaders::kLitVertex, shaders::kLitFragment, "lit", defines.c_str());
    if (!lp.id) return lp;
    lp.model = loc(lp.id, "uModel");
    lp.normalMat = loc(lp.id, "uNormalMat");
    lp.color = loc(lp.id, "uColor");
    lp.viewProj = loc(lp.id, "uViewProj");
    lp.lightViewProj = loc(lp.id, "uLightViewProj");
    lp.eye = loc(lp.id, "uEye");
    lp.lightDir = loc(lp.id, "uLightDir");
    lp.lightColor = loc(lp.id, "uLightColor");
    lp.shadowStrength = loc(lp.id, "uShadowStrength");
    lp.shadowSpread = loc(lp.id, "uShadowSpread");
    lp.normalOffset = loc(lp.id, "uNormalOffset");
    lp.sky = loc(lp.id, "uSky");
    lp.ground = loc(lp.id, "uGround");
    lp.rim = loc(lp.id, "uRim");
    lp.exposure = loc(lp.id, "uExposure");
    lp.shadowMap = loc(lp.id, "uShadowMap");
    lp.paneFaces = loc(lp.id, "uPaneFaces");
    // The shadow map always sits on unit 0.
    glUseProgram(lp.id);
    glUniform1i(lp.shadowMap, 0);
    return lp;
}

Renderer::~Renderer() {
    if (context_ == 0 || context_ != liveGlContext()) return;
    for (auto& [key, m] : merged_) release(m.mesh);
    for (auto& [key, m] : meshes_) release(m);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (stillTex_) glDeleteTextures(1, &stillTex_);
    if (stillFbo_) glDeleteFramebuffers(1, &stillFbo_);
    glDeleteVertexArrays(1, &emptyVao_);
    for (auto& row : lit_)
        for (LitProgram& lp : row)
            if (lp.id) glDeleteProgram(lp.id);
    glDeleteProgram(depthProgram_);
    glDeleteProgram(backgroundProgram_);
}

void Renderer::collect(const Scene& scene, std::vector<DrawItem>& out) {
    scene.visit(false, [&](const SceneObject& o) {
        for (auto& c : o.components()) {
            if (!c->enabled()) continue;
            if (auto* mr = dynamic_cast<const ModelRenderer*>(c.get())) {
                if (!mr->model) continue;
                glm::mat4 world = o.worldMatrix();
                for (const ModelPart& p : mr->model->parts) {
                    Material m = mr->overrideMaterial ? mr->material : p.material;
                    glm::mat4 model = world * p.transform;
                    out.push_back({withDetailFor(p.shape, model), model, p.color * mr->color, m,
                                   p.castShadows && mr->castShadows && m != Material::glass, mr,
                                   world, p.transform});
                }
            } else if (auto* pr = dynamic_cast<const PrimitiveRenderer*>(c.get())) {
                glm::mat4 model = o.worldMatrix();
                out.push_back({withDetailFor(pr->desc(), model), model, pr->color, pr->material,
                               pr->castShadows && pr->material != Material::glass});
            }
        }
        return true;
    });
}

const Renderer::GpuMesh& Renderer::mesh(const geometry::PrimitiveDesc& d) {
    MeshKey key{int(d.shape), d.size.x, d.size.y, d.size.z, d.radius, d.detail};
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return it->second;
    geometry::MeshData data = geometry::makeMesh(d);
    GpuMesh m;
    std::vector<float> interleaved;
    interleaved.reserve(data.positions.size() * 6);
    for (std::size_t i = 0; i < data.positions.size(); ++i) {
        interleaved.insert(interleaved.end(),
                           {data.positions[i].x, data.positions[i].y, data.positions[i].z,
                            data.normals[i].x, data.normals[i].y, data.normals[i].z});
    }
    m = upload(interleaved, data.indices, false);
    std::tie(m.lo, m.hi) = geometry::bounds(data);
    m.count = GLsizei(data.indices.size());
    return meshes_.emplace(key, m).first->second;
}

Renderer::GpuMesh Renderer::upload(const std::vector<float>& vertices,
                                   const std::vector<std::uint32_t>& indices, bool colour) {
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &m.ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = GLsizei((colour ? 10 : 6) * sizeof(float));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(3 * sizeof(float)));
    if (colour) {
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(6 * sizeof(float)));
    }
    glBindVertexArray(0);
    return m;
}

void Renderer::release(GpuMesh& m) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
    glDeleteVertexArrays(1, &m.vao);
    m.vao = m.vbo = m.ebo = 0;
}

namespace {

void makeDepthTexture(GLuint& fbo, GLuint& tex, int size) {
    if (tex) glDeleteTextures(1, &tex);
    if (!fbo) glGenFramebuffers(1, &fbo);
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Sixteen bits resolve the light's few metres of depth finely enough, and halve what the
    // map writes and every lookup reads.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The light's box leaves a margin around every caster, so the edge texels hold the far
    // depth and clamping to them lights what lies outside, without a border colour to look up.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
}

}  // namespace

void Renderer::ensureShadowMap(int size) {
    if (shadowTex_ && size == shadowSize_) return;
    shadowSignature_.clear();
    stillValid_ = false;
    shadowSize_ = size;
    makeDepthTexture(shadowFbo_, shadowTex_, size);
    if (stillTex_) glDeleteTextures(1, &stillTex_);
    stillTex_ = 0;
}

glm::mat4 Renderer::fitLight(const std::vector<DrawItem>& items, const Light& light) {
    // The light's box fits everything drawn, so shadows reach every receiver.
    glm::vec3 dir = glm::normalize(light.direction);
    glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 lightView = glm::lookAt(glm::vec3(0.0f), dir, up);
    // Across the light the box fits the casters (nothing else can be shadowed); along it, it
    // reaches every receiver so those behind the casters still find their depth.
    glm::vec3 lo(1e30f), hi(-1e30f);
    float zLo = 1e30f, zHi = -1e30f;
    for (const DrawItem& it : items) {
        const GpuMesh& m = mesh(it.shape);
        glm::mat4 toLight = lightView * it.model;
        for (int c = 0; c < 8; ++c) {
            glm::vec3 corner((c & 1) ? m.hi.x : m.lo.x, (c & 2) ? m.hi.y : m.lo.y,
                             (c & 4) ? m.hi.z : m.lo.z);
            glm::vec3 p = glm::vec3(toLight * glm::vec4(corner, 1.0f));
            zLo = std::min(zLo, p.z);
            zHi = std::max(zHi, p.z);
            if (!it.castShadows) continue;
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    if (lo.x > hi.x) return glm::mat4(0.0f);  // nothing casts
    lo.z = zLo;
    hi.z = zHi;
    glm::vec3 pad = (hi - lo) * 0.02f + 0.01f;
    lo -= pad;
    hi += pad;
    // View space looks down -z: near and far are the negated z range.
    glm::mat4 proj = glm::ortho(lo.x, hi.x, lo.y, hi.y, -hi.z, -lo.z);
    return proj * lightView;
}

glm::mat4 Renderer::shadowPass(const std::vector<DrawItem>& items, const glm::mat4& lightViewProj) {
    // The map only changes when a caster or the light does; a still scene keeps the last one.
    std::vector<std::vector<float>> casters(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DrawItem& it = items[i];
        if (!it.castShadows) continue;
        const geometry::PrimitiveDesc& d = it.shape;
        std::vector<float>& c = casters[i];
        c = {1.0f, float(d.shape), d.size.x, d.size.y, d.size.z, d.radius, float(d.detail)};
        const float* m = glm::value_ptr(it.model);
        c.insert(c.end(), m, m + 16);
    }
    const float* lvp = glm::value_ptr(lightViewProj);
    std::vector<float> signature(lvp, lvp + 16);
    for (const auto& c : casters) signature.insert(signature.end(), c.begin(), c.end());
    const bool sameCasters = lastCasters_.size() == casters.size();
    stillFor_.resize(casters.size());
    for (std::size_t i = 0; i < casters.size(); ++i) {
        if (sameCasters && looksTheSame(lastCasters_[i], casters[i])) {
            ++stillFor_[i];
        } else {
            stillFor_[i] = 0;
            lastCasters_.resize(casters.size());
            lastCasters_[i] = casters[i];
        }
    }
    ++sinceStillMap_;
    if (looksTheSame(signature, shadowSignature_)) return lightViewProj;
    shadowSignature_ = std::move(signature);

    auto begin = [&](GLuint fbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, shadowSize_, shadowSize_);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        // Closed shapes: the faces turned to the light are the nearest, so the others can go.
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        glUseProgram(depthProgram_);
    };
    auto drawCaster = [&](std::size_t i) {
        const DrawItem& it = items[i];
        const GpuMesh& m = mesh(it.shape);
        glm::mat4 mvp = lightViewProj * it.model;
        glUniformMatrix4fv(depthMvp_, 1, GL_FALSE, glm::value_ptr(mvp));
        glBindVertexArray(m.vao);
        glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
        ++drawCalls_;
    };

    // The still map holds the casters as they were; one of them moving, the light turning or
    // casters coming and going makes it again from those that stood still since last frame.
    bool stillHolds =
        stillValid_ && stillLight_ == lightViewProj && stillCasters_.size() == casters.size();
    for (std::size_t i = 0; stillHolds && i < casters.size(); ++i)
        stillHolds = stillCasters_[i].empty() || looksTheSame(stillCasters_[i], casters[i]);
    // A caster drawn over the copy each frame that has since come to rest (a prize settling
    // after the claw let go) goes into the still map the next time it is made, at most every
    // kSettleFrames so a claw that stops and starts does not make it every frame.
    for (std::size_t i = 0; stillHolds && sinceStillMap_ >= kSettleFrames && i < casters.size();
         ++i)
        stillHolds =
            !(stillCasters_[i].empty() && !casters[i].empty() && stillFor_[i] >= kSettleFrames);
    if (!stillHolds) {
        stillCasters_.assign(casters.size(), {});
        sinceStillMap_ = 0;
        std::size_t still = 0, moving = 0;
        for (std::size_t i = 0; i < casters.size(); ++i) {
            if (casters[i].empty()) continue;
            if (stillFor_[i] > 0) {
                stillCasters_[i] = casters[i];
                ++still;
            } else {
                ++moving;
            }
        }
        // Worth a map of its own only while some casters move and others do not.
        stillValid_ = still > 0 && moving > 0;
        stillLight_ = lightViewProj;
        if (stillValid_) {
            if (!stillTex_) makeDepthTexture(stillFbo_, stillTex_, shadowSize_);
            begin(stillFbo_);
            glClear(GL_DEPTH_BUFFER_BIT);
            for (std::size_t i = 0; i < casters.size(); ++i)
                if (!stillCasters_[i].empty()) drawCaster(i);
        }
    }

    if (stillValid_) {
        // A copy of the still casters' depth, then the moving ones over it. While the map
        // already holds that copy with the movers of last frame over it, only the texels those
        // movers covered then and cover now need the copy again.
        PixelRect movers;
        for (std::size_t i = 0; i < casters.size(); ++i) {
            if (casters[i].empty() || !stillCasters_[i].empty()) continue;
            const GpuMesh& m = mesh(items[i].shape);
            movers.unite(
                screenRect(lightViewProj * items[i].model, m.lo, m.hi, shadowSize_, shadowSize_));
        }
        PixelRect copy = movers;
        if (stillHolds && moversDrawn_)
            copy.unite(lastMovers_);
        else
            copy = {0, 0, shadowSize_, shadowSize_};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, stillFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_);
        if (!copy.empty())
            glBlitFramebuffer(copy.x0, copy.y0, copy.x1, copy.y1, copy.x0, copy.y0, copy.x1,
                              copy.y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        begin(shadowFbo_);
        for (std::size_t i = 0; i < casters.size(); ++i)
            if (!casters[i].empty() && stillCasters_[i].empty()) drawCaster(i);
        lastMovers_ = movers;
        moversDrawn_ = true;
    } else {
        moversDrawn_ = false;
        begin(shadowFbo_);
        glClear(GL_DEPTH_BUFFER_BIT);
        for (std::size_t i = 0; i < casters.size(); ++i)
            if (!casters[i].empty()) drawCaster(i);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    return lightViewProj;
}

namespace {

void pushVec(std::vector<float>& out, const glm::vec3& v) {
    out.insert(out.end(), {v.x, v.y, v.z});
}

}  // namespace

bool Renderer::render(Engine& engine, const Camera& camera, GLuint fbo, int width, int height,
                      float aspect, bool keep) {
    std::vector<DrawItem> items;
    collect(engine.scene(), items);
    collect(engine.persistentScene(), items);

    light_ = Light{};
    light_.shadows = false;
    auto pickLight = [&](const Scene& s) {
        DirectionalLight* found = s.findFirst<DirectionalLight>();
        if (!found) return false;
        light_.direction = found->object().forward();
        light_.color = glm::vec3(found->color);
        light_.intensity = found->intensity;
        light_.shadows = found->shadows;
        light_.strength = found->shadowStrength;
        light_.softness = found->shadowSoftness;
        return true;
    };
    if (!pickLight(engine.scene())) pickLight(engine.persistentScene());

    if (aspect <= 0.0f) aspect = float(width) / float(std::max(height, 1));
    ViewSetup view;
    view.view = camera.viewMatrix();
    view.projection = camera.projectionMatrix(aspect);
    view.eye = camera.object().position();
    const RenderSettings settings = RenderSettings::fromSceneSettings(engine.scene().settings());
    fitDetailToPicture(items, view.projection * view.view, view.projection, width, height);

    if (!keep) {
        draw(items, view, settings, fbo, width, height);
        damage_ = {0, 0, width, height};
        return true;
    }
    // Everything the picture depends on beside its parts; a still scene (the claw at rest, a
    // menu waiting for a touch) then costs no drawing at all, and a few parts moving only the
    // pixels they and their shadows cover.
    std::vector<float> signature = {float(fbo), float(width), float(height)};
    const glm::mat4 viewProj = view.projection * view.view;
    const float* vp = glm::value_ptr(viewProj);
    signature.insert(signature.end(), vp, vp + 16);
    pushVec(signature, view.eye);
    pushVec(signature, light_.direction);
    pushVec(signature, light_.color);
    signature.insert(signature.end(),
                     {light_.intensity, float(light_.shadows), light_.strength, light_.softness});
    for (const glm::vec3& c : {settings.backgroundTop, settings.backgroundBottom,
                               settings.ambientSky, settings.ambientGround, settings.rimColor})
        pushVec(signature, c);
    signature.insert(signature.end(), {settings.ambientIntensity, settings.rimIntensity,
                                       settings.exposure, float(settings.shadowMapSize)});
    const bool shadows = light_.shadows && light_.strength > 0;
    const glm::mat4 lightViewProj = shadows ? fitLight(items, light_) : glm::mat4(0.0f);
    const float* lvp = glm::value_ptr(lightViewProj);
    signature.insert(signature.end(), lvp, lvp + 16);

    std::vector<KeptPart> parts;
    parts.reserve(items.size());
    for (const DrawItem& it : items) {
        const geometry::PrimitiveDesc& d = it.shape;
        KeptPart k;
        k.signature = {float(d.shape), d.size.x,        d.size.y,           d.size.z,
                       d.radius,       float(d.detail), float(it.material), float(it.castShadows)};
        const float* m = glm::value_ptr(it.model);
        k.signature.insert(k.signature.end(), m, m + 16);
        const float* c = glm::value_ptr(it.color);
        k.signature.insert(k.signature.end(), c, c + 4);
        const GpuMesh& mesh = this->mesh(it.shape);
        k.model = it.model;
        k.lo = mesh.lo;
        k.hi = mesh.hi;
        k.castShadows = it.castShadows;
        parts.push_back(std::move(k));
    }

    PixelRect damage{0, 0, width, height};
    const bool whole = !looksTheSame(signature, keptSignature_) || parts.size() != kept_.size();
    if (!whole) {
        damage = {};
        bool changed = false;
        const glm::mat4 toWorld = glm::inverse(lightViewProj);
        const float margin = 16.0f / float(std::max(settings.shadowMapSize, 1));
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (looksTheSame(parts[i].signature, kept_[i].signature)) continue;
            changed = true;
            for (const KeptPart* k : {&kept_[i], &parts[i]}) {
                damage.unite(screenRect(viewProj * k->model, k->lo, k->hi, width, height));
                if (k->castShadows && shadows)
                    damage.unite(shadowRect(viewProj, lightViewProj * k->model, toWorld, k->lo,
                                            k->hi, margin, width, height));
            }
            kept_[i] = std::move(parts[i]);
        }
        if (!changed || damage.empty()) {  // nothing moved, or only out of sight
            drawCalls_ = 0;
            triangles_ = 0;
            damage_ = {};
            return false;
        }
    } else {
        keptSignature_ = std::move(signature);
        kept_ = std::move(parts);
    }
    damage_ = damage;
    draw(items, view, settings, fbo, width, height, whole ? nullptr : &damage);
    return true;
}

void Renderer::fitDetailToPicture(std::vector<DrawItem>& items, const glm::mat4& viewProj,
                                  const glm::mat4& projection, int width, int height) {
    // Pixels per world unit at clip depth w = 1, across and up the picture.
    const float perUnit = std::max(std::abs(projection[0][0]) * float(width),
                                   std::abs(projection[1][1]) * float(height)) *
                          0.5f;
    for (DrawItem& it : items) {
        if (it.shape.shape == geometry::Shape::box) continue;
        const float w = (viewProj * it.model[3]).w;
        if (w <= 1e-4f) continue;  // at or behind the eye: keep it whole
        const float scale =
            std::max({glm::length(glm::vec3(it.model[0])), glm::length(glm::vec3(it.model[1])),
                      glm::length(glm::vec3(it.model[2]))});
        it.shape.detail = detailForPixels(it.shape, perUnit * scale / w);
    }
}

void Renderer::draw(const std::vector<DrawItem>& items, const ViewSetup& view,
                    const RenderSettings& settings, GLuint fbo, int width, int height,
                    const PixelRect* only) {
    drawCalls_ = 0;
    triangles_ = 0;
    if (!depthProgram_ || !backgroundProgram_) return;
    ++frame_;
    GLint previousFbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFbo);

    // With nothing to cast one, the map would hold an old frame's shadows.
    bool shadows =
        light_.shadows && light_.strength > 0 &&
        std::any_of(items.begin(), items.end(), [](const DrawItem& it) { return it.castShadows; });
    glm::mat4 lightViewProj(1.0f);
    if (shadows) {
        ensureShadowMap(settings.shadowMapSize);
        // From clip space to the shadow map's [0, 1] texture and depth range.
        glm::mat4 bias = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) *
                         glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
        glm::mat4 fitted = fitLight(items, light_);
        if (fitted != glm::mat4(0.0f)) lightViewProj = bias * shadowPass(items, fitted);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
    if (only) {
        // The rest of the picture is kept as it is: every pass below stays inside the rect.
        glEnable(GL_SCISSOR_TEST);
        glScissor(only->x0, only->y0, only->x1 - only->x0, only->y1 - only->y0);
    }
    glDepthMask(GL_TRUE);
    // The background gradient covers every pixel, so colour needs no clear; drawn first with no
    // depth test it costs a plain fill (drawn after the opaque parts it would cost about the
    // same in depth tests, and leave the rasteriser idle while they are submitted).
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(backgroundProgram_);
    glUniform3fv(backgroundTop_, 1, glm::value_ptr(settings.backgroundTop));
    glUniform3fv(backgroundBottom_, 1, glm::value_ptr(settings.backgroundBottom));
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 2 * (shaders::kBackgroundBands + 1));
    ++drawCalls_;
    glDepthMask(GL_TRUE);
    // A software rasteriser starts on what it has been given at a flush, so flushing early lets
    // it fill while the rest is still being submitted.
    glFlush();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    // Cameras see a mirrored (left-handed) world, so outward faces wind clockwise on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    // What stays the same for the whole frame goes to every program once.
    glm::mat4 viewProj = view.projection * view.view;
    glm::vec3 dir = glm::normalize(light_.direction);
    glm::vec3 lightColor = toLinear(light_.color) * light_.intensity;
    glm::vec3 sky = toLinear(settings.ambientSky) * settings.ambientIntensity;
    glm::vec3 ground = toLinear(settings.ambientGround) * settings.ambientIntensity;
    glm::vec3 rim = toLinear(settings.rimColor) * settings.rimIntensity;
    const int s = shadows ? 1 : 0;
    bool used[kMaterials] = {};
    for (const DrawItem& it : items) used[std::clamp(int(it.material), 0, kMaterials - 1)] = true;
    for (int m = 0; m < kMaterials; ++m) {
        if (!used[m]) continue;
        const LitProgram& lp = litProgram(m, s);
        if (!lp.id) continue;
        glUseProgram(lp.id);
        glUniformMatrix4fv(lp.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniformMatrix4fv(lp.lightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
        glUniform3fv(lp.eye, 1, glm::value_ptr(view.eye));
        glUniform3fv(lp.lightDir, 1, glm::value_ptr(dir));
        glUniform3fv(lp.lightColor, 1, glm::value_ptr(lightColor));
        glUniform1f(lp.shadowStrength, light_.strength);
        glUniform1f(lp.shadowSpread, light_.softness / float(std::max(shadowSize_, 1)));
        glUniform1f(lp.normalOffset, shadows ? 0.02f : 0.0f);
        glUniform3fv(lp.sky, 1, glm::value_ptr(sky));
        glUniform3fv(lp.ground, 1, glm::value_ptr(ground));
        glUniform3fv(lp.rim, 1, glm::value_ptr(rim));
        glUniform1f(lp.exposure, settings.exposure);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowTex_ : 0);
    // A part drawn with no colour array gets this one (its own colour is a uniform).
    glVertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f);

    // An item in view with its mesh, looked up once for the sort, the batching and the draw.
    struct InView {
        const DrawItem* it;  // for a model's merged parts, the first of them
        const GpuMesh* mesh;
        glm::mat4 model;
        glm::vec4 color;
    };
    const LitProgram* current = nullptr;
    auto drawOne = [&](const InView& v) {
        const DrawItem& it = *v.it;
        const LitProgram& lp = lit_[std::clamp(int(it.material), 0, kMaterials - 1)][s];
        if (!lp.id) return;  // it did not build: the log tells why
        if (current != &lp) {
            glUseProgram(lp.id);
            current = &lp;
        }
        const GpuMesh& m = *v.mesh;
        glm::mat3 normalMat = glm::inverseTranspose(glm::mat3(v.model));
        glUniformMatrix4fv(lp.model, 1, GL_FALSE, glm::value_ptr(v.model));
        glUniformMatrix3fv(lp.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
        glm::vec4 linear(toLinear(glm::vec3(v.color)), v.color.a);
        glUniform4fv(lp.color, 1, glm::value_ptr(linear));
        glBindVertexArray(m.vao);
        glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
        ++drawCalls_;
        triangles_ += std::size_t(m.count / 3);
    };

    auto distance = [&](const InView& v) {
        glm::vec3 c = glm::vec3(v.model[3]);
        return glm::dot(c - view.eye, c - view.eye);
    };
    // What lies wholly outside the view (the rest of a scrolling room) is not handed over.
    std::vector<InView> opaque, glass;
    std::size_t triangles = 0;
    auto consider = [&](const InView& v) {
        const GpuMesh& m = *v.mesh;
        if (outsideView(viewProj * v.model, m.lo, m.hi)) return;
        if (only && !only->overlaps(screenRect(viewProj * v.model, m.lo, m.hi, width, height)))
            return;
        if (v.it->material == Material::glass) {
            glass.push_back(v);
        } else {
            opaque.push_back(v);
            triangles += std::size_t(m.count / 3);
        }
    };
    auto alone = [&](const DrawItem& it) { consider({&it, &mesh(it.shape), it.model, it.color}); };
    std::vector<const DrawItem*> parts;
    for (std::size_t i = 0; i < items.size();) {
        const DrawItem& first = items[i];
        std::size_t end = i + 1;
        while (first.group && end < items.size() && items[end].group == first.group &&
               items[end].groupWorld == first.groupWorld)
            ++end;
        if (end - i == 1) {
            alone(first);
            i = end;
            continue;
        }
        // A model's opaque parts, one mesh per material; its glass is sorted part by part.
        for (Material material : {Material::matte, Material::plastic, Material::metal}) {
            parts.clear();
            for (std::size_t k = i; k < end; ++k)
                if (items[k].material == material) parts.push_back(&items[k]);
            if (parts.size() == 1)
                alone(*parts[0]);
            else if (parts.size() > 1) {
                const GpuMesh* merged = mergedMesh(parts, material);
                if (merged && only) {
                    // A model reaching well outside the changed pixels (the cabinet round a
                    // moving claw) goes part by part, so that its parts outside cost nothing.
                    const PixelRect all = screenRect(viewProj * first.groupWorld, merged->lo,
                                                     merged->hi, width, height);
                    if (all.intersection(*only).area() * 2 < all.area()) merged = nullptr;
                }
                if (merged)
                    consider({parts[0], merged, first.groupWorld, glm::vec4(1.0f)});
                else
                    for (const DrawItem* p : parts) alone(*p);
            }
        }
        for (std::size_t k = i; k < end; ++k)
            if (items[k].material == Material::glass) alone(items[k]);
        i = end;
    }
    // Near to far, so hidden surfaces fail the depth test before they are shaded.
    std::stable_sort(opaque.begin(), opaque.end(),
                     [&](const InView& a, const InView& b) { return distance(a) < distance(b); });
    // Handed over in thirds, for the same reason as the flush above.
    std::size_t sent = 0;
    const std::size_t batches = 3;
    std::size_t nextFlush = triangles / batches;
    for (const InView& v : opaque) {
        drawOne(v);
        sent += std::size_t(v.mesh->count / 3);
        if (sent >= nextFlush && nextFlush < triangles) {
            glFlush();
            nextFlush += triangles / batches;
        }
    }

    if (!glass.empty()) {
        // Far to near, both faces in one pass.
        std::stable_sort(glass.begin(), glass.end(), [&](const InView& a, const InView& b) {
            return distance(a) > distance(b);
        });
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        const LitProgram& glassProgram = lit_[int(Material::glass)][s];
        for (const InView& v : glass) {
            // A thin pane's back face lies right behind its front face and shades the same, so
            // the front face alone, with both faces' opacity, looks alike at half the fill.
            bool pane = isThinPane(v.it->shape);
            if (pane)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
            if (!glassProgram.id) continue;
            if (current != &glassProgram) {
                glUseProgram(glassProgram.id);
                current = &glassProgram;
            }
            glUniform1f(glassProgram.paneFaces, pane ? 2.0f : 1.0f);
            drawOne(v);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    forgetUnusedMerged();
    // Leave a plain state for whoever draws next (the UI).
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glFrontFace(GL_CCW);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFbo));
}

}  // namespace engine
