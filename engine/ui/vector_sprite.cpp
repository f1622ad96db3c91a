/*
 * Turns a JSON description of shapes into a sprite in two phases. rasterizeVectorSprite first
 * reads and checks the description through Reader, which notes problems and carries on with
 * defaults, so one pass can report several mistakes. If there are none, the finished Shape list
 * moves into a callback that paints the pixels later, in list order, with later shapes over
 * earlier ones. drawShape gets coverage from signed distances and drawText gets it from SDL_ttf
 * surfaces; both write through blendOver. Shapes stay in canvas units until painting, where scale
 * turns them into pixels.
 */
#include "engine/ui/vector_sprite.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <glm/glm.hpp>

#include "engine/core/log.h"
#include "engine/ui/font.h"
#include "engine/ui/font_cache.h"

namespace engine {
namespace {

using json = nlohmann::json;

// Reads typed values out of one JSON object. A value of the wrong kind is noted in problems and
// replaced by the caller's default, so reading goes on. The list belongs to the caller and is
// shared by the top-level reader and the per-shape readers, which differ in base, the pointer
// prefix.
struct Reader {
    std::vector<VectorProblem>& problems;
    std::string base;

    // With base "/shapes/2" and key "radius" the pointer is "/shapes/2/radius"; an empty key
    // points at the object itself.
    void error(const std::string& key, const std::string& msg) {
        problems.push_back({base + (key.empty() ? "" : "/" + key), msg});
    }
    bool flag(const json& o, const char* key, bool def) {
        if (!o.contains(key)) return def;
        if (!o[key].is_boolean()) {
            error(key, "expected true or false, found " + o[key].dump());
            return def;
        }
        return o[key].get<bool>();
    }
    // The required flag matters just for an absent key: it adds a problem, and def is still
    // returned.
    float number(const json& o, const char* key, float def, bool required = false) {
        if (!o.contains(key)) {
            if (required) error(key, "missing number");
            return def;
        }
        if (!o[key].is_number()) {
            error(key, "expected a number, found " + o[key].dump());
            return def;
        }
        return o[key].get<float>();
    }
    glm::vec2 vec2(const json& o, const char* key, glm::vec2 def, bool required = false) {
        if (!o.contains(key)) {
            if (required) error(key, "missing [x, y]");
            return def;
        }
        const json& v = o[key];
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
            error(key, "expected [x, y], found " + v.dump());
            return def;
        }
        return {v[0].get<float>(), v[1].get<float>()};
    }
    glm::vec4 vec4(const json& o, const char* key, glm::vec4 def, bool required = false) {
        if (!o.contains(key)) {
            if (required) error(key, "missing [a, b, c, d]");
            return def;
        }
        const json& v = o[key];
        if (!v.is_array() || v.size() != 4) {
            error(key, "expected four numbers, found " + v.dump());
            return def;
        }
        // Filled number by number but returned only when all four are numbers, so a partly bad
        // array gives def as a whole.
        glm::vec4 r;
        for (int i = 0; i < 4; ++i) {
            if (!v[std::size_t(i)].is_number()) {
                error(key, "expected four numbers, found " + v.dump());
                return def;
            }
            r[i] = v[std::size_t(i)].get<float>();
        }
        return r;
    }
    // Returns false without noting a problem and leaves out untouched, so the caller picks the key
    // and the message. Array components are taken as they are, with no range check; blendOver
    // clamps the blended result.
    bool colorValue(const json& v, glm::vec4& out) {
        if (v.is_string()) {
            std::string s = v.get<std::string>();
            if (s.size() != 7 && s.size() != 9) return false;
            if (s[0] != '#') return false;
            // The digits are checked before std::stoi sees them: it throws on text with no leading
            // digit and would read "1G" as 1.
            for (std::size_t i = 1; i < s.size(); ++i)
                if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
            // Takes the two digits at position 1 + 2 * i, after the '#'. In "#FF7A59", byte(1)
            // reads "7A", which is 122, and returns about 0.478.
            auto byte = [&](int i) {
                return float(std::stoi(s.substr(std::size_t(1 + 2 * i), 2), nullptr, 16)) / 255.0f;
            };
            out = {byte(0), byte(1), byte(2), s.size() == 9 ? byte(3) : 1.0f};
            return true;
        }
        if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
            // Alpha starts at 1, so an array of three numbers is opaque.
            glm::vec4 c(1.0f);
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (!v[i].is_number()) return false;
                c[int(i)] = v[i].get<float>();
            }
            out = c;
            return true;
        }
        return false;
    }
    glm::vec4 color(const json& o, const char* key, glm::vec4 def) {
        if (!o.contains(key)) return def;
        glm::vec4 c;
        if (!colorValue(o[key], c)) {
            error(key, "expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], found " +
                           o[key].dump());
            return def;
        }
        return c;
    }
};

