#pragma once
// The game scene's two cameras: switching puts both home; a drag pans the active one a limited
// distance from its home.
#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace engine {
class Registry;
class Camera;
}  // namespace engine

namespace game {

class CameraManager : public engine::Component {
  public:
    static inline float CAMERA_MOVE_WIDTH = 21.21f;
    static inline float SIDE_CAMERA_MOVE_WIDTH = 9.4f;
    static inline float CAMERA_MOVE_HEIGHT = 5.0f;

    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::Camera> sideCamera;
    int viewMode = 0;
    glm::vec3 mainCameraHomePos{0.0f};
    glm::vec3 sideCameraHomePos{0.0f};
    bool touch_flg = false;
    glm::vec3 touch_point_before{0.0f};

    void SwitchCamera(int Mode);
    void CheckTouch();
    void moveCamera();
    void moveMainCamera();
    void moveSideCamera();

    void onStart() override;
    void onUpdate() override;

    static void registerType(engine::Registry& r);

  private:
    glm::vec3 pointer() const;
};

}  // namespace game
