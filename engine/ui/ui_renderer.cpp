/*
 * Turns laid-out canvases and world particles into textured quads, collects them on the CPU and
 * sends them to OpenGL in batches. The draw helpers push six vertices a quad into one shared list,
 * split into batches by texture and scissor, and flush uploads and draws that list in order.
 * Canvases and world particles use the same list, and begin empties it, so prepared canvases must
 * be drawn before world particles are built. Canvas frames also leave a hashed record of their
 * quads, from which the next frame works out the window area that changed. A current GL context is
 * needed throughout, since textures are made while quads are built.
 */
#include "engine/ui/ui_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/render_module.h"
#include "engine/render/shaders.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/image.h"
#include "engine/ui/particle_effect.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_layout.h"

namespace engine {
namespace {

// The positions arrive in clip space already, so there is no matrix uniform: canvas quads are
// transformed on the CPU, and world particles are multiplied by the view projection before they
// are pushed.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = aPos;
}
)";
// Textures and vertex colours are premultiplied.
const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

// The constructor describes this struct to GL as attributes 0, 1 and 2, matching the locations in
// the vertex shader. A change of field or type here has to be made in both of those places too.
struct Vertex {
    glm::vec4 pos;
    glm::vec2 uv;
    glm::vec4 color;
};

// Scales the colour by its alpha to suit the GL_ONE, GL_ONE_MINUS_SRC_ALPHA blend in flush: (1,
// 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5). Apply any fade to the alpha before this call, or the
// colour stays too bright for its alpha.
glm::vec4 premul(glm::vec4 c) {
    return {glm::vec3(c) * c.a, c.a};
}

// Small white pictures for particle shapes.
std::shared_ptr<Sprite> shapeSprite(ParticleShape shape) {
    const int n = 64;
    auto s = makeSprite("particle", n, n);
    std::vector<std::uint8_t>& px = s->editPixels();
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Maps texel centres to -1..1 on both axes: column 0 gives 0.5 / 64 * 2 - 1 = -0.984,
            // column 63 gives 0.984.
            glm::vec2 p = (glm::vec2(float(x), float(y)) + 0.5f) / float(n) * 2.0f - 1.0f;
            float a;
            if (shape == ParticleShape::Square) {
                a = 1;
            } else if (shape == ParticleShape::Star) {
                // An outline with five points: |k| repeats every 72 degrees, and the radius runs
                // from 0.45 where k is 0 (angle 0) to 0.95 where |k| is 1 (angle 36 degrees).
                // Taking the absolute value also makes both sides of the atan2 seam at 180 degrees
                // agree.
                float ang = std::atan2(p.y, p.x), r = glm::length(p);
                float k = std::cos(2.5f * ang + glm::half_pi<float>());
                float edge = 0.45f + 0.5f * std::pow(std::abs(k), 3.0f);
                a = std::clamp((edge - r) * float(n) * 0.5f, 0.0f, 1.0f);
            } else {
                // A texel is 2 / 64 wide in these units, so the factor 32 makes alpha climb from 0
                // at the rim to 1 one texel further in, which gives a smooth edge.
                a = std::clamp((1.0f - glm::length(p)) * float(n) * 0.5f, 0.0f, 1.0f);
            }
            auto v = std::uint8_t(std::lround(a * 255));
            std::size_t i = (std::size_t(y) * n + std::size_t(x)) * 4;
            // White premultiplied by the coverage has the same value in all four channels.
            px[i] = px[i + 1] = px[i + 2] = px[i + 3] = v;
        }
    return s;
}

}  // namespace

struct UiRenderer::Impl {
    GLuint program = 0, vao = 0, vbo = 0, white = 0;
    GLint texLoc = -1;
    // Keyed by sprite id. The map owns the textures, and they live until the renderer is
    // destroyed.
    std::unordered_map<std::uint64_t, GLuint> textures;
    // Parallel to the atlas's pages by index; 0 marks a page that has no texture yet.
    std::vector<GLuint> pages;
    GlyphAtlas atlas;
    std::shared_ptr<Sprite> shapes[3];

