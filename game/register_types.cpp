#include "game/register_types.h"

#include "engine/reflect/registry.h"

namespace game {

void registerGameTypes() {
    [[maybe_unused]] auto& r = engine::Registry::get();
    // Each game class registers itself here: ClassName::registerType(r);
}

}  // namespace game
