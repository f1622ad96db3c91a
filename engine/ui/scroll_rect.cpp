/*
 * Stores the scroll position in the content's own anchoredPosition.y, and limits it to the extent
 * last given to setExtent().
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>

#include "engine/reflect/registry.h"
#include "engine/ui/rect_transform.h"

namespace engine {

float ScrollRect::scroll() const {
    return content ? content->anchoredPosition.y : 0.0f;
}

void ScrollRect::setScroll(float offset) {
    if (!content) return;
    content->anchoredPosition.y = std::clamp(offset, 0.0f, maxScroll_);
}

void ScrollRect::setExtent(float maxScroll) {
    maxScroll_ = std::max(0.0f, maxScroll);
    // When the content gets shorter, the old position may lie past the new limit and is pulled
    // back to it.
    if (content && content->anchoredPosition.y > maxScroll_) setScroll(content->anchoredPosition.y);
}

void ScrollRect::registerType(Registry& r) {
    r.add<ScrollRect>("ScrollRect")
        .base<Selectable>()
        .setting<&ScrollRect::content>()
        .setting<&ScrollRect::wheelStep>()
        .method<&ScrollRect::setScroll>();
}

}  // namespace engine
