/*
 * Registers the UI component classes with the registry the caller passes in, by calling their
 * registerType functions in a fixed order. Keep Graphic ahead of Image and Text, and Selectable
 * ahead of Button and Dropdown, when adding a class here.
 */
#include "engine/ui/ui_types.h"

#include "engine/reflect/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"

namespace engine {

void registerUiTypes(Registry& r) {
    RectTransform::registerType(r);
    Canvas::registerType(r);
    CanvasGroup::registerType(r);
    // Bases first: the derived classes look them up.
    Graphic::registerType(r);
    Image::registerType(r);
    Text::registerType(r);
    Selectable::registerType(r);
    Button::registerType(r);
    Dropdown::registerType(r);
    ScrollRect::registerType(r);
    GridLayoutGroup::registerType(r);
}

}  // namespace engine
