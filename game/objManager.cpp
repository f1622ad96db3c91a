/*
 * Registers the marker class with its one setting, a reference to a scene object.
 */
#include "game/objManager.h"

#include "engine/reflect/registry.h"

namespace game {

void objManager::registerType(engine::Registry& r) {
    r.add<objManager>("objManager").setting<&objManager::gameMng>();
}

}  // namespace game
