#pragma once
// The forward renderer: a shadow map from the directional light, a gradient background, opaque
// parts, then glass sorted from far to near. Needs a current OpenGL 3.3 core context.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/geometry/primitives.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"

namespace engine {

class Engine;
class Scene;
class Camera;

// One thing to draw this frame.
struct DrawItem {
    geometry::PrimitiveDesc shape;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    Material material = Material::plastic;
    bool castShadows = true;
    // The model it is a part of (null: drawn on its own). The parts of one model move together,
    // so they are drawn as one mesh per material: model is groupWorld * local.
    const void* group = nullptr;
    glm::mat4 groupWorld{1.0f};
    glm::mat4 local{1.0f};
};

// A rectangle of a picture's pixels, x0..x1 by y0..y1 (ends excluded), rows from the bottom.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    void unite(const PixelRect& o) {
        if (o.empty()) return;
        if (empty()) {
            *this = o;
            return;
        }
        x0 = std::min(x0, o.x0);
        y0 = std::min(y0, o.y0);
        x1 = std::max(x1, o.x1);
        y1 = std::max(y1, o.y1);
    }
    bool overlaps(const PixelRect& o) const {
        return !empty() && !o.empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    long area() const { return empty() ? 0 : long(x1 - x0) * long(y1 - y0); }
    PixelRect intersection(const PixelRect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    PixelRect clippedTo(int width, int height) const {
        return {std::max(x0, 0), std::max(y0, 0), std::min(x1, width), std::min(y1, height)};
    }
    bool operator==(const PixelRect&) const = default;
};

struct ViewSetup {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 eye{0.0f};
};

class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Gathers what the loaded scenes show (active objects only).
    static void collect(const Scene& scene, std::vector<DrawItem>& out);
    // Draws the engine's scenes through camera into framebuffer fbo (0: the window), for a
    // picture of the given aspect (0: width / height; a picture scaled up to another shape).
    // With keep, a picture that would come out the same as the one last drawn with keep is
    // left as it is and false returned: the caller still holds it in fbo. When only some parts
    // moved, only the pixels they (and their shadows) covered before and cover now are drawn
    // again; lastDamage() tells which.
    bool render(Engine& engine, const Camera& camera, GLuint fbo, int width, int height,
                float aspect = 0.0f, bool keep = false);
    // The next render with keep draws again (something else drew over the kept picture).
    void forgetKeptPicture() {
        keptSignature_.clear();
        kept_.clear();
    }
    // The pixels the last render changed: all of the picture, some, or none when it was kept.
    const PixelRect& lastDamage() const { return damage_; }
    // Draws the given items with explicit view and light set-up.
    void draw(const std::vector<DrawItem>& items, const ViewSetup& view,
              const RenderSettings& settings, GLuint fbo, int width, int height,
              const PixelRect* only = nullptr);

    int lastDrawCalls() const { return drawCalls_; }
    // Triangles handed over for the last picture (the shadow map's not counted).
    std::size_t lastTriangles() const { return triangles_; }

  private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;
        glm::vec3 lo{0.0f}, hi{0.0f};
    };
    struct Light {
        glm::vec3 direction{0.3f, -1.0f, 0.5f};
        glm::vec3 color{1.0f};
        float intensity = 1.0f;
        bool shadows = true;
        float strength = 0.85f;
        float softness = 1.5f;
    };
    const GpuMesh& mesh(const geometry::PrimitiveDesc& d);
    // Buffers for interleaved vertices (position, normal, and with colour a linear RGBA) and
    // their indices; count, lo and hi are the caller's to set.
    static GpuMesh upload(const std::vector<float>& vertices,
                          const std::vector<std::uint32_t>& indices, bool colour);
    static void release(GpuMesh& m);
    // One mesh of the given parts of a model (in the model's space, each part's linear colour
    // in its vertices), made the first time those parts are asked for. A software rasteriser
    // pays far more for a draw call than for the triangles in it.
    // Null while the parts' look is new (they are drawn one by one that frame).
    const GpuMesh* mergedMesh(const std::vector<const DrawItem*>& parts, Material material);
    // Frees merged meshes no frame has asked for in a while.
    void forgetUnusedMerged();
    // Lowers each round part's detail to what its size in a width x height picture needs.
    static void fitDetailToPicture(std::vector<DrawItem>& items, const glm::mat4& viewProj,
                                   const glm::mat4& projection, int width, int height);
    void ensureShadowMap(int size);
    // The light's view and box (zero when nothing casts), and the shadow map drawn through it.
    glm::mat4 fitLight(const std::vector<DrawItem>& items, const Light& light);
    glm::mat4 shadowPass(const std::vector<DrawItem>& items, const glm::mat4& lightViewProj);

    // One lit program per material and shadow setting, with its uniform locations; built when
    // something first needs it (a scene without metal never waits for the metal program).
    struct LitProgram {
        bool built = false;
        GLuint id = 0;
        GLint model = -1, normalMat = -1, color = -1, viewProj = -1, lightViewProj = -1;
        GLint eye = -1, lightDir = -1, lightColor = -1, shadowStrength = -1, shadowSpread = -1;
        GLint normalOffset = -1, sky = -1, ground = -1, rim = -1, exposure = -1, shadowMap = -1;
        GLint paneFaces = -1;
    };
    static constexpr int kMaterials = 4;
    LitProgram& litProgram(int material, int shadows);

    using MeshKey = std::tuple<int, float, float, float, float, int>;
    std::map<MeshKey, GpuMesh> meshes_;
    struct Merged {
        GpuMesh mesh;
        std::uint64_t lastUsed = 0;
    };
    std::unordered_map<std::string, Merged> merged_;  // by the parts' shapes, places and colours
    std::map<std::pair<const void*, int>, std::string> lastLook_;  // per model and material
    std::uint64_t frame_ = 0;
    LitProgram lit_[kMaterials][2];
    GLuint depthProgram_ = 0, backgroundProgram_ = 0;
    GLint depthMvp_ = -1, backgroundTop_ = -1, backgroundBottom_ = -1;
    GLuint emptyVao_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    std::vector<float> shadowSignature_;  // what the shadow map holds now
    // The casters that stood still, drawn once into a map of their own: while the claw moves
    // the shadow map is a copy of it with only the moving casters drawn over.
    GLuint stillFbo_ = 0, stillTex_ = 0;
    bool stillValid_ = false;
    glm::mat4 stillLight_{0.0f};
    std::vector<std::vector<float>> stillCasters_;  // per caster; empty: not in the still map
    std::vector<std::vector<float>> lastCasters_;   // per caster, as it was when it last moved
    std::vector<int> stillFor_;                     // per caster, frames it has stood as it is
    static constexpr int kSettleFrames = 20;
    int sinceStillMap_ = 0;  // frames since the still map was made
    // The shadow map holds the still map's copy with the moving casters over it, in these
    // texels (so the next frame copies only there and where they go).
    bool moversDrawn_ = false;
    PixelRect lastMovers_;
    // What the last picture drawn with keep shows: the set-up, then each part as drawn.
    struct KeptPart {
        std::vector<float> signature;
        glm::mat4 model{1.0f};
        glm::vec3 lo{0.0f}, hi{0.0f};
        bool castShadows = false;
    };
    std::vector<float> keptSignature_;
    std::vector<KeptPart> kept_;
    PixelRect damage_;
    int drawCalls_ = 0;
    std::size_t triangles_ = 0;
    std::uint64_t context_ = 0;
    Light light_;
};

}  // namespace engine
