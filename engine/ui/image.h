#pragma once
// A sprite (or a plain colour rectangle without one) filling the element's rectangle. Sprites
// with a border are drawn nine-sliced so rounded corners keep their shape at any size.
#include <memory>

#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace engine {

class Image : public Graphic {
  public:
    std::shared_ptr<const Sprite> sprite;
    // Keeps the sprite's aspect ratio, centred in the rectangle.
    bool preserveAspect = false;

    static void registerType(Registry& r);
};

}  // namespace engine
