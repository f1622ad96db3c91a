#include "engine/ui/graphic.h"

#include "engine/reflect/registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {

void Graphic::registerType(Registry& r) {
    r.add<Graphic>("Graphic")
        .field("color", &Graphic::color)
        .field("raycastTarget", &Graphic::raycastTarget);
}

void Image::registerType(Registry& r) {
    r.add<Image>("Image")
        .base<Graphic>()
        .field("sprite", &Image::sprite)
        .field("preserveAspect", &Image::preserveAspect);
}

const FontFace& Text::face() const {
    return font ? *font : defaultFontFace();
}

void Text::registerType(Registry& r) {
    r.addEnum<TextAnchor>("TextAnchor", {{"UpperLeft", 0},
                                         {"UpperCenter", 1},
                                         {"UpperRight", 2},
                                         {"MiddleLeft", 3},
                                         {"MiddleCenter", 4},
                                         {"MiddleRight", 5},
                                         {"LowerLeft", 6},
                                         {"LowerCenter", 7},
                                         {"LowerRight", 8}});
    r.add<Text>("Text")
        .base<Graphic>()
        .field("text", &Text::text)
        .field("font", &Text::font)
        .field("fontSize", &Text::fontSize)
        .field("bold", &Text::bold)
        .field("alignment", &Text::alignment)
        .field("wrap", &Text::wrap)
        .field("lineSpacing", &Text::lineSpacing)
        .field("shrinkToFit", &Text::shrinkToFit)
        .field("minFontSize", &Text::minFontSize)
        .field("outlineWidth", &Text::outlineWidth)
        .field("outlineColor", &Text::outlineColor)
        .field("shadowOffset", &Text::shadowOffset)
        .field("shadowColor", &Text::shadowColor);
}

}  // namespace engine
