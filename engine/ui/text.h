#pragma once
// A text label: UTF-8 with "\n" line breaks, wrapped within the rectangle, Japanese and Latin
// in one label. Font sizes are in canvas units; glyphs are rasterised at the screen's pixel size.
#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "engine/core/enum_names.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"

namespace engine {

CLAW_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
          LowerLeft, LowerCenter, LowerRight);

class Text : public Graphic {
  public:
    Text() { raycastTarget = false; }

    std::string text;
    std::shared_ptr<const FontFace> font;  // null: the default face
    int fontSize = 40;
    bool bold = false;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    float lineSpacing = 1.0f;
    // Shrinks the size (down to minFontSize) until the text fits its rectangle. Without it the
    // text still shrinks so that its widest word fits across, since words are never cut.
    bool shrinkToFit = false;
    int minFontSize = 16;
    // Outline drawn around every glyph, in canvas units (0: none).
    float outlineWidth = 0.0f;
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    // Drop shadow offset in canvas units (0, 0: none).
    glm::vec2 shadowOffset{0.0f, 0.0f};
    glm::vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.5f};

    const FontFace& face() const;

    static void registerType(Registry& r);
};

}  // namespace engine
