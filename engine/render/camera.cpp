/*
 * Chooses the camera to show and converts between world space and the pixels it draws into.
 * pixelSize feeds aspect, which feeds the projection; that and the view matrix serve both
 * worldToScreenPoint and, inverted, screenPointToRay, on which screenToWorldPoint builds. Nothing
 * is cached, so a changed field or a moved object counts from the next call.
 */
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/reflect/registry.h"
#include "engine/render/render_module.h"
#include "engine/render/render_texture.h"

namespace engine {

Camera* Camera::active(Engine& engine) {
    Camera* best = nullptr;
    auto scan = [&](const Scene& s) {
        s.visit(false, [&](const SceneObject& o) {
            for (Camera* c : o.getComponents<Camera>())
                if (c->enabled() && !c->targetTexture && (!best || c->depth > best->depth))
                    best = c;
            return true;
        });
    };
    // The loaded scene is scanned first and only a greater depth replaces the best, so it wins a
    // tie with the persistent scene.
    scan(engine.scene());
    scan(engine.persistentScene());
    return best;
}

glm::ivec2 Camera::pixelSize() const {
    if (targetTexture)
        return {std::max(1, targetTexture->width), std::max(1, targetTexture->height)};
    if (Screen* s = Screen::of(engine())) return {s->width(), s->height()};
    return {engine().config().screenWidth, engine().config().screenHeight};
}

float Camera::aspect() const {
    glm::ivec2 size = pixelSize();
    return float(size.x) / float(std::max(size.y, 1));
}

glm::mat4 Camera::viewMatrix() const {
    // Only position and rotation go in: the object's scale does not affect the view.
    glm::mat4 world =
        glm::translate(glm::mat4(1.0f), object().position()) * glm::mat4_cast(object().rotation());
    // The camera looks along +z; OpenGL looks along -z, so z is flipped.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix(float a) const {
    // The floors keep the planes positive and apart, since equal planes would divide by zero: near
    // 0 and far 0 become 0.0001 and 0.0011.
    float nearPlane = std::max(nearClipPlane, 1e-4f);
    float farPlane = std::max(farClipPlane, nearPlane + 1e-3f);
    if (orthographic) {
        // With orthographicSize 5 and aspect 2 the picture spans -10 to 10 across and -5 to 5 up.
        float h = orthographicSize, w = orthographicSize * a;
        return glm::ortho(-w, w, -h, h, nearPlane, farPlane);
    }
    float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
    return glm::perspective(glm::radians(fov), a, nearPlane, farPlane);
}

glm::mat4 Camera::projectionMatrix() const {
    return projectionMatrix(aspect());
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world) const {
    glm::ivec2 size = pixelSize();
    glm::vec4 clip = projectionMatrix() * viewMatrix() * glm::vec4(world, 1.0f);
    // Depth comes from the offset turned into the camera's own axes, so it is in world units,
    // unlike clip depth.
    glm::vec3 local = glm::vec3(glm::inverse(glm::mat4_cast(object().rotation())) *
                                glm::vec4(world - object().position(), 0.0f));
    // In perspective, w is 0 for a point level with the camera, which has no place on the picture.
    if (std::abs(clip.w) < 1e-12f) return {0, 0, local.z};
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * float(size.x), (ndc.y * 0.5f + 0.5f) * float(size.y), local.z};
}

glm::vec3 Camera::screenToWorldPoint(const glm::vec3& screen) const {
    Ray r = screenPointToRay({screen.x, screen.y});
    // Distance is measured along the camera's forward from the camera, not along the ray.
    glm::vec3 fwd = object().forward();
    // The ray starts on the near plane, so that distance is taken off: z 10 with near 0.3 moves
    // 9.7.
    if (orthographic) return r.origin + fwd * (screen.z - std::max(nearClipPlane, 1e-4f));
    float along = glm::dot(r.direction, fwd);
    if (std::abs(along) < 1e-6f) return object().position() + fwd * screen.z;
    // A ray 60 degrees off forward has along 0.5, so depth 10 means travelling 20.
    return object().position() + r.direction * (screen.z / along);
}

Ray Camera::screenPointToRay(const glm::vec2& pixel) const {
    glm::ivec2 size = pixelSize();
    glm::vec2 ndc{pixel.x / float(size.x) * 2 - 1, pixel.y / float(size.y) * 2 - 1};
    glm::mat4 inv = glm::inverse(projectionMatrix() * viewMatrix());
    // Depths -1 and 1 are OpenGL's near and far planes; the ray runs from the first to the second.
    glm::vec4 a = inv * glm::vec4(ndc, -1, 1), b = inv * glm::vec4(ndc, 1, 1);
    glm::vec3 pa = glm::vec3(a) / a.w, pb = glm::vec3(b) / b.w;
    return {pa, glm::normalize(pb - pa)};
}

bool Camera::render() {
    if (!targetTexture) return false;
    auto* module = engine().module<RenderModule>();
    RenderTarget* target = targetTexture->target();
    return module && target && module->renderCamera(*this, *target);
}

void Camera::registerType(Registry& r) {
    r.add<Camera>("Camera")
        .setting<&Camera::fieldOfView>()
        .setting<&Camera::orthographic>()
        .setting<&Camera::orthographicSize>()
        .setting<&Camera::nearClipPlane>()
        .setting<&Camera::farClipPlane>()
        .setting<&Camera::depth>()
        .setting<&Camera::targetTexture>()
        .method("Render", &Camera::render);
}

}  // namespace engine
