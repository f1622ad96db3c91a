/*
 * Hooks the elevator on the same object so that its arrival at the bottom moves target to a random
 * x between two markers. The move needs the controller that initSgtage takes from the stage
 * description; until gameMng is set, OnPosChange returns without effect.
 */
#include "game/WarpManager.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "game/ElevatorManager.h"
#include "game/GameManager.h"
#include "game/ItemManager.h"
#include "game/StageInfoManager.h"
#include "game/armManager.h"

namespace game {

void WarpManager::onStart() {
    auto* elevator = object().getComponent<ElevatorManager>();
    if (!elevator) return;
    elevator->OnDownEnd = engine::boundTo(*this, [this] { OnPosChange(); });
    elevator->OnUpEnd = engine::boundTo(*this, [this] { OnUpEnd(); });
}

void WarpManager::initSgtage() {
    if (!stageRoot) return;
    // The description's gameMng must be filled in before this runs, because the reference is
    // copied here and OnPosChange does not look it up again.
    if (auto* info = stageRoot->getComponent<StageInfoManager>()) gameMng = info->gameMng;
}

void WarpManager::OnPosChange() {
    // The stage-selection preview has no controller and no claw: the prizes stay put there.
    if (!gameMng || !gameMng->armMng || !target || !move_area_start || !move_area_end) return;
    using S = armManager::ARM_STATUS;
    switch (gameMng->armMng->status) {
        case S::HOME_POSION:
        case S::MOVE_LEFT:
        case S::MOVE_LEFT_STOP:
            break;
        default:
            return;  // a play is under way: moving its prize now would be unfair
    }
    for (ItemManager* item : target->getComponentsInChildren<ItemManager>())
        if (item->enabled()) item->Rest();
    const glm::vec3 start = move_area_start->position();
    // Only x is random; y and z come from the start marker. With the start at (1, 2, 3) and the
    // end's x at 5, the group lands at (x, 2, 3) with x between 1 and 5.
    const float x = engine().random().range(start.x, move_area_end->position().x);
    target->setPosition({x, start.y, start.z});
}

void WarpManager::OnUpEnd() {}

void WarpManager::registerType(engine::Registry& r) {
    r.add<WarpManager>("WarpManager")
        .setting<&WarpManager::target>()
        .setting<&WarpManager::move_area_start>()
        .setting<&WarpManager::move_area_end>()
        .setting<&WarpManager::stageRoot>()
        .state<&WarpManager::gameMng>()
        .method<&WarpManager::initSgtage>()
        .method<&WarpManager::OnPosChange>()
        .method<&WarpManager::OnUpEnd>();
}

}  // namespace game
