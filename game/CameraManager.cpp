/*
 * Pans one of two cameras by dragging. onStart records the home positions, which SwitchCamera
 * returns to and the move methods use as the centre of their limits. On each update CheckTouch
 * follows touch 0 and moveCamera picks the camera by viewMode: 1 is the side camera, any other
 * value the main one. touch_point_before holds the last pointer position used, so each step
 * applies only the movement since then.
 */
#include "game/CameraManager.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/render/camera.h"

namespace game {

void CameraManager::onStart() {
    if (mainCamera) mainCameraHomePos = mainCamera->object().position();
    if (sideCamera) sideCameraHomePos = sideCamera->object().position();
}

void CameraManager::onUpdate() {
    CheckTouch();
}

void CameraManager::SwitchCamera(int Mode) {
    viewMode = Mode;
    if (mainCamera) mainCamera->object().setPosition(mainCameraHomePos);
    if (sideCamera) sideCamera->object().setPosition(sideCameraHomePos);
}

glm::vec3 CameraManager::pointer() const {
    const engine::Input* input = engine::Input::of(engine());
    // Without input the last point is returned, which makes the movement zero.
    if (!input) return touch_point_before;
    const glm::vec2 p = input->mousePosition();
    return {p.x, p.y, 0.0f};
}

void CameraManager::CheckTouch() {
    const engine::Input* input = engine::Input::of(engine());
    if (!input || input->touchCount() == 0) return;
    // Every touch takes part, also one that presses a button; the mouse is touch
    // 0.
    const engine::Touch& t = input->getTouch(0);
    if (t.phase == engine::TouchPhase::Began) {
        touch_flg = true;
        touch_point_before = {t.position.x, t.position.y, 0.0f};
    }
    // Moves before the Ended test, so the last stretch of a drag still counts.
    if (touch_flg) moveCamera();
    if (t.phase == engine::TouchPhase::Ended) touch_flg = false;
}

void CameraManager::moveCamera() {
    if (viewMode == 1)
        moveSideCamera();
    else
        moveMainCamera();
}

void CameraManager::moveMainCamera() {
    if (!mainCamera) return;
    const glm::vec3 p = pointer();
    const glm::vec3 c = mainCamera->object().position();
    const glm::vec3& h = mainCameraHomePos;
    // The camera goes against the drag, as if the scene were pulled along: 200 pixels to the right
    // shift it by -2 units.
    float x = c.x + (p.x - touch_point_before.x) / -100.0f;
    x = std::clamp(x, h.x - CAMERA_MOVE_WIDTH, h.x + CAMERA_MOVE_WIDTH);
    // The height is limited before this step's movement is added.
    float y = std::clamp(c.y, h.y - CAMERA_MOVE_HEIGHT, h.y + CAMERA_MOVE_HEIGHT);
    // The height can pass its limit by one step. With home 10 the limit is 15: from 15, a drag of
    // -100 pixels gives 16, and the next step starts from 15 again.
    y += (p.y - touch_point_before.y) / -100.0f;
    mainCamera->object().setPosition({x, y, c.z});
    // Becomes the start of the next step; without it the whole drag would be added again on every
    // update.
    touch_point_before = p;
}

void CameraManager::moveSideCamera() {
    if (!sideCamera) return;
    const glm::vec3 p = pointer();
    const glm::vec3 c = sideCamera->object().position();
    const glm::vec3& h = sideCameraHomePos;
    // For the side camera a horizontal drag runs along world z, and x is left alone.
    float z = c.z + (p.x - touch_point_before.x) / -100.0f;
    z = std::clamp(z, h.z - SIDE_CAMERA_MOVE_WIDTH, h.z + SIDE_CAMERA_MOVE_WIDTH);
    float y = std::clamp(c.y, h.y - CAMERA_MOVE_HEIGHT, h.y + CAMERA_MOVE_HEIGHT);
    y += (p.y - touch_point_before.y) / -100.0f;
    sideCamera->object().setPosition({c.x, y, z});
    touch_point_before = p;
}

void CameraManager::registerType(engine::Registry& r) {
    r.add<CameraManager>("CameraManager")
        .setting<&CameraManager::mainCamera>()
        .setting<&CameraManager::sideCamera>()
        .state<&CameraManager::viewMode>()
        .state<&CameraManager::mainCameraHomePos>()
        .state<&CameraManager::sideCameraHomePos>()
        .state<&CameraManager::touch_flg>()
        .method<&CameraManager::SwitchCamera>()
        .staticField("CAMERA_MOVE_WIDTH", &CAMERA_MOVE_WIDTH)
        .staticField("SIDE_CAMERA_MOVE_WIDTH", &SIDE_CAMERA_MOVE_WIDTH)
        .staticField("CAMERA_MOVE_HEIGHT", &CAMERA_MOVE_HEIGHT);
}

}  // namespace game
