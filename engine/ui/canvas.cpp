/*
 * Works out how canvas units map to screen pixels and registers the settings of both canvas
 * components.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/reflect/registry.h"

namespace engine {

float Canvas::scaleFor(glm::vec2 screenPx) const {
    // sizeFor divides by this result, so degenerate sizes give 1 rather than 0.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenPx.x <= 0 ||
        screenPx.y <= 0)
        return 1.0f;
    // The smaller ratio lets both sides fit: 1080 x 2400 pixels against 1080 x 1920 gives min(1,
    // 1.25) = 1.
    return std::min(screenPx.x / referenceResolution.x, screenPx.y / referenceResolution.y);
}

void Canvas::registerType(Registry& r) {
    r.add<Canvas>("Canvas")
        .setting<&Canvas::referenceResolution>()
        .setting<&Canvas::sortingOrder>()
        .setting<&Canvas::worldSpace>()
        .setting<&Canvas::worldScale>(
            [](float v) { return v > 0 ? "" : "expected world units per canvas unit above 0"; });
}

void CanvasGroup::registerType(Registry& r) {
    r.add<CanvasGroup>("CanvasGroup")
        .setting<&CanvasGroup::alpha>()
        .setting<&CanvasGroup::interactable>()
        .setting<&CanvasGroup::blocksRaycasts>();
}

}  // namespace engine
