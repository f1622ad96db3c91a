#pragma once
// On the main camera: sets the vertical field of view just wide enough that three marker points
// of the cabinet fit on the screen. On shapes where that is not enough (wide windows), it widens
// the view until a whole box (the cabinet) fits inside a UI element's rectangle (the space the
// controls leave free).
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Registry;
}

namespace game {

class GameCameraManager : public engine::Component {
  public:
    // The world box kept on screen whatever the window's shape; off while it is empty.
    glm::vec3 keepInViewMin{0.0f};
    glm::vec3 keepInViewMax{0.0f};
    // The UI element whose rectangle the box is kept in; none: the whole screen.
    engine::Ref<engine::SceneObject> viewArea;

    void changFiledOfView(glm::vec3 topLeft, glm::vec3 topRight, glm::vec3 bottomLeft);

    // The vertical field of view (degrees) that fits the three points seen from camera at the
    // given aspect ratio (width / height).
    static float fittedFieldOfView(const glm::vec3& camera, const glm::vec3& topLeft,
                                   const glm::vec3& topRight, const glm::vec3& bottomLeft,
                                   float aspectRatio);
    // The smallest vertical field of view (degrees) at which every corner of the box, seen from
    // a camera at cameraPos turned by cameraRot, lies inside the area given in normalised
    // screen coordinates (-1..1 on both axes; it must contain the centre). 0 for an empty box.
    static float boxFieldOfView(const glm::vec3& cameraPos, const glm::quat& cameraRot,
                                const glm::vec3& boxMin, const glm::vec3& boxMax, float aspectRatio,
                                glm::vec2 areaMin = glm::vec2(-1.0f),
                                glm::vec2 areaMax = glm::vec2(1.0f));
    // Angle between two vectors in degrees; 0 when either is of zero length.
    static float angleBetween(const glm::vec3& a, const glm::vec3& b);

    static void registerType(engine::Registry& r);

  private:
    static float HorizontalToVerticalFov(float horizontalFov, float aspectRatio);
    static float VerticalToHorizontalFov(float verticalFov, float aspectRatio);
    friend class GameCameraManagerTestAccess;
};

}  // namespace game
