#include "engine/ui/text_layout.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/font_cache.h"
#include "engine/ui/glyph_atlas.h"

namespace engine {

TextStyle TextStyle::of(const Text& t) {
    TextStyle s;
    s.face = &t.face();
    s.fontSize = t.fontSize;
    s.bold = t.bold;
    s.alignment = t.alignment;
    s.wrap = t.wrap;
    s.lineSpacing = t.lineSpacing;
    s.shrinkToFit = t.shrinkToFit;
    s.minFontSize = t.minFontSize;
    return s;
}

std::vector<std::uint32_t> decodeUtf8(const std::string& s) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + std::size_t(n) > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < n; ++k) {
            auto cc = static_cast<unsigned char>(s[i + std::size_t(k)]);
            if ((cc >> 6) != 2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        i += ok ? std::size_t(n) : 1;
    }
    return out;
}

namespace {

bool isWide(std::uint32_t c) {
    return (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}
// Japanese punctuation that must not start a line.
bool noLineStart(std::uint32_t c) {
    static const std::u32string s =
        U"、。，．・：；？！ー」』）】〉》ぁぃぅぇぉっゃゅょァィゥェォッャュョ,.!?)";
    return s.find(char32_t(c)) != std::u32string::npos;
}

struct Line {
    std::size_t begin, end;  // codepoint range, spaces at a wrap dropped
    int width;
};

struct Laid {
    std::vector<Line> lines;
    int lineSkip = 0, height = 0, maxWidth = 0;
};

int advanceOf(TTF_Font* f, std::uint32_t prev, std::uint32_t c) {
    int minx, maxx, miny, maxy, adv = 0;
    if (TTF_GlyphMetrics32(f, c, &minx, &maxx, &miny, &maxy, &adv) != 0) adv = 0;
    int kern = prev ? TTF_GetFontKerningSizeGlyphs32(f, prev, c) : 0;
    return adv + kern;
}

Laid breakLines(TTF_Font* f, const std::vector<std::uint32_t>& cps, int wrapWidth, bool wrap,
                float lineSpacing) {
    Laid out;
    out.lineSkip = int(std::lround(float(TTF_FontLineSkip(f)) * lineSpacing));
    std::size_t start = 0;
    while (start <= cps.size()) {
        std::size_t end = start;
        while (end < cps.size() && cps[end] != '\n') ++end;
        // One paragraph [start, end).
        std::size_t lineStart = start;
        int width = 0;
        std::size_t breakAt = std::string::npos;  // index where a break may happen
        int widthAtBreak = 0;
        for (std::size_t i = start; i < end; ++i) {
            std::uint32_t c = cps[i], prev = i > lineStart ? cps[i - 1] : 0;
            if (i > lineStart && (c == ' ' || ((isWide(c) || isWide(prev)) && !noLineStart(c)))) {
                breakAt = i;
                widthAtBreak = width;
            }
            int adv = advanceOf(f, prev, c);
            if (wrap && wrapWidth > 0 && width + adv > wrapWidth && i > lineStart) {
                std::size_t cut = breakAt != std::string::npos ? breakAt : i;
                int w = breakAt != std::string::npos ? widthAtBreak : width;
                out.lines.push_back({lineStart, cut, w});
                lineStart = cut;
                while (lineStart < end && cps[lineStart] == ' ') ++lineStart;
                breakAt = std::string::npos;
                width = 0;
                i = lineStart - 1;  // restart measuring at the new line
                if (lineStart >= end) break;
                continue;
            }
            width += adv;
        }
        if (lineStart < end || lineStart == start) out.lines.push_back({lineStart, end, width});
        if (end >= cps.size()) break;
        start = end + 1;
    }
    for (auto& l : out.lines) {
        // Trailing spaces do not count for alignment.
        while (l.end > l.begin && cps[l.end - 1] == ' ') {
            --l.end;
            l.width -= advanceOf(f, l.end > l.begin ? cps[l.end - 1] : 0, ' ');
        }
        out.maxWidth = std::max(out.maxWidth, l.width);
    }
    out.height = out.lineSkip * int(out.lines.size());
    return out;
}

}  // namespace

TextLayoutResult layoutText(const std::string& text, const TextStyle& style, glm::vec2 rectMin,
                            glm::vec2 rectMax, float ppu, GlyphAtlas& atlas) {
    TextLayoutResult r;
    if (!style.face || ppu <= 0) return r;
    auto cps = decodeUtf8(text);
    glm::vec2 rectPx = (rectMax - rectMin) * ppu;
    int size = std::max(style.fontSize, 1);
    TTF_Font* font = nullptr;
    Laid laid;
    for (;;) {
        int px = std::max(1, int(std::lround(float(size) * ppu)));
        font = ttfFont(*style.face, style.bold, px, 0, r.error);
        if (!font) return r;
        laid = breakLines(font, cps, int(rectPx.x), style.wrap, style.lineSpacing);
        bool fits =
            laid.height <= int(std::ceil(rectPx.y)) && laid.maxWidth <= int(std::ceil(rectPx.x));
        if (!style.shrinkToFit || fits || size <= style.minFontSize) break;
        size = std::max(style.minFontSize, size - std::max(1, size / 12));
    }
    r.fontSize = size;
    r.lines = int(laid.lines.size());
    int col = int(style.alignment) % 3, row = int(style.alignment) / 3;
    float top;  // pixels below the rectangle's top where the first line starts
    if (row == 0)
        top = 0;
    else if (row == 1)
        top = (rectPx.y - float(laid.height)) * 0.5f;
    else
        top = rectPx.y - float(laid.height);
    top = std::round(top);
    for (std::size_t li = 0; li < laid.lines.size(); ++li) {
        const Line& line = laid.lines[li];
        float x = col == 0   ? 0
                  : col == 1 ? (rectPx.x - float(line.width)) * 0.5f
                             : rectPx.x - float(line.width);
        float pen = std::round(x);
        float lineTop = top + float(li) * float(laid.lineSkip);
        for (std::size_t i = line.begin; i < line.end; ++i) {
            std::uint32_t c = cps[i], prev = i > line.begin ? cps[i - 1] : 0;
            if (prev) pen += float(TTF_GetFontKerningSizeGlyphs32(font, prev, c));
            const auto& g = atlas.glyph(font, c);
            if (g.drawn) {
                GlyphQuad q;
                float gx = pen + float(g.offset.x), gy = lineTop + float(g.offset.y);
                q.min = {rectMin.x + gx / ppu, rectMax.y - (gy + float(g.size.y)) / ppu};
                q.max = {rectMin.x + (gx + float(g.size.x)) / ppu, rectMax.y - gy / ppu};
                q.page = g.page;
                float inv = 1.0f / float(GlyphAtlas::kPageSize);
                q.uvMin = glm::vec2(g.pos) * inv;
                q.uvMax = glm::vec2(g.pos + g.size) * inv;
                r.glyphs.push_back(q);
            }
            int minx, maxx, miny, maxy, adv = 0;
            TTF_GlyphMetrics32(font, c, &minx, &maxx, &miny, &maxy, &adv);
            pen += float(adv);
        }
    }
    return r;
}

}  // namespace engine
