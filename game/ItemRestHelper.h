#pragma once
// The pose a part of a prize was built in, kept so the prize can be put back there.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace engine {
class Registry;
}

namespace game {

class ItemRestHelper : public engine::Component {
  public:
    glm::vec3 homePos{0.0f};
    glm::quat homeRote{1.0f, 0.0f, 0.0f, 0.0f};

    static void registerType(engine::Registry& r);
};

}  // namespace game