// One checked shape, with the fields of every kind side by side. For a round rectangle a and b are
// opposite corners, for a circle or a text a is the centre, and a star is held in poly alone.
struct Shape {
    enum Kind { RoundRect, Circle, Star, Text } kind = RoundRect;
    glm::vec2 a{0}, b{0};  // rect min / max, or centre
    float radius = 0, inner = 0, rotation = 0;
    int points = 5;
    std::vector<glm::vec2> poly;
    glm::vec4 fill{1.0f};
    bool hasFill = true;
    bool gradient = false, horizontal = false;
    glm::vec4 from{1.0f}, to{1.0f};
    glm::vec4 stroke{0.0f};
    float strokeWidth = 0, blur = 0;
    // text
    std::string text;
    float size = 40;
    bool bold = false;
    float outlineWidth = 0;
    glm::vec4 outline{0, 0, 0, 1};
};

// Signed distance to a rounded rectangle, negative inside. The point is mirrored into one quadrant
// and measured from the centre of the corner circle. For the rectangle (0,0)-(100,50) with r 10
// and p (110,25), q is (20,-15), the length is 20 and the result is 20 - 10 = 10.
float sdRoundRect(glm::vec2 p, glm::vec2 mn, glm::vec2 mx, float r) {
    glm::vec2 c = (mn + mx) * 0.5f, h = (mx - mn) * 0.5f;
    // Half the shorter side is the largest radius that fits: 40 on a 100 by 50 rectangle becomes
    // 25.
    r = std::min(r, std::min(h.x, h.y));
    glm::vec2 q = glm::abs(p - c) - h + glm::vec2(r);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// Signed distance to a closed polygon, negative inside. It keeps the smallest squared distance to
// an edge, taking one root at the end, and flips the sign for each edge crossed at the height of
// p. The list must not be empty, because v[0] gives the starting distance.
float sdPolygon(glm::vec2 p, const std::vector<glm::vec2>& v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        glm::vec2 e = v[j] - v[i], w = p - v[i];
        // The clamp keeps the nearest point between the edge's two ends; without it the distance
        // would be to the endless line.
        glm::vec2 bq = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(bq, bq));
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        // One end of the edge is compared with >= and the other with <, so a corner exactly at the
        // height of p is not counted for both edges that meet there.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Puts colour c over one RGBA pixel, with its alpha scaled by coverage. The colour is stored
// already multiplied by alpha: white at coverage 0.5 over a pixel of zeros gives 128 in all four
// bytes.
void blendOver(std::uint8_t* px, glm::vec4 c, float coverage) {
    float a = c.a * coverage;
    if (a <= 0) return;
    for (int i = 0; i < 3; ++i) {
        float dst = px[i] / 255.0f;
        px[i] = std::uint8_t(std::lround(std::clamp(c[i] * a + dst * (1 - a), 0.0f, 1.0f) * 255));
    }
    float da = px[3] / 255.0f;
    px[3] = std::uint8_t(std::lround(std::clamp(a + da * (1 - a), 0.0f, 1.0f) * 255));
}

// Turns a signed distance in pixels into coverage from 0 to 1. Without blur the ramp is one pixel
// wide: -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0. With blur it runs smoothly from -blur to blur,
// still 0.5 on the edge itself.
float coverageOf(float d, float blur) {
    if (blur > 0) return 1.0f - glm::smoothstep(-blur, blur, d);
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// The shape's own extent (without its stroke or blur).
void bounds(const Shape& sh, glm::vec2& mn, glm::vec2& mx) {
    if (sh.kind == Shape::RoundRect) {
        mn = sh.a;
        mx = sh.b;
    } else if (sh.kind == Shape::Circle) {
        mn = sh.a - glm::vec2(sh.radius);
        mx = sh.a + glm::vec2(sh.radius);
    } else {
        // This branch needs a filled poly. A text has none, so both callers rule texts out before
        // calling.
        mn = mx = sh.poly[0];
        for (auto& p : sh.poly) {
            mn = glm::min(mn, p);
            mx = glm::max(mx, p);
        }
    }
}

void drawShape(const Sprite& s, std::vector<std::uint8_t>& rgba, const Shape& sh, float scale) {
    if (sh.kind == Shape::Text) return;
    glm::vec2 mn, mx;
    bounds(sh, mn, mx);
    // Room around the shape for blur, stroke and two spare pixels for the soft edge. With stroke
    // 4, no blur and scale 2 it is 5 units, or 10 pixels.
    float pad = sh.blur + sh.strokeWidth + 2.0f / scale;
    // The box is clipped to the sprite, which keeps the pixel index below in range; a box wholly
    // outside leaves the loops empty.
    int x0 = std::max(0, int(std::floor((mn.x - pad) * scale)));
    int y0 = std::max(0, int(std::floor((mn.y - pad) * scale)));
    int x1 = std::min(s.width, int(std::ceil((mx.x + pad) * scale)));
    int y1 = std::min(s.height, int(std::ceil((mx.y + pad) * scale)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Samples the middle of the pixel: at scale 2, pixel 0 is tested at 0.25 units.
            glm::vec2 p = (glm::vec2(float(x), float(y)) + 0.5f) / scale;
            float d;
            if (sh.kind == Shape::RoundRect)
                d = sdRoundRect(p, sh.a, sh.b, sh.radius);
            else if (sh.kind == Shape::Circle)
                d = glm::length(p - sh.a) - sh.radius;
            else
                d = sdPolygon(p, sh.poly);
            float dpx = d * scale;  // distances in pixels for the anti-aliased edge
            std::uint8_t* px = &rgba[(std::size_t(y) * std::size_t(s.width) + std::size_t(x)) * 4];
            if (sh.hasFill) {
                glm::vec4 c = sh.fill;
                if (sh.gradient) {
                    // The gradient spans the shape's own bounds, not the picture. The lower limit
                    // on the extent avoids a division by zero for a flat shape.
                    float t = sh.horizontal ? (p.x - mn.x) / std::max(mx.x - mn.x, 1e-3f)
                                            : (p.y - mn.y) / std::max(mx.y - mn.y, 1e-3f);
                    c = glm::mix(sh.from, sh.to, std::clamp(t, 0.0f, 1.0f));
                }
                blendOver(px, c, coverageOf(dpx, sh.blur * scale));
            }
            // The stroke is a band centred on the edge, drawn after the fill so that its inner
            // half covers it. Width 4 at scale 2 reaches 4 pixels to either side, where coverage
            // has dropped to 0.5.
            if (sh.strokeWidth > 0)
                blendOver(
                    px, sh.stroke,
                    std::clamp(0.5f - (std::abs(dpx) - sh.strokeWidth * scale * 0.5f), 0.0f, 1.0f));
        }
    }
}

// Returns why the text could not be drawn, or nothing.
std::string drawText(const Sprite& s, std::vector<std::uint8_t>& rgba, const Shape& sh, float scale,
                     const FontFace& face) {
    std::string err;
    // Font size and outline are scaled to whole pixels, so size 40 at scale 2 asks for 80; the
    // size is kept at 1 or more.
    int px = std::max(1, int(std::lround(sh.size * scale)));
    int ow = int(std::lround(sh.outlineWidth * scale));
    auto blit = [&](TTF_Font* f, glm::vec4 color) {
        // Rendered in white because just the surface's alpha is read; the colour comes from the
        // argument.
        SDL_Color white{255, 255, 255, 255};
        SDL_Surface* surf = TTF_RenderUTF8_Blended(f, sh.text.c_str(), white);
        if (!surf) return;
        // Converting to ARGB8888 fixes the layout, so that the shift by 24 below yields alpha.
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surf);
        if (!conv) return;
        // Centres the surface on sh.a: centre 50 at scale 2 with a surface 60 pixels wide starts
        // at 100 - 30 = 70.
        int ox = int(std::lround(sh.a.x * scale)) - conv->w / 2;
        int oy = int(std::lround(sh.a.y * scale)) - conv->h / 2;
        for (int y = 0; y < conv->h; ++y) {
            // The pitch is in bytes and may exceed four times the width, so rows are found by byte
            // offset.
            auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(conv->pixels) + y * conv->pitch);
            for (int x = 0; x < conv->w; ++x) {
                int tx = ox + x, ty = oy + y;
                // Texts skip the bounds check made on the other shapes, so pixels past the sprite
                // are dropped here.
                if (tx < 0 || ty < 0 || tx >= s.width || ty >= s.height) continue;
                float a = float(row[x] >> 24) / 255.0f;
                blendOver(&rgba[(std::size_t(ty) * std::size_t(s.width) + std::size_t(tx)) * 4],
                          color, a);
            }
        }
        SDL_FreeSurface(conv);
    };
    // The outlined glyphs go first. The plain ones then cover their middle, and as both are
    // centred on the same point a rim remains.
    if (ow > 0) {
        TTF_Font* fo = ttfFont(face, sh.bold, px, ow, err);
        if (!fo) return err;
        blit(fo, sh.outline);
    }
    TTF_Font* f = ttfFont(face, sh.bold, px, 0, err);
    if (!f) return err;
    blit(f, sh.fill);
    return {};
}

}  // namespace

