#pragma once
// A camera: looks along its object's forward (+z) with +y up and +x to the right of the picture.
// Perspective with a vertical field of view, or orthographic with a half height; the aspect
// ratio comes from what it draws into (the window, or its target texture).
//
// The screen shows the active camera: the highest `depth` among enabled cameras on active
// objects that have no target texture (the first in hierarchy order on a tie). A camera with a
// target texture draws only when asked (render()).
#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

class Registry;
class RenderTexture;

struct Ray {
    glm::vec3 origin;
    glm::vec3 direction;  // unit length
};

class Camera : public Component {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the visible height
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;
    Ref<RenderTexture> targetTexture;

    // The camera on screen among the engine's loaded scenes (null if none).
    static Camera* active(Engine& engine);

    // Width / height of what it draws into: the target texture or the screen.
    float aspect() const;
    // Pixel size of what it draws into.
    glm::ivec2 pixelSize() const;
    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix() const;
    glm::mat4 projectionMatrix(float aspect) const;
    // World point -> pixels (origin bottom left); z is the distance in front of the camera.
    glm::vec3 worldToScreenPoint(const glm::vec3& world) const;
    // Pixel (x, y; origin bottom left) and distance in front -> world point.
    glm::vec3 screenToWorldPoint(const glm::vec3& screen) const;
    Ray screenPointToRay(const glm::vec2& pixel) const;

    // Draws one picture into targetTexture now; false without a target or a GL context.
    bool render();

    static void registerType(Registry& r);
};

}  // namespace engine
