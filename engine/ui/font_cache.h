#pragma once
// Opened SDL_ttf fonts, one per face, weight, pixel size and outline width.
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace engine {

struct FontFace;

// Null (with the reason in error) when the font file cannot be opened.
TTF_Font* ttfFont(const FontFace& face, bool bold, int pixelSize, int outline, std::string& error);

}  // namespace engine
