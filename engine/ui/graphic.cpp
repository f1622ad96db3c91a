/*
 * Registers the drawable components for reflection, with Image and Text building on the settings
 * of Graphic, and picks the font face a text uses.
 */
#include "engine/ui/graphic.h"

#include "engine/reflect/registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {

void Graphic::registerType(Registry& r) {
    r.add<Graphic>("Graphic").setting<&Graphic::color>().setting<&Graphic::raycastTarget>();
}

void Image::registerType(Registry& r) {
    r.add<Image>("Image")
        .base<Graphic>()
        .setting<&Image::sprite>()
        .setting<&Image::preserveAspect>();
}

// A text without a font uses the default face, and this throws if that one is not installed. With
// a font set, the reference lives only as long as something holds that face.
const FontFace& Text::face() const {
    return font ? *font : defaultFontFace();
}

void Text::registerType(Registry& r) {
    r.add<Text>("Text")
        .base<Graphic>()
        .setting<&Text::text>()
        .setting<&Text::font>()
        .setting<&Text::fontSize>()
        .setting<&Text::bold>()
        .setting<&Text::alignment>()
        .setting<&Text::wrap>()
        .setting<&Text::lineSpacing>()
        .setting<&Text::shrinkToFit>()
        .setting<&Text::minFontSize>()
        .setting<&Text::outlineWidth>()
        .setting<&Text::outlineColor>()
        .setting<&Text::shadowOffset>()
        .setting<&Text::shadowColor>();
}

}  // namespace engine
