#pragma once
// Lays out an element's active children in a grid, row by row in child order, from the top of
// its rectangle, centred across its width. With fitHeight the element grows or shrinks to hold
// every row (a scrolling list's content). Applied by the layout pass before the children.
#include <glm/vec2.hpp>

#include "engine/core/component.h"

namespace engine {

class Registry;
class RectTransform;

class GridLayoutGroup : public Component {
  public:
    glm::vec2 cellSize{200.0f, 200.0f};
    glm::vec2 spacing{0.0f, 0.0f};
    int columns = 1;
    float paddingTop = 0.0f;
    float paddingBottom = 0.0f;
    bool fitHeight = true;

    // The height that holds n cells, padding included.
    float heightFor(int n) const;

    static void registerType(Registry& r);
};

}  // namespace engine