    // A run of vertices drawn with one call. The clip is x, y, width and height in window pixels,
    // and it counts only when scissor is set.
    struct Batch {
        GLuint texture;
        std::size_t first, count;
        bool scissor;
        glm::ivec4 clip;
    };
    std::vector<Vertex> vertices;
    std::vector<Batch> batches;
    glm::vec2 screen{1.0f};
    // The scissor state given to quads pushed from now on; quadClip copies it into the batch.
    bool scissor = false;
    glm::ivec4 clip{0};

    struct CachedText {
        std::string key;
        TextLayoutResult result;
    };
    // Keyed by the address of the text's owner. An address can be reused by another object, so the
    // stored key, not the pointer, decides whether the result still fits.
    std::unordered_map<const void*, CachedText> textCache;

    Impl() {
        program = shaders::buildProgram(kVertex, kFragment, "UI");
        texLoc = glGetUniformLocation(program, "uTex");
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        // The buffer has to be bound before the attribute pointers are set, because each pointer
        // records the buffer bound at that moment in the vertex array.
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, color)));
        glBindVertexArray(0);
        std::uint8_t px[4] = {255, 255, 255, 255};
        // One opaque white texel lets plain coloured rectangles go through the same shader as
        // pictures: the sample is 1, so the vertex colour comes out unchanged.
        white = upload(px, 1, 1, false);
        // The draw code indexes this array with the integer value of ParticleShape, so the order
        // must follow the enum.
        shapes[0] = shapeSprite(ParticleShape::Circle);
        shapes[1] = shapeSprite(ParticleShape::Square);
        shapes[2] = shapeSprite(ParticleShape::Star);
    }
    bool glAlive = true;

    ~Impl() {
        if (!glAlive) return;
        // Deleting needs the context these objects were made in, hence the check above. A page
        // entry may still be 0, which glDeleteTextures ignores.
        for (auto& [id, t] : textures) glDeleteTextures(1, &t);
        for (GLuint t : pages) glDeleteTextures(1, &t);
        glDeleteTextures(1, &white);
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(program);
    }

    // Makes a texture from tightly packed RGBA rows and leaves it bound. With mips the chain has
    // to reach 1 x 1, since the mipmap filter treats a texture with missing levels as incomplete.
    GLuint upload(const std::uint8_t* rgba, int w, int h, bool mips) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        if (!mips) return t;
        // Each level the average of 2 x 2 texels of the one above, made here: a software GL
        // builds the shaders for glGenerateMipmap on the first frame, a tenth of a second.
        std::vector<std::uint8_t> level(rgba, rgba + std::size_t(w) * std::size_t(h) * 4), next;
        // Sizes halve rounding down and stop at 1, so 5 x 3 gives 2 x 1 and then 1 x 1.
        for (int l = 1; w > 1 || h > 1; ++l) {
            const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
            next.assign(std::size_t(nw) * std::size_t(nh) * 4, 0);
            for (int y = 0; y < nh; ++y)
                for (int x = 0; x < nw; ++x) {
                    // The clamp matters once a side is down to one texel: both samples then read
                    // that texel, and the average is taken along the other side alone.
                    const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                    const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
                    for (int c = 0; c < 4; ++c) {
                        auto px = [&](int xx, int yy) {
                            return int(
                                level[(std::size_t(yy) * std::size_t(w) + std::size_t(xx)) * 4 +
                                      std::size_t(c)]);
                        };
                        // Adding 2 before dividing by 4 rounds to nearest: a sum of 6 gives 2
                        // where plain division would give 1.
                        next[(std::size_t(y) * std::size_t(nw) + std::size_t(x)) * 4 +
                             std::size_t(c)] =
                            std::uint8_t((px(x0, y0) + px(x1, y0) + px(x0, y1) + px(x1, y1) + 2) /
                                         4);
                    }
                }
            glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         next.data());
            level.swap(next);
            w = nw;
            h = nh;
        }
        return t;
    }

    // Uploads a sprite the first time its id is seen and reuses the texture afterwards. A null or
    // empty sprite gets the white texel, so it draws as a plain coloured rectangle.
    GLuint textureOf(const Sprite* s) {
        if (!s || s->width <= 0 || s->height <= 0) return white;
        auto it = textures.find(s->id);
        if (it != textures.end()) return it->second;
        GLuint t = upload(s->pixels().data(), s->width, s->height, true);
        textures[s->id] = t;
        return t;
    }

    // Brings a glyph page's texture up to date and returns it. This runs while quads are built,
    // after the layout has placed its glyphs in the atlas. A later upload in the same frame goes
    // into the same texture, so batches already recorded stay valid.
    GLuint pageTexture(int page) {
        auto& p = atlas.pages()[std::size_t(page)];
        while (int(pages.size()) <= page) pages.push_back(0);
        GLuint& t = pages[std::size_t(page)];
        const int size = GlyphAtlas::kPageSize;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (!t) {
            glGenTextures(1, &t);
            glBindTexture(GL_TEXTURE_2D, t);
            // One byte a texel, read as white premultiplied by it: a quarter of an RGBA page.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE,
                         p.coverage.data());
            // Copies the single red channel into all four on sampling, so the shared fragment
            // shader can treat a glyph like any premultiplied picture.
            const GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_RED};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            p.dirty = false;
        } else if (p.dirty) {
            glBindTexture(GL_TEXTURE_2D, t);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, GL_RED, GL_UNSIGNED_BYTE,
                            p.coverage.data());
            p.dirty = false;
        }
        return t;
    }

    void begin(glm::vec2 size) {
        vertices.clear();
        batches.clear();
        screen = size;
        scissor = false;
    }

    // Four corners in clip space (bottom left, bottom right, top right, top left).
    void quadClip(GLuint tex, const glm::vec4 c[4], glm::vec2 uv0, glm::vec2 uv1, glm::vec4 color) {
        // Only the last batch can be extended. Joining an earlier one with the same texture would
        // draw this quad beneath those pushed in between, and overlapping blended quads depend on
        // that order.
        if (batches.empty() || batches.back().texture != tex || batches.back().scissor != scissor ||
            (scissor && batches.back().clip != clip))
            batches.push_back({tex, vertices.size(), 0, scissor, clip});
        // Corners start at the bottom left while v grows downwards from the picture's top row, so
        // the bottom corners take uv1.y and the top ones uv0.y.
        glm::vec2 uv[4] = {{uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}, {uv0.x, uv0.y}};
        int order[6] = {0, 1, 2, 0, 2, 3};
        for (int i : order) vertices.push_back({c[i], uv[i], color});
        batches.back().count += 6;
    }

    // Uses the size given to begin: on a screen 1000 pixels wide, x = 250 becomes 250 / 1000 * 2 -
    // 1 = -0.5.
    glm::vec4 toClip(glm::vec2 px) const {
        return {px.x / screen.x * 2 - 1, px.y / screen.y * 2 - 1, 0, 1};
    }

    // A rectangle in an element's space; uv0 is the top left of the picture.
    void quad(GLuint tex, const glm::mat3& m, float scale, glm::vec2 mn, glm::vec2 mx,
              glm::vec2 uv0, glm::vec2 uv1, glm::vec4 color) {
        glm::vec2 p[4] = {mn, {mx.x, mn.y}, mx, {mn.x, mx.y}};
        glm::vec4 c[4];
        // The matrix takes the corner from the element's space to canvas units, and the canvas
        // scale then takes it to pixels. Each corner is transformed by itself, so rotated elements
        // come out right.
        for (int i = 0; i < 4; ++i) c[i] = toClip(glm::vec2(m * glm::vec3(p[i], 1)) * scale);
        quadClip(tex, c, uv0, uv1, color);
    }

    // Draws the image stretched, in nine slices or fitted with its proportions kept.
    // preserveAspect wins over slicing, and the node's alpha is multiplied in before
    // premultiplying.
    void drawImage(const Image& img, const UiNode& n, float scale) {
        glm::vec4 color = img.color;
        color.a *= n.alpha;
        if (color.a <= 0.001f) return;
        color = premul(color);
        const Sprite* s = img.sprite.get();
        GLuint tex = textureOf(s);
        glm::vec2 mn = n.rectMin, mx = n.rectMax;
        if (!s) {
            quad(tex, n.toCanvas, scale, mn, mx, {0, 0}, {1, 1}, color);
            return;
        }
        if (s->sliced() && !img.preserveAspect) {
            // Nine slices; borders shrink together when the rectangle is smaller than them.
            glm::vec2 size = mx - mn;
            float bl = s->border.x, bb = s->border.y, br = s->border.z, bt = s->border.w;
            // With left and right borders of 20 in a rectangle 30 wide, fx is 30 / 40 = 0.75 and
            // each border takes 15. The middle column then has no width and is skipped below. The
            // small minimum avoids dividing by zero when both borders are 0.
            float fx = std::min(1.0f, size.x / std::max(bl + br, 1e-3f));
            float fy = std::min(1.0f, size.y / std::max(bb + bt, 1e-3f));
            float xs[4] = {mn.x, mn.x + bl * fx, mx.x - br * fx, mx.x};
            float ys[4] = {mn.y, mn.y + bb * fy, mx.y - bt * fy, mx.y};
            glm::vec2 ss = s->size();
            // The texture cuts use the full border even when the drawn border shrank, so a corner
            // is squeezed rather than cropped. For a sprite 100 wide with borders of 20 they are
            // 0, 0.2, 0.8 and 1.
            float us[4] = {0, bl / ss.x, 1 - br / ss.x, 1};
            float vs[4] = {1, 1 - bb / ss.y, bt / ss.y, 0};  // v = 0 at the top row
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
                    quad(tex, n.toCanvas, scale, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]},
                         {us[i], vs[j + 1]}, {us[i + 1], vs[j]}, color);
                }
            return;
        }
        if (img.preserveAspect) {
            glm::vec2 size = mx - mn, ss = s->size();
            // The smaller ratio makes the whole picture fit: a 50 x 50 sprite in a 200 x 100
            // rectangle gets k = 2 and is drawn 100 x 100 around the centre.
            float k = std::min(size.x / ss.x, size.y / ss.y);
            glm::vec2 c = (mn + mx) * 0.5f, h = ss * k * 0.5f;
            mn = c - h;
            mx = c + h;
        }
        quad(tex, n.toCanvas, scale, mn, mx, {0, 0}, {1, 1}, color);
    }

    // Returns the cached layout while every input in the key is the same. A new input that affects
    // the layout must be added to the key, or old results will be served. The reference is good
    // only until the next call, which may replace this entry or clear the map.
    const TextLayoutResult& textLayout(const void* owner, const std::string& text,
                                       const TextStyle& style, glm::vec2 mn, glm::vec2 mx,
                                       float scale) {
        std::string key =
            text + '\x1f' + std::to_string(style.fontSize) + ',' + std::to_string(style.bold) +
            ',' + std::to_string(int(style.alignment)) + ',' + std::to_string(style.wrap) + ',' +
            std::to_string(style.lineSpacing) + ',' + std::to_string(style.shrinkToFit) + ',' +
            std::to_string(mn.x) + ',' + std::to_string(mn.y) + ',' + std::to_string(mx.x) + ',' +
            std::to_string(mx.y) + ',' + std::to_string(scale) + ',' + style.face->file;
        // Labels come and go with scenes; start over rather than grow without end.
        if (textCache.size() > 4096) textCache.clear();
        auto& c = textCache[owner];
        if (c.key != key) {
            c.key = key;
            c.result = layoutText(text, style, mn, mx, scale, atlas);
            if (!c.result.error.empty()) logLine("text: " + c.result.error);
        }
        return c.result;
    }

    void drawGlyphs(const TextLayoutResult& r, const glm::mat3& m, float scale, glm::vec2 offset,
                    glm::vec4 color) {
        for (const auto& g : r.glyphs)
            quad(pageTexture(g.page), m, scale, g.min + offset, g.max + offset, g.uvMin, g.uvMax,
                 color);
    }

    void drawText(const Text& t, const UiNode& n, float scale) {
        if (t.text.empty() || n.alpha <= 0.001f) return;
        TextStyle style = TextStyle::of(t);
        const auto& r = textLayout(&t, t.text, style, n.rectMin, n.rectMax, scale);
        // Takes its colour by value, so fading by the node's alpha leaves the component's own
        // colours alone.
        auto colored = [&](glm::vec4 c) {
            c.a *= n.alpha;
            return premul(c);
        };
        // Shadow and outline go in before the face so that it lies on top; the one layout serves
        // them all. The y flip makes a positive offset drop the shadow: (2, 3) shifts the glyphs
        // by (2, -3).
        if (t.shadowOffset != glm::vec2(0.0f))
            drawGlyphs(r, n.toCanvas, scale, t.shadowOffset * glm::vec2(1, -1),
                       colored(t.shadowColor));
        if (t.outlineWidth > 0) {
            float w = t.outlineWidth;
            // The outline is the text drawn eight times, shifted by its width in steps of 45
            // degrees.
            for (int k = 0; k < 8; ++k) {
                float ang = float(k) * glm::quarter_pi<float>();
                drawGlyphs(r, n.toCanvas, scale, w * glm::vec2(std::cos(ang), std::sin(ang)),
                           colored(t.outlineColor));
            }
        }
        glm::vec4 c = t.color;
        if (c.a > 0) drawGlyphs(r, n.toCanvas, scale, {0, 0}, colored(c));
    }

    // Works in canvas units with an identity matrix, so the list stays upright even if its element
    // is rotated. It turns the scissor on for the entries and has to turn it off again, or later
    // quads would be clipped to the list.
    void drawDropdownList(const Dropdown& d, const UiNode& n, float scale) {
        glm::vec2 mn, mx;
        n.bounds(mn, mx);
        auto list = d.listRect(mn, mx);
        glm::mat3 id(1.0f);
        // A soft shadow, the card, then the entries clipped to it.
        quad(white, id, scale, list.min + glm::vec2(0, -8), list.max + glm::vec2(0, -8), {0, 0},
             {1, 1}, premul({0, 0, 0, 0.18f * n.alpha}));
        quad(white, id, scale, list.min, list.max, {0, 0}, {1, 1},
             premul({glm::vec3(d.listColor), d.listColor.a * n.alpha}));
        scissor = true;
        // The scissor works in window pixels, hence the scale. The origin is rounded down and the
        // size up.
        clip = glm::ivec4(int(std::floor(list.min.x * scale)), int(std::floor(list.min.y * scale)),
                          int(std::ceil((list.max.x - list.min.x) * scale)),
                          int(std::ceil((list.max.y - list.min.y) * scale)));
        TextStyle style;
        style.face = &defaultFontFace();
        style.fontSize = d.fontSize;
        style.alignment = TextAnchor::MiddleLeft;
        style.wrap = false;
        for (int i = 0; i < int(d.options.size()); ++i) {
            // Scrolling moves entries up. With the list's top at 500, a scroll of 30 and items 40
            // high, entry 0 spans 490 to 530 and the scissor cuts off the part above 500. Entries
            // wholly outside are skipped before any text layout.
            float top = list.max.y + d.scroll() - float(i) * d.itemHeight;
            float bottom = top - d.itemHeight;
            if (bottom > list.max.y || top < list.min.y) continue;
            glm::vec2 imn{list.min.x, bottom}, imx{list.max.x, top};
            if (i == d.value())
                quad(white, id, scale, imn, imx, {0, 0}, {1, 1},
                     premul({glm::vec3(d.selectedColor), d.selectedColor.a * n.alpha}));
            quad(white, id, scale, {imn.x + 16, bottom}, {imx.x - 16, bottom + 2}, {0, 0}, {1, 1},
                 premul({0, 0, 0, 0.06f * n.alpha}));
            glm::vec2 tmn = imn + glm::vec2(32, 0), tmx = imx - glm::vec2(32, 0);
            // The layout is cached per entry, in the entry's own space.
            const auto& r = textLayout(&d.options[std::size_t(i)], d.options[std::size_t(i)], style,
                                       {0, 0}, tmx - tmn, scale);
            glm::vec4 tc = d.itemTextColor;
            tc.a *= n.alpha;
            // The scrolled position enters here as an offset and not through the layout's
            // rectangle, which would change the cache key whenever the list moves.
            drawGlyphs(r, id, scale, tmn, premul(tc));
        }
        // A thin scroll bar when the list scrolls.
        if (d.maxScroll() > 0) {
            float h = list.max.y - list.min.y;
            float total = h + d.maxScroll();
            // The bar takes the visible share of the content, but at least 40 units. For a list
            // 200 high with a maxScroll of 200 it is 200 * 200 / 400 = 100 high, and at half
            // scroll its top sits 50 below the list's top.
            float barH = std::max(40.0f, h * h / total);
            float t = d.scroll() / d.maxScroll();
            float top = list.max.y - t * (h - barH);
            quad(white, id, scale, {list.max.x - 12, top - barH}, {list.max.x - 4, top}, {0, 0},
                 {1, 1}, premul({0, 0, 0, 0.3f * n.alpha}));
        }
        scissor = false;
    }

    void drawParticles2d(const ParticleEffect& fx, const UiNode& n, float scale) {
        float alpha = n.alpha;
        // Only the element's origin is taken from its matrix; its rotation and scale do not reach
        // the particles.
        glm::vec2 origin = glm::vec2(n.toCanvas * glm::vec3(0, 0, 1));
        const Sprite* s = fx.shape == ParticleShape::Sprite && fx.sprite
                              ? fx.sprite.get()
                              : shapes[std::min(int(fx.shape), 2)].get();
        GLuint tex = textureOf(s);
        for (const auto& p : fx.particles()) {
            glm::vec4 c = fx.colorOf(p);
            c.a *= alpha;
            if (c.a <= 0.001f) continue;
            float half = fx.sizeOf(p) * 0.5f;
            glm::vec2 pos = origin + glm::vec2(p.position);
            float r = glm::radians(p.rotation), cs = std::cos(r), sn = std::sin(r);
            glm::mat3 m(1.0f);
            // glm matrices are indexed by column: the first two are the rotated axes,
            // counterclockwise for positive angles, and the third is the position.
            m[0] = {cs, sn, 0};
            m[1] = {-sn, cs, 0};
            m[2] = {pos, 1};
            quad(tex, m, scale, glm::vec2(-half), glm::vec2(half), {0, 0}, {1, 1}, premul(c));
        }
    }

    // One quad of the frame as drawn: what it looks like, and the window pixels it covers.
    struct DrawnQuad {
        std::size_t look;
        PixelRect rect;
    };
    // The quads of the last prepared canvas frame, sorted by look. World particles never enter
    // this list.
    std::vector<DrawnQuad> lastQuads;
    bool lastValid = false;

    // Describes the current quads for comparison with the next frame. The hash covers the
    // vertices, texture and clip, so a change of place, colour or picture gives a new look.
    // Sorting by it lets changedSinceLast compare two frames in one pass.
    std::vector<DrawnQuad> quadsNow() const {
        std::vector<DrawnQuad> out;
        out.reserve(vertices.size() / 6);
        for (const Batch& b : batches) {
            for (std::size_t q = b.first; q + 6 <= b.first + b.count; q += 6) {
                const std::string_view bytes(reinterpret_cast<const char*>(&vertices[q]),
                                             6 * sizeof(Vertex));
                std::size_t look = std::hash<std::string_view>{}(bytes);
                look ^= std::hash<std::uint64_t>{}((std::uint64_t(b.texture) << 1) |
                                                   std::uint64_t(b.scissor)) +
                        0x9e3779b97f4a7c15ull + (look << 6) + (look >> 2);
                if (b.scissor)
                    look ^= std::hash<std::string_view>{}(
                        std::string_view(reinterpret_cast<const char*>(&b.clip), sizeof(b.clip)));
                glm::vec2 lo(1e30f), hi(-1e30f);
                for (std::size_t v = q; v < q + 6; ++v) {
                    // Undoes toClip to get window pixels. A quad spanning 10.2 to 20.5 ends up as
                    // 9 to 22 after rounding outwards and adding the margin, with the upper end
                    // exclusive.
                    glm::vec2 p =
                        (glm::vec2(vertices[v].pos) / vertices[v].pos.w * 0.5f + 0.5f) * screen;
                    lo = glm::min(lo, p);
                    hi = glm::max(hi, p);
                }
                // A pixel more on each side: filtering reaches past a quad's edge.
                out.push_back(
                    {look, PixelRect{int(std::floor(lo.x)) - 1, int(std::floor(lo.y)) - 1,
                                     int(std::ceil(hi.x)) + 1, int(std::ceil(hi.y)) + 1}});
            }
        }
        std::sort(out.begin(), out.end(),
                  [](const DrawnQuad& a, const DrawnQuad& b) { return a.look < b.look; });
        return out;
    }

    // The pixels where this frame's quads differ from those last drawn: those that came, went
    // or changed.
    PixelRect changedSinceLast(std::vector<DrawnQuad>& now) const {
        const int w = int(screen.x), h = int(screen.y);
        if (!lastValid) return {0, 0, w, h};
        PixelRect changed;
        std::size_t i = 0, j = 0;
        // Walks both sorted lists like a merge. Equal looks cancel one for one, so with two
        // identical quads before and three now, one is left over and counts as changed. A quad
        // that moved counts twice, at its old place and its new one.
        while (i < lastQuads.size() || j < now.size()) {
            if (j == now.size() || (i < lastQuads.size() && lastQuads[i].look < now[j].look)) {
                changed.unite(lastQuads[i++].rect);
            } else if (i == lastQuads.size() || now[j].look < lastQuads[i].look) {
                changed.unite(now[j++].rect);
            } else {
                ++i;
                ++j;
            }
        }
        return changed.clippedTo(w, h);
    }

    // Uploads the list and draws its batches, limited to the given rectangle if there is one. The
    // list is kept, so only begin discards it. Blending, depth test, scissor and culling are all
    // left off, with depth writes on.
    void flush(bool depthTest, const PixelRect* only = nullptr) {
        if (vertices.empty()) return;
        if (only && only->empty()) return;
        glUseProgram(program);
        glUniform1i(texLoc, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(),
                     GL_STREAM_DRAW);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_CULL_FACE);
        if (depthTest) {
            glEnable(GL_DEPTH_TEST);
            // Particles are tested against the depth of the 3D view but write none, so their
            // transparent corners do not cut holes in particles drawn after them.
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        for (const auto& b : batches) {
            PixelRect rect = only ? *only : PixelRect{};
            if (b.scissor) {
                // The stored clip has a size while PixelRect has corners: (10, 20, 100, 50)
                // becomes 10..110 by 20..70. The batch is then drawn only where that overlaps the
                // requested area, and skipped if nowhere.
                const PixelRect clipRect{b.clip.x, b.clip.y, b.clip.x + b.clip.z,
                                         b.clip.y + b.clip.w};
                rect = only ? rect.intersection(clipRect) : clipRect;
                if (rect.empty()) continue;
            }
            if (b.scissor || only) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glBindTexture(GL_TEXTURE_2D, b.texture);
            glDrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
        }
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
        glUseProgram(0);
    }
};

