#pragma once
// Something a canvas draws: a colour with alpha, and whether it takes touches.
#include <glm/vec4.hpp>

#include "engine/core/component.h"

namespace engine {

class Registry;

class Graphic : public Component {
  public:
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    // Whether touches stop at this element (an image on top hides what lies under it).
    bool raycastTarget = true;

    static void registerType(Registry& r);
};

}  // namespace engine
