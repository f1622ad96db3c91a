/*
 * Registers the game's classes first, then adds the demo counter to the same registry.
 */
#include "game/demo/demo_types.h"

#include "engine/reflect/registry.h"
#include "game/demo/DemoCounter.h"
#include "game/register_types.h"

namespace game {

void registerDemoTypes() {
    registerGameTypes();
    DemoCounter::registerType(engine::Registry::get());
}

}  // namespace game
