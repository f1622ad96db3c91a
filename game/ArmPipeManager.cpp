/*
 * Keeps a three-part pipe stretched: onStart records the top part's height, and SetPosition
 * restores it and centres the middle part.
 */
#include "game/ArmPipeManager.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"

namespace game {

void ArmPipeManager::onStart() {
    if (pipes.size() < 3 || !pipes[0] || !pipes[2]) return;
    homePos = pipes[0]->position();
    if (armBody) pipeBottomPos_y = armBody->localPosition().y - pipes[2]->localPosition().y;
}

void ArmPipeManager::SetPosition() {
    if (pipes.size() < 3 || !pipes[0] || !pipes[1] || !pipes[2]) return;
    glm::vec3 top = pipes[0]->position();
    // Only the height is pinned; x and z stay as they are, so the top still follows sideways
    // movement.
    top.y = homePos.y;
    pipes[0]->setPosition(top);

    const float y0 = pipes[0]->localPosition().y;
    const float y2 = pipes[2]->localPosition().y;
    glm::vec3 mid = pipes[1]->localPosition();
    // This is the midpoint: y0 = 4 and y2 = -2 give 4 + 6 * -0.5 = 1.
    mid.y = y0 + (y0 - y2) * -0.5f;
    pipes[1]->setLocalPosition(mid);
}

void ArmPipeManager::registerType(engine::Registry& r) {
    r.add<ArmPipeManager>("ArmPipeManager")
        .setting<&ArmPipeManager::pipes>()
        .setting<&ArmPipeManager::armBody>()
        .state<&ArmPipeManager::homePos>()
        .state<&ArmPipeManager::pipeBottomPos_y>()
        .method<&ArmPipeManager::SetPosition>();
}

}  // namespace game
