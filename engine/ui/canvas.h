#pragma once
// A screen-space canvas: the root of a UI tree, drawn over the 3D view. Its rectangle covers
// the screen; it is scaled so that the reference resolution always fits, so a layout made for
// 1080 x 1920 holds on any portrait screen (a taller screen gets a taller canvas).
//
// A world-space canvas (worldSpace) instead sits at its object's world position, seen through
// the active camera and still drawn over the 3D view: its rectangle is its RectTransform's
// size around its pivot, one canvas unit is worldScale world units, and it follows the camera
// as the camera moves. Its object is not moved by the layout, so 3D objects below it keep
// their places. A world-space canvas wholly off the screen is left out.
#include <glm/vec2.hpp>

#include "engine/core/component.h"

namespace engine {

class Registry;

class Canvas : public Component {
  public:
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    // Canvases are drawn by ascending order, then in hierarchy order.
    int sortingOrder = 0;
    bool worldSpace = false;
    float worldScale = 0.1f;  // world units per canvas unit (world-space canvases)

    // Screen pixels per canvas unit, and the canvas size in units, for a screen size.
    float scaleFor(glm::vec2 screenPx) const;
    glm::vec2 sizeFor(glm::vec2 screenPx) const { return screenPx / scaleFor(screenPx); }

    static void registerType(Registry& r);
};

// Group opacity: alpha multiplies the opacity of this element and everything below it.
class CanvasGroup : public Component {
  public:
    float alpha = 1.0f;
    // Off: nothing below can be pressed.
    bool interactable = true;
    // Off: nothing below takes touches (they pass through to what lies underneath).
    bool blocksRaycasts = true;

    static void registerType(Registry& r);
};

}  // namespace engine
