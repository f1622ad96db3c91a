#pragma once
// Lays a UTF-8 string out in a rectangle: lines at "\n", wrapping where ICU's line breaker
// allows (between English words, between Japanese phrases: never inside a word), alignment,
// and shrinking to fit. A word wider than the rectangle always shrinks the text (down to
// minFontSize) instead of being cut. Glyphs are rasterised at the screen's pixel size (font
// size x canvas scale) so they stay crisp.
#include <cstdint>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "engine/ui/text.h"

namespace engine {

class GlyphAtlas;

struct TextStyle {
    const FontFace* face = nullptr;
    int fontSize = 40;
    bool bold = false;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    float lineSpacing = 1.0f;
    bool shrinkToFit = false;
    int minFontSize = 16;

    static TextStyle of(const Text& t);
};

struct GlyphQuad {
    glm::vec2 min{0.0f}, max{0.0f};  // canvas units in the rectangle's space, y up
    int page = 0;
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};
};

struct TextLayoutResult {
    std::vector<GlyphQuad> glyphs;
    int lines = 0;
    std::vector<std::string> lineTexts;  // what each line shows, in UTF-8
    int fontSize = 0;                    // the size used (after shrinking)
    std::string error;
};

std::vector<std::uint32_t> decodeUtf8(const std::string& s);
std::string encodeUtf8(const std::u32string& s);

TextLayoutResult layoutText(const std::string& text, const TextStyle& style, glm::vec2 rectMin,
                            glm::vec2 rectMax, float pixelsPerUnit, GlyphAtlas& atlas);

}  // namespace engine
