/*
 * Turns the pointer calls on a button into its three events. releaseHolder gates the end of a
 * press, so a pointer that does not hold the button raises neither onRelease nor onClick.
 */
#include "engine/ui/button.h"

#include "engine/reflect/registry.h"

namespace engine {

void Button::pointerDown(std::int64_t pointer, glm::vec2 canvasPoint) {
    Selectable::pointerDown(pointer, canvasPoint);
    onPress();
}

void Button::pointerUp(std::int64_t pointer, glm::vec2, bool inside) {
    if (!releaseHolder(pointer)) return;
    onRelease();
    // interactable is read after onRelease has run, so a release handler that switches it off also
    // suppresses the click.
    if (inside && interactable) onClick();
}

void Button::pointerCancel(std::int64_t pointer) {
    if (releaseHolder(pointer)) onRelease();
}

void Button::registerType(Registry& r) {
    r.add<Button>("Button")
        .base<Selectable>()
        .setting<&Button::onClick>()
        .setting<&Button::onPress>()
        .setting<&Button::onRelease>()
        .method<&Button::setInteractable>();
}

}  // namespace engine
