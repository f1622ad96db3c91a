/*
 * Opens SDL_ttf fonts on demand and hands out the same pointer for repeated requests. The cache
 * owns the fonts until exit, so callers must not close them. One mutex covers starting the
 * library, lookup and opening.
 */
#include "engine/ui/font_cache.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

#include "engine/ui/font.h"

namespace engine {
namespace {

struct Cache {
    std::mutex mutex;
    std::map<std::tuple<std::string, int, int, int>, TTF_Font*> fonts;
    bool ready = false;
    ~Cache() {
        // Fonts have to be closed before TTF_Quit shuts the library down.
        for (auto& [k, f] : fonts)
            if (f) TTF_CloseFont(f);
        if (ready) TTF_Quit();
    }
};

Cache& cache() {
    static Cache c;
    return c;
}

}  // namespace

TTF_Font* ttfFont(const FontFace& face, bool bold, int pixelSize, int outline, std::string& error) {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    if (!c.ready) {
        if (TTF_Init() != 0) {
            error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
            return nullptr;
        }
        // Set only after a successful start, so a failed one is tried again on the next call.
        c.ready = true;
    }
    const std::string& file = bold ? face.boldFile : face.file;
    int index = bold ? face.boldIndex : face.index;
    pixelSize = std::clamp(pixelSize, 1, 1024);
    // Built after clamping, so requests for 1024 and 2000 pixels share one entry.
    auto key = std::make_tuple(file + "#" + std::to_string(index), pixelSize, outline, 0);
    if (auto it = c.fonts.find(key); it != c.fonts.end()) return it->second;
    // The CJK fonts are collections: the face index comes from fontconfig's match.
    TTF_Font* f = TTF_OpenFontIndex(file.c_str(), pixelSize, index);
    if (!f) {
        error =
            "cannot open font " + file + " (face " + std::to_string(index) + "): " + TTF_GetError();
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    // The outline is state of the font object itself, which is why each width needs its own opened
    // font.
    if (outline > 0) TTF_SetFontOutline(f, outline);
    c.fonts[key] = f;
    return f;
}

}  // namespace engine
