#include "game/GiantClawManager.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"

namespace game {

void GiantClawManager::registerType(engine::Registry& r) {
    r.add<GiantClawManager>("GiantClawManager")
        .state<&GiantClawManager::useGiantClaw>()
        .method<&GiantClawManager::finishArmWork>();
}

}  // namespace game
