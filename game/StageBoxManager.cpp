/*
 * Switches the cabinet's floor variants by scene-object name: SetFloor turns the floor type into a
 * name through FloorName, then sets each non-null entry of the list active or inactive by
 * comparing its name with that one.
 */
#include "game/StageBoxManager.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"

namespace game {

std::string_view StageBoxManager::FloorName(StageFloorType floorType) {
    switch (floorType) {
        case StageFloorType::NORMAL:
            return "normal";
        case StageFloorType::FOR_GRIP:
            return "forGrip";
        case StageFloorType::NOTHING:
            return "nothing";
        case StageFloorType::NORMAL_ADD_BALL:
            return "normal_add_ball";
        case StageFloorType::NOTHING_2:
            return "nothing_2";
    }
    // A value outside the enumerators gives an empty name, which SetFloor takes as an order to
    // hide all the floors.
    return {};
}

void StageBoxManager::SetFloor(StageFloorType floorType) {
    const std::string_view wanted = FloorName(floorType);
    for (const auto& floor : floors)
        if (floor) floor->setActive(!wanted.empty() && floor->name() == wanted);
}

void StageBoxManager::registerType(engine::Registry& r) {
    r.add<StageBoxManager>("StageBoxManager")
        .setting<&StageBoxManager::floors>()
        .method<&StageBoxManager::SetFloor>();
}

}  // namespace game
