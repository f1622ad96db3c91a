#pragma once
// Rasterised glyphs packed into atlas pages, one entry per font, pixel size and character.
// Pages are CPU pictures of coverage, one byte a pixel (the glyphs are white, so premultiplied
// they are the coverage in every channel); the renderer uploads dirty ones.
#include <cstdint>
#include <glm/vec2.hpp>
#include <map>
#include <tuple>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class GlyphAtlas {
  public:
    static constexpr int kPageSize = 2048;

    struct Glyph {
        bool drawn = false;  // false for blanks and characters the font lacks
        int page = 0;
        glm::ivec2 pos{0}, size{0};  // in the page, pixels
        glm::ivec2 offset{0};        // top left relative to (pen x, line top), pixels
    };
    struct Page {
        std::vector<std::uint8_t> coverage;
        bool dirty = true;
        int shelfX = 0, shelfY = 0, shelfH = 0;
    };

    const Glyph& glyph(TTF_Font* font, std::uint32_t codepoint);
    std::vector<Page>& pages() { return pages_; }
    const std::vector<Page>& pages() const { return pages_; }

  private:
    bool place(glm::ivec2 size, int& page, glm::ivec2& pos);
    std::map<std::tuple<TTF_Font*, std::uint32_t>, Glyph> glyphs_;
    std::vector<Page> pages_;
};

}  // namespace engine
