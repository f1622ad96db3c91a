/*
 * Turns a string into positioned glyph quads. layoutText() decodes the text to codepoints, then
 * has breakLines() measure it at falling font sizes until it is acceptable, and only then fetches
 * glyphs from the atlas. Measuring and placing work in pixels, with y down from the rectangle's
 * top; the quads come out in canvas units with y up. Both stages add advances and kerning by the
 * same rules, which must stay in step or alignment will be off.
 */
#include "engine/ui/text_layout.h"

#include <SDL_ttf.h>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/ui/font_cache.h"
#include "engine/ui/glyph_atlas.h"

namespace engine {

TextStyle TextStyle::of(const Text& t) {
    TextStyle s;
    // A plain pointer to the label's face, so the style must not outlive that face.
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

// Malformed input never fails: a bad byte becomes U+FFFD and decoding resumes at the next byte, so
// valid text after it survives.
std::vector<std::uint32_t> decodeUtf8(const std::string& s) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the sequence length; 0 marks a stray continuation byte or
        // an invalid lead.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + std::size_t(n) > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the lead byte's payload, then each continuation byte adds six bits: E3 81 82 goes
        // 3, 193, 12354, which is U+3042.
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

// The reverse of decodeUtf8(): U+3042 becomes E3 81 82 again.
std::string encodeUtf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {

// Where a line may break, from ICU's line breaker with Japanese phrase rules: between English
// words, after Japanese phrases (never inside a word), and per UAX #14 around punctuation.
// The breaker is costly to make, so each thread keeps one.
icu::BreakIterator* lineBreaker() {
    thread_local std::unique_ptr<icu::BreakIterator> breaker = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> b(
            icu::BreakIterator::createLineInstance(icu::Locale("ja@lw=phrase"), status));
        // A failure is kept as null for the life of the thread, so creation is not retried.
        if (U_FAILURE(status)) b.reset();
        return b;
    }();
    return breaker.get();
}

// The break opportunities inside [begin, end) of cps, as codepoint indices in (begin, end).
std::vector<std::size_t> breakPoints(const std::vector<std::uint32_t>& cps, std::size_t begin,
                                     std::size_t end) {
    std::vector<std::size_t> out;
    if (end - begin < 2) return out;
    icu::BreakIterator* bi = lineBreaker();
    if (!bi) return out;  // no data: lines break only at "\n" rather than inside a word
    std::vector<UChar32> chars(cps.begin() + std::ptrdiff_t(begin),
                               cps.begin() + std::ptrdiff_t(end));
    // ICU reports breaks in UTF-16 units, where a codepoint above U+FFFF takes two, so the offsets
    // need mapping back.
    icu::UnicodeString u = icu::UnicodeString::fromUTF32(chars.data(), std::int32_t(chars.size()));
    // UTF-16 offset -> codepoint index.
    std::vector<std::size_t> toCp(std::size_t(u.length()) + 1, 0);
    // With begin 5 and an emoji followed by a letter, offsets 0, 2 and 3 map to 5, 6 and 7; offset
    // 1, inside the pair, is left unset.
    for (std::int32_t i = 0, cp = 0; i <= u.length(); i = u.moveIndex32(i, 1), ++cp) {
        toCp[std::size_t(i)] = begin + std::size_t(cp);
        // moveIndex32 stops at the end of the string, so the loop condition alone would never
        // become false.
        if (i == u.length()) break;
    }
    bi->setText(u);
    for (std::int32_t p = bi->next(); p != icu::BreakIterator::DONE; p = bi->next())
        if (p > 0 && p < u.length()) out.push_back(toCp[std::size_t(p)]);
    return out;
}

struct Line {
    std::size_t begin, end;  // codepoint range, spaces at a wrap dropped
    int width;
};

// Measurements in pixels for one font size.
struct Laid {
    std::vector<Line> lines;
    int lineSkip = 0, height = 0, maxWidth = 0;
};

// Width that c adds after prev; prev 0 means c starts the line and has no kerning. A glyph without
// metrics counts as zero wide.
int advanceOf(TTF_Font* f, std::uint32_t prev, std::uint32_t c) {
    int minx, maxx, miny, maxy, adv = 0;
    if (TTF_GlyphMetrics32(f, c, &minx, &maxx, &miny, &maxy, &adv) != 0) adv = 0;
    int kern = prev ? TTF_GetFontKerningSizeGlyphs32(f, prev, c) : 0;
    return adv + kern;
}

// Greedy filling: a piece between two break opportunities goes on the line if its visible
// part (without trailing spaces) fits; a piece wider than a whole line stays whole.
Laid breakLines(TTF_Font* f, const std::vector<std::uint32_t>& cps, int wrapWidth, bool wrap,
                float lineSpacing) {
    Laid out;
    out.lineSkip = int(std::lround(float(TTF_FontLineSkip(f)) * lineSpacing));
    std::size_t start = 0;
    // The <= matters: empty text still yields one empty line, and text ending in "\n" gets an
    // empty last line.
    while (start <= cps.size()) {
        std::size_t end = start;
        while (end < cps.size() && cps[end] != '\n') ++end;
        // One paragraph [start, end).
        std::vector<std::size_t> cuts;
        if (wrap && wrapWidth > 0) cuts = breakPoints(cps, start, end);
        // The paragraph's end closes the last piece; without wrapping it is the only cut.
        cuts.push_back(end);
        std::size_t lineStart = start, pos = start;
        int width = 0;
        for (std::size_t cut : cuts) {
            // full includes trailing spaces and moves the line on; visible stops at the last
            // non-space and decides whether the piece fits.
            auto measure = [&](int& full, int& visible) {
                full = visible = 0;
                for (std::size_t i = pos; i < cut; ++i) {
                    full += advanceOf(f, i > lineStart ? cps[i - 1] : 0, cps[i]);
                    if (cps[i] != ' ') visible = full;
                }
            };
            int full, visible;
            measure(full, visible);
            // With wrapWidth 100, a first piece 60 wide including its space and a second of 50
            // make 110, so the second wraps. Requiring pos > lineStart avoids an empty line before
            // an overlong first piece.
            if (pos > lineStart && width + visible > wrapWidth) {
                out.lines.push_back({lineStart, pos, width});
                lineStart = pos;
                // Measured again because the piece now starts a line and loses the kerning with
                // the character before it.
                measure(full, visible);
                width = 0;
            }
            width += full;
            pos = cut;
        }
        out.lines.push_back({lineStart, end, width});
        if (end >= cps.size()) break;
        start = end + 1;
    }
    for (auto& l : out.lines) {
        // Trailing spaces do not count for alignment.
        while (l.end > l.begin && cps[l.end - 1] == ' ') {
            --l.end;
            // Takes off exactly what advanceOf() added for this space, kerning included.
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
        // Font sizes are canvas units; ppu converts them to the pixel size actually rasterised.
        int px = std::max(1, int(std::lround(float(size) * ppu)));
        font = ttfFont(*style.face, style.bold, px, 0, r.error);
        if (!font) return r;
        laid = breakLines(font, cps, int(rectPx.x), style.wrap, style.lineSpacing);
        // Rounding up gives the fit test some slack: a width of 99.4 wraps at 99 but counts as too
        // wide only above 100.
        bool wide = laid.maxWidth > int(std::ceil(rectPx.x));
        bool fits = laid.height <= int(std::ceil(rectPx.y)) && !wide;
        // A word wider than the rectangle is made smaller rather than cut, even without
        // shrinkToFit.
        bool shrink = style.shrinkToFit ? !fits : style.wrap && wide;
        // At minFontSize the text is accepted even if it still overflows.
        if (!shrink || size <= style.minFontSize) break;
        // Steps down by about a twelfth, 40, 37, 34, 32, and by at least 1 so that the loop ends.
        size = std::max(style.minFontSize, size - std::max(1, size / 12));
    }
    r.fontSize = size;
    r.lines = int(laid.lines.size());
    // Depends on TextAnchor listing three columns per row: MiddleRight is 5, giving column 2 and
    // row 1.
    int col = int(style.alignment) % 3, row = int(style.alignment) / 3;
    float top;  // pixels below the rectangle's top where the first line starts
    if (row == 0)
        top = 0;
    else if (row == 1)
        top = (rectPx.y - float(laid.height)) * 0.5f;
    else
        top = rectPx.y - float(laid.height);
    // Starts on a whole pixel. For text taller than the rectangle this is negative in the middle
    // and lower rows, so the first lines stick out above.
    top = std::round(top);
    for (std::size_t li = 0; li < laid.lines.size(); ++li) {
        const Line& line = laid.lines[li];
        std::u32string shown(line.end - line.begin, U' ');
        for (std::size_t i = line.begin; i < line.end; ++i)
            shown[i - line.begin] = char32_t(cps[i]);
        r.lineTexts.push_back(encodeUtf8(shown));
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
                // Scales pixels to canvas units and flips y: with ppu 2, rectMax.y 100, gy 10 and
                // a glyph 20 high, the quad spans y 85 to 95.
                q.min = {rectMin.x + gx / ppu, rectMax.y - (gy + float(g.size.y)) / ppu};
                q.max = {rectMin.x + (gx + float(g.size.x)) / ppu, rectMax.y - gy / ppu};
                q.page = g.page;
                float inv = 1.0f / float(GlyphAtlas::kPageSize);
                // Atlas positions become fractions of the page.
                q.uvMin = glm::vec2(g.pos) * inv;
                q.uvMax = glm::vec2(g.pos + g.size) * inv;
                r.glyphs.push_back(q);
            }
            int minx, maxx, miny, maxy, adv = 0;
            TTF_GlyphMetrics32(font, c, &minx, &maxx, &miny, &maxy, &adv);
            // The pen advances even when nothing is drawn, which keeps the gaps between words.
            pen += float(adv);
        }
    }
    return r;
}

}  // namespace engine
