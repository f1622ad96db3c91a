/*
 * Rasterises a character the first time it is asked for, trims it to its inked pixels and copies
 * their alpha into an atlas page. place() packs glyphs left to right on shelves, stacks shelves
 * down the page and adds a page when the last one is full. Earlier pages are not revisited for
 * space, and an entry, once made, keeps its position.
 */
#include "engine/ui/glyph_atlas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace engine {

bool GlyphAtlas::place(glm::ivec2 size, int& page, glm::ivec2& pos) {
    const int pad = 1;
    // The largest glyph side that fits is 2047, as one pixel of padding follows it. A larger glyph
    // stays in the map as not drawn.
    if (size.x + pad > kPageSize || size.y + pad > kPageSize) return false;
    if (pages_.empty())
        pages_.push_back({std::vector<std::uint8_t>(std::size_t(kPageSize) * kPageSize, 0)});
    Page* p = &pages_.back();
    // At shelfX 2000 a glyph 60 wide needs 2061 of 2048 pixels, so a new shelf starts one pixel
    // below the tallest glyph of this one.
    if (p->shelfX + size.x + pad > kPageSize) {  // next shelf
        p->shelfY += p->shelfH + pad;
        p->shelfX = 0;
        p->shelfH = 0;
    }
    if (p->shelfY + size.y + pad > kPageSize) {  // next page
        pages_.push_back({std::vector<std::uint8_t>(std::size_t(kPageSize) * kPageSize, 0)});
        // push_back may move the pages, so the pointer has to be fetched again.
        p = &pages_.back();
    }
    page = int(pages_.size()) - 1;
    pos = {p->shelfX, p->shelfY};
    p->shelfX += size.x + pad;
    p->shelfH = std::max(p->shelfH, size.y);
    return true;
}

const GlyphAtlas::Glyph& GlyphAtlas::glyph(TTF_Font* font, std::uint32_t cp) {
    // The pointer stands for face, size and outline, so a font must stay open as long as its
    // entries are in use.
    auto key = std::make_tuple(font, cp);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    // Inserted before rasterising, so blanks and failures are remembered as not drawn and not
    // tried again. Map nodes do not move, so returned references survive later insertions.
    Glyph& g = glyphs_[key];
    if (!font || cp == ' ' || cp == '\t' || !TTF_GlyphIsProvided32(font, cp)) return g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &adv);
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surf = TTF_RenderGlyph32_Blended(font, cp, white);
    if (!surf) return g;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surf);
    if (!conv) return g;
    // Trim the cell to the inked pixels.
    int x0 = conv->w, y0 = conv->h, x1 = -1, y1 = -1;
    auto alphaAt = [&](int x, int y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(conv->pixels) + y * conv->pitch);
        // ARGB8888 keeps alpha in the top byte of the 32-bit value.
        return std::uint8_t(row[x] >> 24);
    };
    for (int y = 0; y < conv->h; ++y)
        for (int x = 0; x < conv->w; ++x)
            if (alphaAt(x, y)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    // Fails when no pixel had ink, because x1 and y1 are then still -1.
    if (x1 >= x0 && y1 >= y0) {
        glm::ivec2 size{x1 - x0 + 1, y1 - y0 + 1};
        int page = 0;
        glm::ivec2 pos{0};
        if (place(size, page, pos)) {
            Page& p = pages_[std::size_t(page)];
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x) {
                    p.coverage[std::size_t(pos.y + y) * kPageSize + std::size_t(pos.x + x)] =
                        alphaAt(x0 + x, y0 + y);
                }
            p.dirty = true;
            g.drawn = true;
            g.page = page;
            g.pos = pos;
            g.size = size;
            // The glyph's cell starts left of the pen when the glyph reaches left of it.
            g.offset = {x0 + std::min(0, minx), y0};
        }
    }
    SDL_FreeSurface(conv);
    return g;
}

}  // namespace engine