UiRenderer::UiRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
UiRenderer::~UiRenderer() = default;

// Must run before the destructor, which reads this flag to decide whether to make its GL delete
// calls.
void UiRenderer::forgetGl() {
    impl_->glAlive = false;
}

// Also renews the record of drawn quads, so a later prepareCanvases compares against this frame.
void UiRenderer::drawCanvases(const UiLayout& layout, int width, int height) {
    prepareCanvases(layout, width, height);
    drawPrepared(nullptr);
}

// Draws whatever was built last. It relies on the viewport set by prepareCanvases and does not set
// one itself.
void UiRenderer::drawPrepared(const PixelRect* only) {
    Impl& r = *impl_;
    r.flush(false, only);
}

// Builds quads in layout order, which is also the drawing order, so later nodes cover earlier
// ones. No quad is drawn yet, but the viewport is set and missing textures are uploaded.
PixelRect UiRenderer::prepareCanvases(const UiLayout& layout, int width, int height) {
    Impl& r = *impl_;
    glViewport(0, 0, width, height);
    r.begin({float(width), float(height)});
    const Dropdown* open = nullptr;
    const UiNode* openNode = nullptr;
    for (const UiCanvas& c : layout.canvases()) {
        for (std::size_t i = c.first; i < c.first + c.count; ++i) {
            const UiNode& n = layout.nodes()[i];
            for (auto& comp : n.object->components()) {
                if (!comp->enabled() || n.object->destroyed()) continue;
                if (auto* img = dynamic_cast<const Image*>(comp.get()))
                    r.drawImage(*img, n, c.scale);
                else if (auto* t = dynamic_cast<const Text*>(comp.get()))
                    r.drawText(*t, n, c.scale);
                else if (auto* fx = dynamic_cast<const ParticleEffect*>(comp.get()))
                    r.drawParticles2d(*fx, n, c.scale);
                else if (auto* d = dynamic_cast<const Dropdown*>(comp.get()); d && d->isOpen()) {
                    // The list is held back until all canvases are done so that it covers
                    // everything. If several dropdowns are open, the last one met is drawn.
                    open = d;
                    openNode = &n;
                }
            }
        }
    }
    if (open) {
        float scale = layout.canvases()[std::size_t(openNode->canvas)].scale;
        r.drawDropdownList(*open, *openNode, scale);
    }
    std::vector<Impl::DrawnQuad> now = r.quadsNow();
    // Compare before replacing lastQuads, or the frame would be measured against itself and
    // nothing would seem changed.
    const PixelRect changed = r.changedSinceLast(now);
    r.lastQuads = std::move(now);
    r.lastValid = true;
    return changed;
}

