#include "game/ItemManager.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/reflect/registry.h"

namespace game {

namespace {

const char* const kTypeNames[] = {
    "PIG",
    "PENGIN",
    "BEAR",
    "BALL",
    "RABBIT",
    "HIYOKO",
    "KAGO",
    "CAT",
    "SNAKE",
    "ELEPHANT",
    "METAL_PIG",
    "METAL_PENGIN",
    "METAL_BEAR",
    "METAL_RABBIT",
    "METAL_HIYOKO",
    "METAL_CAT",
    "METAL_SNAKE",
    "METAL_ELEPHANT",
    "BALLET",
    "FUTA",
    "UFO",
    "PLANE",
    "OCTOPUS",
    "TURTLE",
    "TYRANNO",
    "GIRAFFE",
    "METAL_OCTOPUS",
    "METAL_TYRANNO",
    "PLESIOSAURS",
    "SHARK",
    "TRICERATOPS",
    "STEGOSAURUS",
    "METAL_STEGOSAURUS",
    "METAL_TRICERATOPS",
    "VELOCIRAPTOR",
    "METAL_VELOCIRAPTOR",
};

}  // namespace

const char* ItemManager::typeName(ITEM_TYPE t) {
    auto i = static_cast<std::size_t>(t);
    return i < std::size(kTypeNames) ? kTypeNames[i] : "";
}

void ItemManager::registerType(engine::Registry& r) {
    std::vector<std::pair<std::string, long long>> kinds;
    for (std::size_t i = 0; i < std::size(kTypeNames); ++i)
        kinds.emplace_back(kTypeNames[i], static_cast<long long>(i));
    r.addEnum<ITEM_TYPE>("ItemManager.ITEM_TYPE", std::move(kinds));
    r.addEnum<ITEM_GET_TYPE>("ItemManager.ITEM_GET_TYPE",
                             {{"GET_OBJECT", 0}, {"NOT_GET_OBJECT", 1}});
    r.add<ItemManager>("ItemManager")
        .field("score", &ItemManager::score)
        .field("getflg", &ItemManager::getflg)
        .field("gameMng", &ItemManager::gameMng)
        .field("type", &ItemManager::type)
        .field("getType", &ItemManager::getType);
}

}  // namespace game
