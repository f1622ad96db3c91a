#pragma once
// The rectangle of a UI element inside its parent's rectangle. Units are canvas units (a canvas
// is 1080 x 1920 units or larger, see Canvas); y points up, (0, 0) is the bottom left.
//
// anchorMin/anchorMax are fractions of the parent rectangle; the element's size is the anchor
// box plus sizeDelta; its pivot sits at the anchor box's pivot point plus anchoredPosition.
// The layout pass writes the pivot point into the object's local position, so the object's
// world position is its pivot in canvas units. Moving the object (code, animation) moves its
// anchoredPosition along.
#include <cstdint>
#include <glm/vec2.hpp>

#include "engine/core/component.h"

namespace engine {

class Registry;

class RectTransform : public Component {
  public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    // Fills the parent, inset by the given offsets (left/bottom, right/top).
    void stretch(glm::vec2 insetMin = {0, 0}, glm::vec2 insetMax = {0, 0});
    // Offsets of the rectangle's corners from the anchor box's corners.
    glm::vec2 offsetMin() const;
    glm::vec2 offsetMax() const;
    void setOffsets(glm::vec2 offsetMin, glm::vec2 offsetMax);

    static void registerType(Registry& r);

  private:
    friend class UiLayout;
    std::uint64_t writtenVersion_ = 0;
    bool placed_ = false;
};

}  // namespace engine
