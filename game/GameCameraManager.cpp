/*
 * Computes two vertical fields of view, one from the marker points and one from the box, and gives
 * the camera the larger. The box can therefore widen the view but never narrow what the markers
 * need. The angle helpers take and return degrees and work in radians inside.
 */
#include "game/GameCameraManager.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_layout.h"

namespace game {

float GameCameraManager::angleBetween(const glm::vec3& a, const glm::vec3& b) {
    const double aa = double(glm::dot(a, a));
    const double bb = double(glm::dot(b, b));
    const double len = std::sqrt(aa * bb);
    if (len < 1e-15) return 0.0f;
    // Rounding can push the cosine of parallel vectors just past 1, where acos would return NaN.
    const double c = std::clamp(double(glm::dot(a, b)) / len, -1.0, 1.0);
    return float(std::acos(c) * 57.29578);
}

// Halves the angle because the aspect ratio scales the tangent of the half angle, not the angle
// itself: 90 degrees at aspect 2 gives 2 * atan(1 / 2), about 53.13. VerticalToHorizontalFov is
// the inverse.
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
    // The angle between the top points is horizontal and has to be converted; the one between the
    // left points is already vertical. The larger of the two fits both spans.
    const float v1 = HorizontalToVerticalFov(angleBetween(u, v), aspectRatio);
    const float thetaV = angleBetween(u, w);
    return std::max(v1, thetaV);
}

float GameCameraManager::boxFieldOfView(const glm::vec3& cameraPos, const glm::quat& cameraRot,
                                        const glm::vec3& boxMin, const glm::vec3& boxMax,
                                        float aspectRatio, glm::vec2 areaMin, glm::vec2 areaMax) {
    // Written as negated comparisons so that NaN bounds are refused too. The 0 returned loses the
    // max in changFiledOfView, which leaves the marker result in force.
    if (!(boxMin.x < boxMax.x && boxMin.y < boxMax.y && boxMin.z < boxMax.z) ||
        !(aspectRatio > 0.0f))
        return 0.0f;
    // An area that misses the centre cannot be reached by widening: the whole screen instead.
    for (int k = 0; k < 2; ++k)
        if (!(areaMin[k] < 0.0f && areaMax[k] > 0.0f)) {
            areaMin[k] = -1.0f;
            areaMax[k] = 1.0f;
        }
    const glm::quat toCamera = glm::inverse(cameraRot);
    double need = 0.0;  // tan of half the vertical field of view
    for (int i = 0; i < 8; ++i) {
        // The three bits of i pick the corner: i = 5 is max x, min y, max z.
        const glm::vec3 corner{(i & 1) ? boxMax.x : boxMin.x, (i & 2) ? boxMax.y : boxMin.y,
                               (i & 4) ? boxMax.z : boxMin.z};
        // Camera space: +x right, +y up, +z forward.
        const glm::vec3 p = toCamera * (corner - cameraPos);
        if (p.z <= 1e-4f) continue;  // behind the camera: no field of view shows it
        const double x = double(p.x) / (double(p.z) * double(aspectRatio));
        const double y = double(p.y) / double(p.z);
        // A point lands on the screen at its slope divided by the half-angle tangent, so the
        // tangent must be at least slope / area edge. Slope 0.3 against an edge at 0.6 needs 0.5,
        // about 53.13 degrees. A negative slope is divided by the negative edge, which keeps the
        // need positive.
        need = std::max(need, x / double(x >= 0 ? areaMax.x : areaMin.x));
        need = std::max(need, y / double(y >= 0 ? areaMax.y : areaMin.y));
    }
    // Capped below 180 degrees, where the tangent of the half angle has no finite value.
    return float(std::min(2.0 * std::atan(need) * 57.29578, 179.0));
}

void GameCameraManager::changFiledOfView(glm::vec3 topLeft, glm::vec3 topRight,
                                         glm::vec3 bottomLeft) {
    auto* cam = object().getComponent<engine::Camera>();
    if (!cam) return;
    const float aspect = cam->aspect();
    float fov = fittedFieldOfView(object().position(), topLeft, topRight, bottomLeft, aspect);
    // Phone shapes are done; a wide or square window may still cut off the cabinet's top and
    // bottom, or hide them under the controls.
    glm::vec2 areaMin(-1.0f), areaMax(1.0f);
    const glm::vec2 px = glm::vec2(cam->pixelSize());
    if (viewArea && px.x > 0 && px.y > 0)
        if (auto rect = engine::elementScreenRect(*viewArea, px)) {
            // Maps pixels to -1..1: on a width of 1000, a rectangle from 100 to 900 becomes -0.8
            // to 0.8. Parts beyond the screen are cut off.
            areaMin = glm::clamp(rect->min / px * 2.0f - 1.0f, -1.0f, 1.0f);
            areaMax = glm::clamp(rect->max / px * 2.0f - 1.0f, -1.0f, 1.0f);
        }
    fov = std::max(fov, boxFieldOfView(object().position(), object().rotation(), keepInViewMin,
                                       keepInViewMax, aspect, areaMin, areaMax));
    cam->fieldOfView = fov;
}

void GameCameraManager::registerType(engine::Registry& r) {
    r.add<GameCameraManager>("GameCameraManager")
        .setting<&GameCameraManager::keepInViewMin>()
        .setting<&GameCameraManager::keepInViewMax>()
        .setting<&GameCameraManager::viewArea>()
        .method<&GameCameraManager::changFiledOfView>();
}

}  // namespace game
