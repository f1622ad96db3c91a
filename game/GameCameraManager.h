#pragma once
// On the main camera: sets the vertical field of view just wide enough that three marker points
// of the cabinet fit on the screen.
#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace engine {
class Registry;
}

namespace game {

class GameCameraManager : public engine::Component {
  public:
    void changFiledOfView(glm::vec3 topLeft, glm::vec3 topRight, glm::vec3 bottomLeft);

    // The vertical field of view (degrees) that fits the three points seen from camera at the
    // given aspect ratio (width / height).
    static float fittedFieldOfView(const glm::vec3& camera, const glm::vec3& topLeft,
                                   const glm::vec3& topRight, const glm::vec3& bottomLeft,
                                   float aspectRatio);
    // Angle between two vectors in degrees; 0 when either is of zero length.
    static float angleBetween(const glm::vec3& a, const glm::vec3& b);

    static void registerType(engine::Registry& r);

  private:
    static float HorizontalToVerticalFov(float horizontalFov, float aspectRatio);
    static float VerticalToHorizontalFov(float verticalFov, float aspectRatio);
    friend class GameCameraManagerTestAccess;
};

}  // namespace game
