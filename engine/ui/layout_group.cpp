/*
 * Computes how tall a grid must be for a number of cells, and registers the grid's settings.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>

#include "engine/reflect/registry.h"

namespace engine {

float GridLayoutGroup::heightFor(int n) const {
    const int cols = std::max(1, columns);
    // Rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (std::max(0, n) + cols - 1) / cols;
    // Without this case the rows - 1 gaps below would subtract one spacing from an empty grid.
    if (rows == 0) return paddingTop + paddingBottom;
    return paddingTop + paddingBottom + float(rows) * cellSize.y + float(rows - 1) * spacing.y;
}

void GridLayoutGroup::registerType(Registry& r) {
    r.add<GridLayoutGroup>("GridLayoutGroup")
        .setting<&GridLayoutGroup::cellSize>()
        .setting<&GridLayoutGroup::spacing>()
        .setting<&GridLayoutGroup::columns>(
            [](int v) { return v >= 1 ? "" : "expected 1 or more columns"; })
        .setting<&GridLayoutGroup::paddingTop>()
        .setting<&GridLayoutGroup::paddingBottom>()
        .setting<&GridLayoutGroup::fitHeight>();
}

}  // namespace engine
