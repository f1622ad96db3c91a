/*
 * Converts between two descriptions of one rectangle: the stored pivot position with size, and the
 * corner offsets from the anchor box.
 */
#include "engine/ui/rect_transform.h"

#include "engine/reflect/registry.h"

namespace engine {

void RectTransform::stretch(glm::vec2 insetMin, glm::vec2 insetMax) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    // Negated because a positive offset would push the upper corner outwards.
    setOffsets(insetMin, -insetMax);
}

glm::vec2 RectTransform::offsetMin() const {
    return anchoredPosition - sizeDelta * pivot;
}

glm::vec2 RectTransform::offsetMax() const {
    return anchoredPosition + sizeDelta * (glm::vec2(1.0f) - pivot);
}

// Inverse of offsetMin() and offsetMax(): with pivot 0.5, offsets 10 and 110 give size 100 and
// position 60.
void RectTransform::setOffsets(glm::vec2 omin, glm::vec2 omax) {
    sizeDelta = omax - omin;
    anchoredPosition = omin + sizeDelta * pivot;
}

void RectTransform::registerType(Registry& r) {
    r.add<RectTransform>("RectTransform")
        .setting<&RectTransform::anchorMin>()
        .setting<&RectTransform::anchorMax>()
        .setting<&RectTransform::pivot>()
        .setting<&RectTransform::anchoredPosition>()
        .setting<&RectTransform::sizeDelta>();
}

}  // namespace engine