// Builds the particles of the current and the persistent scene as quads and draws them at once
// with the depth test on. This replaces any prepared canvas quads but leaves the record of the
// last canvas frame alone.
bool UiRenderer::drawWorldParticles(Engine& engine, const FrameView& view) {
    Impl& r = *impl_;
    r.begin({float(view.width), float(view.height)});
    glm::mat4 vp = view.projection * view.view;
    glm::mat4 inv = glm::inverse(view.view);
    // The first two columns of the inverse view matrix are the camera's right and up directions in
    // world space, so quads spanned by them face the camera.
    glm::vec3 right = glm::vec3(inv[0]), up = glm::vec3(inv[1]);
    auto drawScene = [&](Scene& s) {
        s.visit(false, [&](const SceneObject& o) {
            for (auto* fx : o.getComponents<ParticleEffect>()) {
                // Effects under a Canvas are skipped here because prepareCanvases draws them flat
                // in canvas space.
                if (!fx->enabled() || o.getComponentInParent<Canvas>()) continue;
                const Sprite* sp = fx->shape == ParticleShape::Sprite && fx->sprite
                                       ? fx->sprite.get()
                                       : r.shapes[std::min(int(fx->shape), 2)].get();
                GLuint tex = r.textureOf(sp);
                for (const auto& p : fx->particles()) {
                    glm::vec4 col = fx->colorOf(p);
                    if (col.a <= 0.001f) continue;
                    float h = fx->sizeOf(p) * 0.5f;
                    glm::vec3 c = fx->worldPosition(p);
                    float a = glm::radians(p.rotation), cs = std::cos(a), sn = std::sin(a);
                    // Turns the quad in the camera's plane and scales it to half the size: at 90
                    // degrees rx points along up and ry along minus right.
                    glm::vec3 rx = (right * cs + up * sn) * h, ry = (up * cs - right * sn) * h;
                    // The corners keep their w, leaving the perspective divide and the clipping of
                    // quads that cross the near plane to GL.
                    glm::vec4 q[4] = {
                        vp * glm::vec4(c - rx - ry, 1), vp * glm::vec4(c + rx - ry, 1),
                        vp * glm::vec4(c + rx + ry, 1), vp * glm::vec4(c - rx + ry, 1)};
                    r.quadClip(tex, q, {0, 0}, {1, 1}, premul(col));
                }
            }
            return true;
        });
    };
    drawScene(engine.scene());
    drawScene(engine.persistentScene());
    const bool any = !r.vertices.empty();
    r.flush(true);
    return any;
}

}  // namespace engine
