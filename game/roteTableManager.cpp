/*
 * On each physics step, updates a speed, turns it into an angle and rotates the rigid body by it.
 * Speed and timing live in the component's fields, so GetRoteSpeed changes state whenever it is
 * called: a second call in one step would advance the profile twice.
 */
#include "game/roteTableManager.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/registry.h"

namespace game {

float roteTableManager::GetRoteSpeed() {
    const float dt = float(engine().time().fixedDeltaTime());
    mode_time += dt;
    if (mode == ROTE_MODE::SPEED_DOWN) {
        speed_val = std::max(speed_val - ADD_ROTE_SPEED, 0.0f);
        if (mode_time > MODE_TIME) {
            mode = ROTE_MODE::SPEED_UP;
            mode_time = 0.0f;
        }
    } else {
        // The change is per call and not scaled by dt: from standstill, 25 / 0.1 means about 250
        // calls to the limit, where the speed then holds until the mode changes.
        speed_val = std::min(speed_val + ADD_ROTE_SPEED, ROTE_SPEED_LIMIT);
        if (mode_time > MODE_TIME) {
            mode = ROTE_MODE::SPEED_DOWN;
            mode_time = 0.0f;
        }
    }
    // Degrees per second times the step length: at speed 25 a step of 0.02 s turns 0.5 degrees.
    return speed_val * dt;
}

void roteTableManager::onFixedUpdate() {
    // Taken before the body check, so the profile runs on even without a body.
    const float angle = GetRoteSpeed();
    auto* body = object().getComponent<engine::RigidBody>();
    if (!body) return;
    // About the table's own z axis, so that what rests on it is carried round.
    const glm::quat turn = glm::angleAxis(glm::radians(angle), glm::vec3(0.0f, 0.0f, 1.0f));
    body->moveRotation(object().rotation() * turn);
}

void roteTableManager::registerType(engine::Registry& r) {
    r.add<roteTableManager>("roteTableManager")
        .state<&roteTableManager::mode>()
        .state<&roteTableManager::mode_time>()
        .state<&roteTableManager::speed_val>()
        .method<&roteTableManager::GetRoteSpeed>();
}

}  // namespace game
