#pragma once
// Gives the UI image on its own object the picture of the display language; with no picture for
// that language the image is hidden.
#include <memory>

#include "engine/core/component.h"

namespace engine {
class Registry;
struct Sprite;
}  // namespace engine

namespace game {

class LocalaizeImageManager : public engine::Component {
  public:
    std::shared_ptr<const engine::Sprite> japanese_Image;
    std::shared_ptr<const engine::Sprite> other_Image;

    void onStart() override;

    static void registerType(engine::Registry& r);
};

}  // namespace game
