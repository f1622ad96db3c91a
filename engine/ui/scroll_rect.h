#pragma once
// A vertically scrolling view: its rectangle is the window, `content` (a child taller than it)
// moves up and down under a dragging finger or the mouse wheel, clamped so that the content's
// top never leaves the window's top and its bottom never rises above the window's bottom.
// A drag that begins on a button inside the content scrolls and the button is not clicked.
#include "engine/ui/selectable.h"

namespace engine {

class Registry;
class RectTransform;

class ScrollRect : public Selectable {
  public:
    Ref<RectTransform> content;
    // Canvas units per wheel notch.
    float wheelStep = 120.0f;

    // How far the content is scrolled down from its top position (0: top shown).
    float scroll() const;
    // Scrolls to `offset`, clamped to 0..maxScroll (the layout's last sizes).
    void setScroll(float offset);
    float maxScroll() const { return maxScroll_; }

    // Set by the layout pass: how far the content reaches below the window.
    void setExtent(float maxScroll);

    static void registerType(Registry& r);

  private:
    float maxScroll_ = 0.0f;
};

}  // namespace engine