// Returns a sprite whose pixels are still to be painted, or null with the reasons in problems.
// Pass an empty list: entries already in it also lead to null.
std::shared_ptr<Sprite> rasterizeVectorSprite(const std::string& name, const json& desc,
                                              std::vector<VectorProblem>& problems) {
    Reader rd{problems, ""};
    if (!desc.is_object()) {
        rd.error("", "expected an object with \"size\" and \"shapes\"");
        return nullptr;
    }
    glm::vec2 size = rd.vec2(desc, "size", {0, 0}, true);
    float scale = rd.number(desc, "scale", 2.0f);
    glm::vec4 border = rd.vec4(desc, "border", glm::vec4(0.0f));
    // The limit applies after scaling: 1500 at the default scale 2 is 3000 pixels and passes, 2100
    // would be 4200 and fails.
    if (size.x <= 0 || size.y <= 0 || size.x * scale > 4096 || size.y * scale > 4096)
        rd.error("size", "expected a size between 1 and 4096 pixels");
    if (scale <= 0 || scale > 8) rd.error("scale", "expected a scale in (0, 8]");
    if (!desc.contains("shapes") || !desc["shapes"].is_array())
        rd.error("shapes", "expected an array of shapes");
    // Stops before the shapes are read, since they use size for defaults and bounds, and
    // desc["shapes"] on a const object requires the key to exist.
    if (!problems.empty()) return nullptr;

    // The description is read and checked now; the pixels are drawn on first use.
    std::vector<Shape> parsed;
    // Fetched once, at the first text, and shared by the later ones. The paint callback keeps the
    // pointer, so the face must outlive the painting.
    const FontFace* face = nullptr;
    const json& shapes = desc["shapes"];
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const json& j = shapes[i];
        Reader sr{problems, "/shapes/" + std::to_string(i)};
        if (!j.is_object() || !j.contains("shape") || !j["shape"].is_string()) {
            sr.error("", "expected an object with \"shape\"");
            continue;
        }
        Shape sh;
        std::string kind = j["shape"].get<std::string>();
        glm::vec2 off = sr.vec2(j, "offset", {0, 0});
        if (kind == "roundRect" || kind == "rect") {
            sh.kind = Shape::RoundRect;
            // The rectangle is x, y, width, height. With [10, 20, 100, 50] and offset [0, 4], a is
            // (10, 24) and b is (110, 74).
            glm::vec4 r = sr.vec4(j, "rect", glm::vec4(0, 0, size), false);
            sh.a = glm::vec2(r.x, r.y) + off;
            sh.b = sh.a + glm::vec2(r.z, r.w);
            sh.radius = kind == "rect" ? 0.0f : sr.number(j, "radius", 0.0f);
        } else if (kind == "circle") {
            sh.kind = Shape::Circle;
            sh.a = sr.vec2(j, "center", size * 0.5f) + off;
            sh.radius = sr.number(j, "radius", 0.0f, true);
        } else if (kind == "star") {
            sh.kind = Shape::Star;
            glm::vec2 c = sr.vec2(j, "center", size * 0.5f) + off;
            float outer = sr.number(j, "outer", 0.0f, true);
            float inner = sr.number(j, "inner", outer * 0.45f);
            int n = int(sr.number(j, "points", 5.0f));
            float rot = glm::radians(sr.number(j, "rotation", 0.0f));
            if (n < 2 || n > 64) {
                sr.error("points", "expected 2 to 64 points");
                continue;
            }
            // Corners alternate between outer and inner radius, pi / n apart, starting straight up
            // because y points down. Five points give ten corners at steps of 36 degrees.
            for (int k = 0; k < 2 * n; ++k) {
                float ang = rot - glm::half_pi<float>() + float(k) * glm::pi<float>() / float(n);
                float r = (k % 2 == 0) ? outer : inner;
                sh.poly.push_back(c + r * glm::vec2(std::cos(ang), std::sin(ang)));
            }
        } else if (kind == "text") {
            sh.kind = Shape::Text;
            if (!j.contains("text") || !j["text"].is_string())
                sr.error("text", "expected a string");
            else
                sh.text = j["text"].get<std::string>();
            sh.a = sr.vec2(j, "center", size * 0.5f) + off;
            sh.size = sr.number(j, "size", 40.0f);
            sh.bold = sr.flag(j, "bold", false);
            sh.outlineWidth = sr.number(j, "outlineWidth", 0.0f);
            sh.outline = sr.color(j, "outline", sh.outline);
        } else {
            sr.error("shape",
                     "expected roundRect, rect, circle, star or text, found \"" + kind + "\"");
            continue;
        }
        // An absent fill means white, while an explicit null means no fill, which leaves just the
        // stroke.
        sh.hasFill = !j.contains("fill") || !j["fill"].is_null();
        if (sh.hasFill) sh.fill = sr.color(j, "fill", glm::vec4(1.0f));
        if (j.contains("gradient")) {
            const json& g = j["gradient"];
            sh.gradient = true;
            if (g.is_array() && g.size() == 2) {
                if (!sr.colorValue(g[0], sh.from) || !sr.colorValue(g[1], sh.to))
                    sr.error("gradient", "expected two colours");
            } else if (g.is_object()) {
                sh.from = sr.color(g, "from", sh.from);
                sh.to = sr.color(g, "to", sh.to);
                sh.horizontal = sr.flag(g, "horizontal", false);
            } else {
                sr.error("gradient", "expected [from, to] or {\"from\", \"to\"}");
            }
        }
        sh.stroke = sr.color(j, "stroke", glm::vec4(0.0f));
        // Without a "stroke" key the width is 0, which turns the stroke off in drawShape whatever
        // "strokeWidth" says.
        sh.strokeWidth = j.contains("stroke") ? sr.number(j, "strokeWidth", 2.0f) : 0.0f;
        sh.blur = sr.number(j, "blur", 0.0f);
        // A hard edge or stroke past the picture's edge would be cut off straight (soft blur
        // tails may fade out past it).
        if (sh.kind != Shape::Text) {
            glm::vec2 mn, mx;
            bounds(sh, mn, mx);
            // Largest overhang over the four sides plus the outer half of the stroke. A circle of
            // radius 48 centred in a 100 by 100 picture with stroke 6 gives -2 + 3 = 1 and is
            // refused.
            float out = std::max(std::max(-mn.x, -mn.y), std::max(mx.x - size.x, mx.y - size.y)) +
                        sh.strokeWidth * 0.5f;
            if (out > 0.0f) {
                char by[32];
                std::snprintf(by, sizeof by, "%g", double(out));
                sr.error("", std::string("the shape reaches ") + by +
                                 " units outside the picture and would be cut off");
                continue;
            }
        }
        if (sh.kind == Shape::Text && !face) {
            try {
                face = &defaultFontFace();
            } catch (const std::exception& e) {
                sr.error("text", e.what());
                continue;
            }
        }
        parsed.push_back(std::move(sh));
    }
    // Faulty shapes were skipped or given defaults above, so parsed may be incomplete; one problem
    // is enough to give up the sprite.
    if (!problems.empty()) return nullptr;
    // Rounded up so that a fractional size keeps its last partial pixel: 10.3 at scale 2 makes 21.
    auto sprite = makeSprite(name, int(std::ceil(size.x * scale)), int(std::ceil(size.y * scale)));
    sprite->pixelsPerUnit = scale;
    sprite->border = border;
    sprite->paintLater([parsed = std::move(parsed), scale, face](const Sprite& s,
                                                                 std::vector<std::uint8_t>& rgba) {
        // By now the caller's problem list is out of reach, so a text that fails is logged and the
        // remaining shapes are still painted.
        for (const Shape& sh : parsed) {
            if (sh.kind != Shape::Text) {
                drawShape(s, rgba, sh, scale);
            } else if (std::string err = drawText(s, rgba, sh, scale, *face); !err.empty()) {
                logLine("sprite " + s.name + ": text \"" + sh.text + "\" not drawn: " + err);
            }
        }
    });
    return sprite;
}

}  // namespace engine
