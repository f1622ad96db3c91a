#include "game/GameCameraManager.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/render/camera.h"

namespace game {

float GameCameraManager::angleBetween(const glm::vec3& a, const glm::vec3& b) {
    const double aa = double(glm::dot(a, a));
    const double bb = double(glm::dot(b, b));
    const double len = std::sqrt(aa * bb);
    if (len < 1e-15) return 0.0f;
    const double c = std::clamp(double(glm::dot(a, b)) / len, -1.0, 1.0);
    return float(std::acos(c) * 57.29578);
}

float GameCameraManager::HorizontalToVerticalFov(float horizontalFov, float aspectRatio) {
    return float(std::atan(std::tan(double(horizontalFov) / 2.0 * 0.017453292) / aspectRatio) *
                 114.59156);
}

float GameCameraManager::VerticalToHorizontalFov(float verticalFov, float aspectRatio) {
    return float(2.0 * std::atan(std::tan(double(verticalFov) / 2.0 * 0.017453292) * aspectRatio) *
                 57.29578);
}

float GameCameraManager::fittedFieldOfView(const glm::vec3& camera, const glm::vec3& topLeft,
                                           const glm::vec3& topRight, const glm::vec3& bottomLeft,
                                           float aspectRatio) {
    const glm::vec3 u = camera - topLeft;
    const glm::vec3 v = camera - topRight;
    const glm::vec3 w = camera - bottomLeft;
    const float v1 = HorizontalToVerticalFov(angleBetween(u, v), aspectRatio);
    const float thetaV = angleBetween(u, w);
    return std::max(v1, thetaV);
}

void GameCameraManager::changFiledOfView(glm::vec3 topLeft, glm::vec3 topRight,
                                         glm::vec3 bottomLeft) {
    auto* cam = object().getComponent<engine::Camera>();
    if (!cam) return;
    cam->fieldOfView =
        fittedFieldOfView(object().position(), topLeft, topRight, bottomLeft, cam->aspect());
}

void GameCameraManager::registerType(engine::Registry& r) {
    r.add<GameCameraManager>("GameCameraManager").method<&GameCameraManager::changFiledOfView>();
}

}  // namespace game
