#include "game/GiantClawManager.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"

namespace game {

void GiantClawManager::registerType(engine::Registry& r) {
    r.add<GiantClawManager>("GiantClawManager")
        .field("useGiantClaw", &GiantClawManager::useGiantClaw)
        .method("finishArmWork", &GiantClawManager::finishArmWork);
}

}  // namespace game
